#include "platform/ui/title_width.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>

#include <algorithm>

namespace
{

class AdattaAlTitolo : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        // Some dialogs set their title only as they are shown.
        if (event->type() == QEvent::Show ||
            (event->type() == QEvent::WindowTitleChange && dialog->isVisible()))
            allarga(*dialog);
        return false;
    }

private:
    static void allarga(QDialog &dialog)
    {
        int larghezza = std::min(LarghezzaPerTitolo(dialog.windowTitle()), kLarghezzaMassimaTitolo);
        if (const QScreen *screen = dialog.screen())
            larghezza = std::min(larghezza, screen->availableGeometry().width());
        // Its layout may still shrink it after the show: the minimum holds.
        if (dialog.minimumWidth() >= larghezza)
            return;
        // A layout that fixes the dialog to its fields keeps its height only.
        if (QLayout *layout = dialog.layout();
            layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
            layout->setSizeConstraint(QLayout::SetDefaultConstraint);
            dialog.setFixedHeight(dialog.sizeHint().height());
        }
        if (dialog.maximumWidth() < larghezza)
            dialog.setMaximumWidth(larghezza);
        dialog.setMinimumWidth(larghezza);
        if (dialog.width() < larghezza)
            dialog.resize(larghezza, dialog.height());
    }
};

} // namespace

int LarghezzaPerTitolo(const QString &title)
{
    QFont font = QApplication::font();
    // Title bars set their text in bold.
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kMargineTitolo;
}

void AdattaDialoghiAlTitolo(QApplication &app)
{
    app.installEventFilter(new AdattaAlTitolo(&app));
}
