#include "platform/ui/title_width.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QVariant>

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
        QLayout *layout = dialog.layout();
        // A stack of pages takes no item besides its pages.
        if (!layout || qobject_cast<QStackedLayout *>(layout)) {
            if (dialog.minimumWidth() < larghezza)
                dialog.setMinimumWidth(larghezza);
            if (dialog.width() < larghezza)
                dialog.resize(larghezza, dialog.height());
            return;
        }
        // The layout sets the dialog's sizes again whenever its contents
        // change: the title's width goes into the layout, as an empty item
        // that widens it, kept with the dialog and changed with its title.
        const QMargins margini = layout->contentsMargins();
        const int interno = std::max(0, larghezza - margini.left() - margini.right());
        auto *spazio = static_cast<QSpacerItem *>(dialog.property(kSpazioTitolo).value<void *>());
        if (!spazio) {
            spazio = new QSpacerItem(interno, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            layout->addItem(spazio);
            dialog.setProperty(kSpazioTitolo, QVariant::fromValue<void *>(spazio));
        } else {
            spazio->changeSize(interno, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        if (dialog.maximumWidth() < larghezza)
            dialog.setMaximumWidth(larghezza);
        layout->invalidate();
        layout->activate();
        if (dialog.width() < larghezza)
            dialog.resize(larghezza, dialog.height());
    }

    static constexpr const char *kSpazioTitolo = "spazioTitolo";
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
