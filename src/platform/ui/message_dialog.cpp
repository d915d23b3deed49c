#include "platform/ui/message_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace platform
{

namespace
{

QStyle::StandardPixmap iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Points where a line too long for the screen is best broken: after a blank,
// or after a folder separator inside a long path.
bool breaksAfter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Breaks every line wider than `width` at the last good point that fits, or
// anywhere in a word that alone is wider. Paths and long reasons have no
// blanks where the label's own word wrap could break them.
QString wrappedToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (metrics.horizontalAdvance(line) > width) {
            qsizetype fits = 1;
            while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= width)
                ++fits;
            qsizetype at = fits;
            while (at > fits / 2 && !breaksAfter(line.at(at - 1)))
                --at;
            if (at <= fits / 2)
                at = fits;
            lines << line.left(at).trimmed();
            line = line.mid(at);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The widest the text may be: the window must stay well inside the screen.
int widestText(const QWidget *dialog)
{
    const QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    return std::min(720, available - 160);
}

} // namespace

MessageDialog::MessageDialog(const MessageRequest &request, QWidget *parent)
    : QDialog(parent), m_escapeResult(escapeResult(request.buttons))
{
    setWindowTitle(request.effectiveTitle());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(iconOf(request.kind), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);

    // The texts come with CR LF line breaks.
    QString text = request.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto *label = new QLabel(this);
    label->setText(wrappedToWidth(text, label->fontMetrics(), widestText(this)));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setObjectName(QStringLiteral("text"));

    auto *body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addWidget(label, 1);
    label->setMinimumWidth(220);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const Button defaultButton = request.effectiveDefault();
    for (Button id : inDisplayOrder(request.buttons)) {
        auto *button = new QPushButton(request.caption(id), this);
        button->setMinimumWidth(80);
        button->setAutoDefault(true);
        const int result = modalResult(id);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons << button;
        m_byId.insert(int(id), button);
        row->addWidget(button);
        if (id == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(body);
    layout->addSpacing(12);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageDialog::reject()
{
    done(m_escapeResult);
}

} // namespace platform
