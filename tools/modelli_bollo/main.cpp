// modelli_bollo <system folder>: writes the five stamp-paper templates into
// both contract model folders, PROPOSTE and PRELIMINARI.

#include "pagine_bollo.h"
#include "platform/office/office_converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

// Returns 2 for a wrong argument count, 1 when a step fails and 0 when all ten files, five
// templates in two folders, are written. The first failure ends the run and leaves the files
// already written in place.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "uso: modelli_bollo <cartella di sistema>\n";
        return 2;
    }
    QTemporaryDir lavoro;
    if (!lavoro.isValid()) {
        err << "Impossibile creare la cartella di lavoro\n";
        return 1;
    }
    const QDir sistema(QString::fromLocal8Bit(argv[1]));
    for (const ModelloBollo &modello : ModelliBollo()) {
        // Each template reuses this one path; Truncate keeps a shorter document from ending with
        // the tail of the one before.
        const QString sorgente = lavoro.filePath(QStringLiteral("modello.fodt"));
        QFile file(sorgente);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(DocumentoBollo(modello).toUtf8()) < 0) {
            err << "Impossibile scrivere " << sorgente << "\n";
            return 1;
        }
        // Closing flushes the buffered text to disk, so that writeTemplate, which opens the file
        // by path, finds it whole.
        file.close();
        for (const QString &cartella :
             {QStringLiteral("PROPOSTE"), QStringLiteral("PRELIMINARI")}) {
            QString errore;
            if (!sistema.mkpath(cartella) ||
                !office::writeTemplate(sorgente, sistema.filePath(cartella + '/' + modello.nome),
                                       &errore)) {
                err << modello.nome << ": " << errore << "\n";
                return 1;
            }
        }
    }
    return 0;
}
