/*
 * Moves a filled form into the folder of kept forms, creating the folder when needed, and can then
 * open it from there.
 */
#include "compose/moduli_editabili.h"

#include "common/apri_file.h"
#include "common/file_e_cartelle.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFileInfo>

QString CartellaModuliEditabili()
{
    return QDir(TempPath).filePath(QStringLiteral("MODULI EDITABILI"));
}

bool ConservaModuloEditabile(const QString &cFile, bool lApri)
{
    const QString cartella = CartellaModuliEditabili();
    const QFileInfo info(cFile);
    // Stays 0 when the folder cannot be created, and the message then ends without a system
    // reason.
    int errore = 0;
    if (QDir().mkpath(cartella)) {
        const QString cDestinazione = VerificaRegistroDocumenti(
            QDir(cartella).filePath(info.completeBaseName()), info.suffix(), false);
        // The free name is chosen before the move, so another file could take it in between; a
        // move that does not replace then fails instead of overwriting that file.
        if (platform::renameNoReplace(cFile, cDestinazione, &errore)) {
            if (lApri)
                ApriFile(cDestinazione);
            return true;
        }
    }
    MessaggioErrore(
        QStringLiteral("Impossibile conservare il modulo \"%1\" nella cartella \"%2\"%3")
            .arg(QDir::toNativeSeparators(cFile), QDir::toNativeSeparators(cartella),
                 errore ? QStringLiteral(": ") + platform::systemErrorText(errore) : QString()));
    return false;
}
