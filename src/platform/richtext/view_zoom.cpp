#include "platform/richtext/view_zoom.h"

#include <QByteArray>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

namespace richtext
{

namespace
{

// The run's own size in points; 0 for a run that names none and takes the
// document's default.
constexpr int OwnSize = QTextFormat::UserProperty + 0x5a00;
// The zoom the document is shown at, a property of the document.
constexpr const char *ShownZoom = "lanticaViewZoom";

// Rewrites the format of every text run; pictures keep theirs.
void eachRun(QTextDocument *document, const std::function<void(QTextCharFormat &)> &change)
{
    struct Run {
        int start, end;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat())
                continue;
            runs.push_back({f.position(), f.position() + f.length(), f.charFormat()});
        }
    }
    QTextCursor c(document);
    c.beginEditBlock();
    for (Run &run : runs) {
        change(run.format);
        c.setPosition(run.start);
        c.setPosition(run.end, QTextCursor::KeepAnchor);
        c.setCharFormat(run.format);
    }
    c.endEditBlock();
}

double ownSize(const QTextCharFormat &f, int shownZoom)
{
    if (f.hasProperty(OwnSize))
        return f.doubleProperty(OwnSize);
    // Typed where no run remembered a size: shown at the zoom in force.
    return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() - shownZoom : 0;
}

} // namespace

void applyViewZoom(QTextDocument *document, int points)
{
    const int shown = document->property(ShownZoom).toInt();
    const double standard = document->defaultFont().pointSizeF();
    eachRun(document, [&](QTextCharFormat &f) {
        const double own = ownSize(f, shown);
        f.setProperty(OwnSize, own);
        if (points == 0 && own <= 0)
            f.clearProperty(QTextFormat::FontPointSize);
        else
            f.setFontPointSize(std::max(1.0, (own > 0 ? own : standard) + points));
    });
    document->setProperty(ShownZoom, points);
}

void zoomReadText(QTextDocument *document, int points)
{
    document->setProperty(ShownZoom, 0);
    if (points != 0)
        applyViewZoom(document, points);
}

QTextDocument *unzoomedCopy(const QTextDocument *document)
{
    const int shown = document->property(ShownZoom).toInt();
    QTextDocument *copy = document->clone();
    // What the reader kept of the RTF (its font and colour tables) goes with
    // the text.
    for (const QByteArray &name : document->dynamicPropertyNames())
        copy->setProperty(name.constData(), document->property(name.constData()));
    eachRun(copy, [shown](QTextCharFormat &f) {
        const double own = ownSize(f, shown);
        f.clearProperty(OwnSize);
        if (own > 0)
            f.setFontPointSize(own);
        else
            f.clearProperty(QTextFormat::FontPointSize);
    });
    return copy;
}

} // namespace richtext
