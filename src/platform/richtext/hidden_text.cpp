#include "platform/richtext/hidden_text.h"

#include "platform/richtext/rich_text_units.h"

#include <QAbstractTextDocumentLayout>
#include <QObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextObjectInterface>

namespace richtext
{

namespace
{

// Without a handler Qt gives an unknown object a width of -1, which
// shifts the text after it.
class HiddenTextHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return {0, 0}; }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override
    {
    }
};

} // namespace

QTextCharFormat hiddenTextFormat(QTextCharFormat format, const QString &text)
{
    format.setObjectType(HiddenTextObject);
    format.setProperty(HiddenText, text);
    return format;
}

void layOutHiddenText(QTextDocument *document)
{
    static HiddenTextHandler handler;
    document->documentLayout()->registerHandler(HiddenTextObject, &handler);
}

QString visibleText(const QTextDocument *document)
{
    // One character of the plain text for each position of the document.
    QString text = document->toPlainText();
    for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
        for (auto it = block.end(); it != block.begin();) {
            --it;
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().objectType() == HiddenTextObject)
                text.remove(fragment.position(), fragment.length());
        }
    }
    return text;
}

} // namespace richtext

#include "hidden_text.moc"
