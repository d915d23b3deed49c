/*
 * Loads the letterhead table from the system folder and hands it, or just its RAGIONESOCIALE, to
 * the callers. The shared loader lets EDatabaseError through: RagioneSocialeIntestazione passes it
 * on, while CaricaIntestazionePerStampa turns it into a message and false. SystemPath must be set
 * before any of these calls.
 */
#include "common/intestazione_studio.h"

#include "base/database_error.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"

#include <QDir>

namespace
{

QString fileIntestazione()
{
    return platform::resolveCaseInsensitive(SystemPath, QStringLiteral("INTESTAZIONE.CDS"));
}

// Raises EDatabaseError for a file that is missing or damaged.
void carica(TClientDataSet &intestazione, const QString &cFile)
{
    // Closing first lets a caller pass a dataset that is already open.
    intestazione.Close();
    intestazione.LoadFromFile(cFile);
    if (!intestazione.Active())
        intestazione.Open();
    intestazione.First();
}

QString ragioneSociale(const TClientDataSet &intestazione)
{
    // The loader has moved to the first row, so being at the end here means that the table has no
    // rows.
    return intestazione.Eof()
               ? QString()
               : intestazione.FieldByName(QStringLiteral("RAGIONESOCIALE"))->AsString();
}

} // namespace

bool CaricaIntestazionePerStampa(TClientDataSet &intestazione, const QStringList &campi)
{
    const QString cFile = fileIntestazione();
    QString cMotivo;
    try {
        carica(intestazione, cFile);
        for (const QString &cCampo : campi) {
            // Fields are checked before the print starts; the first one missing becomes the reason
            // shown.
            if (!intestazione.FindField(cCampo)) {
                cMotivo = QStringLiteral("manca il campo %1").arg(cCampo);
                break;
            }
        }
    } catch (const EDatabaseError &e) {
        cMotivo = QString::fromUtf8(e.what());
    }
    if (cMotivo.isEmpty())
        return true;
    // After a failure the dataset is left closed, so the caller can't go on with a letterhead that
    // lacks a field.
    intestazione.Close();
    MessaggioErrore(QStringLiteral("L'intestazione dello studio \"%1\" non può essere letta: %2")
                        .arg(QDir::toNativeSeparators(cFile), cMotivo));
    return false;
}

QString RagioneSocialeIntestazione()
{
    TClientDataSet intestazione;
    carica(intestazione, fileIntestazione());
    return ragioneSociale(intestazione);
}

std::optional<QString> RagioneSocialePerStampa()
{
    TClientDataSet intestazione;
    if (!CaricaIntestazionePerStampa(intestazione, {QStringLiteral("RAGIONESOCIALE")}))
        return std::nullopt;
    return ragioneSociale(intestazione);
}
