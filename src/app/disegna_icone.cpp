// Writes the program's picture as the PNG icons that the desktop shows for
// the program and its documents: render_icon <folder> <side>...
#include "common/logo_programma.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QDir folder(arguments.at(1));
    for (const QString &side : arguments.mid(2)) {
        const QString file = folder.filePath(side + QStringLiteral("/lantica.png"));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) ||
            !LogoProgramma(side.toInt()).save(file, "PNG"))
            return 1;
    }
    return 0;
}
