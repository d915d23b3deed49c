#include "practice/window/applica_skin.h"

#include "common/global_settings.h"
#include "common/skin.h"
#include "practice/window/barra_navigazione.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace
{

// The bar paints the skin's header colours; with invalid colours (no skin)
// it goes back to the inherited palette and paints no background: flat.
void aspettoBarra(QWidget *bar, const QColor &sfondo, const QColor &testo)
{
    const bool skin = sfondo.isValid();
    QPalette palette;
    if (skin) {
        palette.setColor(QPalette::Window, sfondo);
        palette.setColor(QPalette::Button, sfondo);
        if (testo.isValid()) {
            palette.setColor(QPalette::WindowText, testo);
            palette.setColor(QPalette::ButtonText, testo);
        }
    }
    bar->setPalette(palette);
    bar->setAutoFillBackground(skin);
}

void applicaFinestraPrincipale(QMainWindow *window, SkinController &controller)
{
    controller.UseSkins = UseSkin;
    controller.apply();

    const QColor sfondo = ColoreSkin(controller.SkinName, QStringLiteral("HeaderBackgroundColor"));
    const QColor testo =
        ColoreSkin(controller.SkinName, QStringLiteral("HeaderBackgroundTextColor"));
    QList<QWidget *> barre{window->menuBar(), window->statusBar()};
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        barre << bar;
    for (QWidget *bar : barre)
        aspettoBarra(bar, sfondo, testo);
    // The practice windows' navigation bars head their groups the same way.
    for (NavigationBar *bar : window->findChildren<NavigationBar *>())
        bar->applicaAspetto(sfondo, testo);

    // The area behind the practice windows has a brush of its own, which
    // the application's palette does not reach.
    for (QMdiArea *area : window->findChildren<QMdiArea *>())
        area->setBackground(QApplication::palette().brush(QPalette::Dark));
}

} // namespace

void ApplicaSkin()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QMainWindow *>(w);
        if (SkinController *controller = SkinController::of(window))
            applicaFinestraPrincipale(window, *controller);
    }
}

void ApplicaTemaIcone()
{
    // A desktop gives its own theme; without one (a bare X server) the
    // icons come from the theme the program installs with it.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
}
