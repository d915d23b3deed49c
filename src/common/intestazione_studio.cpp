#include "common/intestazione_studio.h"

#include "base/database_error.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"

#include <QDir>

bool CaricaIntestazionePerStampa(TClientDataSet &intestazione, const QStringList &campi)
{
    const QString cFile =
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("INTESTAZIONE.CDS"));
    QString cMotivo;
    try {
        intestazione.Close();
        intestazione.LoadFromFile(cFile);
        if (!intestazione.Active())
            intestazione.Open();
        intestazione.First();
        for (const QString &cCampo : campi) {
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
    intestazione.Close();
    MessaggioErrore(QStringLiteral("L'intestazione dello studio \"%1\" non può essere letta: %2")
                        .arg(QDir::toNativeSeparators(cFile), cMotivo));
    return false;
}
