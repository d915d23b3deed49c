// lantica-omi-csv ZONE.csv VALORI.csv [semestre] [--sistema DIR] [--comune DIR]
// Without the folders, the program's own settings name them.

#include "common/global_settings.h"
#include "imports/omi/omi_convertitore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace
{

// Reads the whole file as raw bytes, without text mode, so line endings and encoding reach the
// converter unchanged. If the file does not open, it reports why on `err`, leaves `bytes` alone
// and returns false.
bool readFile(const QString &path, QByteArray &bytes, QTextStream &err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Impossibile leggere il file '%1': %2\n")
                   .arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

// Returns 2 when the arguments or folders are insufficient, 1 when a file cannot be opened or the
// conversion fails, and 0 otherwise, even if some rows were discarded.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converte le quotazioni OMI di un semestre (file ZONE e VALORI)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("zone"), QStringLiteral("il file CSV delle zone"));
    parser.addPositionalArgument(QStringLiteral("valori"),
                                 QStringLiteral("il file CSV dei valori"));
    parser.addPositionalArgument(QStringLiteral("semestre"),
                                 QStringLiteral("il semestre (2024/2), se il titolo non lo indica"),
                                 QStringLiteral("[semestre]"));
    const QCommandLineOption sistema(
        QStringLiteral("sistema"), QStringLiteral("la cartella di sistema"), QStringLiteral("DIR"));
    const QCommandLineOption comune(QStringLiteral("comune"), QStringLiteral("la cartella comune"),
                                    QStringLiteral("DIR"));
    parser.addOption(sistema);
    parser.addOption(comune);
    // Ends the program by itself for --help and for unknown options; only the number of files is
    // left to check.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() < 2 || args.size() > 3) {
        err << parser.helpText();
        return 2;
    }
    // The settings are read if even one folder is missing, and before the options are applied, so
    // that an option wins. With --sistema alone, SystemPath comes from the command line and
    // CommonPath from the settings.
    if (!parser.isSet(sistema) || !parser.isSet(comune))
        LeggiImpostazioniGlobali(QCoreApplication::applicationDirPath());
    if (parser.isSet(sistema))
        SystemPath = parser.value(sistema);
    if (parser.isSet(comune))
        CommonPath = parser.value(comune);
    if (SystemPath.isEmpty() || CommonPath.isEmpty()) {
        err << QStringLiteral("Cartella di sistema o cartella comune non indicata\n");
        return 2;
    }
    QByteArray zone, valori;
    // The second file is not tried if the first fails, so one error is reported at a time.
    if (!readFile(args[0], zone, err) || !readFile(args[1], valori, err))
        return 1;
    // value(2) gives an empty string when no semester was passed, where args[2] would be out of
    // range.
    const EsitoConversioneOmi esito = ConvertiCsvOmi(zone, valori, args.value(2));
    if (!esito.ok()) {
        err << esito.errore << '\n';
        return 1;
    }
    // Discarded rows go to standard error and the summary to standard output, so the two can be
    // redirected separately.
    for (const QString &avviso : esito.avvisi)
        err << QStringLiteral("Riga scartata: ") << avviso << '\n';
    out << QStringLiteral("%1: %2 zone (%3 nuove nel file delle zone), %4 quotazioni, %5 righe "
                          "scartate\n")
               .arg(esito.semestre)
               .arg(esito.zone)
               .arg(esito.zoneNuove)
               .arg(esito.valori)
               .arg(esito.scartate);
    return 0;
}
