/*
 * Reads the program-wide settings into shared globals at start-up and keeps the system folder
 * usable. LeggiImpostazioniGlobali sets the two platform flags, installs defaults when the program
 * key is absent, copies the folder paths into the globals and ends with RipristinaCartellaSistema.
 * That last step relies on SystemPath having been read already: with an empty path it does
 * nothing. Failures to create or repair a folder are shown to the user but don't stop the
 * start-up; only a program key that is still absent makes it return false.
 */
#include "common/impostazioni_globali.h"

#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
#include "platform/system/first_start.h"
#include "platform/system/settings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

QString SystemPath;
QString DataPath;
QString BinPath;
QString TempPath;
QString TestiPath;
QString CommonPath;
QString CartellaDocumenti;

// These initial values are repeated in AzzeraImpostazioniGlobali, so a changed default must be
// changed in both places.
bool Windows9x = false;
bool Amministratore = false;
bool UseSkin = true;
bool ArrotondaImmobiliEuro = false;

QString FileNonSalvati;

QString NomeSistemaOperativo()
{
    return QStringLiteral("Unknown OS");
}

bool UtenteAmministratore()
{
    return platform::Settings().isWritable();
}

namespace
{

bool isWindows9x(const QString &name)
{
    return name == QLatin1String("Windows 95") || name == QLatin1String("Windows 98") ||
           name == QLatin1String("Windows 98 SE") || name == QLatin1String("Windows ME");
}

} // namespace

bool LeggiImpostazioniGlobali(const QString &cCartellaProgramma)
{
    namespace registry = platform::registry;

    // NomeSistemaOperativo gives "Unknown OS", which is none of the listed names, so Windows9x
    // becomes false and Amministratore depends on UtenteAmministratore alone.
    Windows9x = isWindows9x(NomeSistemaOperativo());
    Amministratore = Windows9x || UtenteAmministratore();

    platform::Settings settings;
    const QString programKey = QLatin1String(registry::ProgramKey);
    // Defaults are written only when the whole program key is absent, so existing settings are
    // never replaced here.
    if (!settings.keyExists(programKey) && settings.isWritable()) {
        platform::installDefaults(settings, platform::defaultFolders(cCartellaProgramma),
                                  platform::findResources(cCartellaProgramma));
    }
    // The key is looked up again because the installation may have been skipped on a store that
    // can't be written, or may have left no key.
    if (!settings.keyExists(programKey)) {
        // Which settings file was tried, and why it could not be used.
        const QString file = platform::Settings::currentFiles().user;
        MessaggioErrore(QStringLiteral("Chiavi di registro mancanti!\r\n") + file +
                        QStringLiteral("\r\n") + platform::fileErrorReason(file, 0, true));
        return false;
    }
    BinPath = settings.readString(programKey, QLatin1String(registry::BinPath));
    TempPath = settings.readString(programKey, QLatin1String(registry::TempPath));
    TestiPath = settings.readString(programKey, QLatin1String(registry::TestiPath));
    DataPath = settings.readString(programKey, QLatin1String(registry::DataPath));
    SystemPath = settings.readString(programKey, QLatin1String(registry::SystemPath));
    // The common folder is read from the maker's key, not from the program key like the other
    // five.
    CommonPath =
        settings.readString(QLatin1String(registry::MakerKey), QLatin1String(registry::CommonPath));

    // An empty TempPath is left alone. A failure is reported with its reason and the start-up goes
    // on.
    if (!TempPath.isEmpty() && !QFileInfo(TempPath).isDir() && !QDir().mkpath(TempPath)) {
        // The error number is saved first, since the calls that build the message could overwrite
        // it.
        const int motivo = errno;
        MessaggioErrore(QStringLiteral("Impossibile creare la cartella ") + TempPath +
                        QStringLiteral("\r\n") + platform::systemErrorText(motivo));
    }
    RipristinaCartellaSistema(cCartellaProgramma);
    return true;
}

void RipristinaCartellaSistema(const QString &cCartellaProgramma)
{
    if (SystemPath.isEmpty())
        return;
    const bool mancante = !QFileInfo(SystemPath).isDir();
    const QString risorse = platform::findResources(cCartellaProgramma);
    const QString predefinita = risorse.isEmpty() ? QString() : risorse + QStringLiteral("/system");
    // Without shipped defaults nothing can be repaired. This is reported only when the system
    // folder is missing; an existing folder is then accepted without a check of its files.
    if (predefinita.isEmpty() || !QFileInfo(predefinita).isDir()) {
        if (mancante)
            MessaggioErrore(QStringLiteral("Cartella di sistema mancante:\r\n") + SystemPath +
                            QStringLiteral("\r\nImpossibile ricrearla: i file predefiniti del "
                                           "programma non sono stati trovati"));
        return;
    }
    if (mancante) {
        if (!platform::seedFolder(predefinita, SystemPath))
            MessaggioErrore(QStringLiteral("Cartella di sistema mancante:\r\n") + SystemPath +
                            QStringLiteral("\r\nImpossibile ricrearla"));
        else
            Messaggio(QStringLiteral("Cartella di sistema mancante:\r\n") + SystemPath +
                      QStringLiteral("\r\nRicreata con le impostazioni predefinite"));
        // A folder just made from the defaults needs no search for single missing files, so the
        // function ends here whether or not the copy succeeded.
        return;
    }
    QStringList nonCopiati;
    const QStringList ripristinati =
        platform::restoreMissingFiles(predefinita, SystemPath, &nonCopiati);
    const auto elenco = [](const QStringList &nomi) {
        QString testo;
        for (const QString &nome : nomi)
            testo += QStringLiteral("\r\n- ") + nome;
        return testo;
    };
    // The two lists are told separately, so a partial repair shows both messages, first the files
    // put back and then those that could not be.
    if (!ripristinati.isEmpty())
        Messaggio(QStringLiteral("File mancanti nella cartella di sistema ") + SystemPath +
                  QStringLiteral(", ripristinati con quelli predefiniti:") + elenco(ripristinati));
    if (!nonCopiati.isEmpty())
        MessaggioErrore(QStringLiteral("File mancanti nella cartella di sistema ") + SystemPath +
                        QStringLiteral(", impossibile ripristinarli:") + elenco(nonCopiati));
}

void AzzeraImpostazioniGlobali()
{
    // CartellaDocumenti and FileNonSalvati are cleared too, although LeggiImpostazioniGlobali
    // doesn't fill them.
    for (QString *text : {&SystemPath, &DataPath, &BinPath, &TempPath, &TestiPath, &CommonPath,
                          &CartellaDocumenti, &FileNonSalvati})
        text->clear();
    Windows9x = false;
    Amministratore = false;
    UseSkin = true;
    ArrotondaImmobiliEuro = false;
}
