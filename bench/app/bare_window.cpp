// The start-up benchmark's baseline: a bare Qt main window with a menu bar,
// a few menus and a status bar, maximized as the program's window is, that
// reports its first exposure as the program does.

#include "app/avvio_misurato.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Finestra"));
    for (const char *menu : {"&File", "&Modifica", "&Visualizza", "&Strumenti", "&?"}) {
        QMenu *m = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (const char *action : {"Nuovo", "Apri", "Salva", "Chiudi"})
            m->addAction(QString::fromLatin1(action));
    }
    window.statusBar()->showMessage(QStringLiteral("Pronto"));
    window.showMaximized();
    QStringList arguments = QCoreApplication::arguments();
    if (EstraiOpzioneMisuraAvvio(arguments))
        SegnalaFinestraMostrata(window);
    return QApplication::exec();
}
