/*
 * Finds, loads and checks the XML tables in a document's folder. VerificaDocumento loads each
 * table through CaricaTabellaDocumento and stops at the first problem, returned as a message
 * instead of an exception.
 */
#include "imports/copies/verifica_documento.h"

#include "base/database_error.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"

#include <QFileInfo>

namespace
{

QString fileTabella(const QString &cCartella, const QString &cTabella)
{
    return platform::resolveCaseInsensitive(cCartella, cTabella + QStringLiteral(".XML"));
}

QString mancante(const QString &cTabella)
{
    return QStringLiteral("Il documento selezionato non contiene la tabella ") + cTabella;
}

} // namespace

bool TabellaPresente(const QString &cCartella, const QString &cTabella)
{
    // An empty folder name counts as no table, without a lookup.
    return !cCartella.isEmpty() && QFileInfo(fileTabella(cCartella, cTabella)).isFile();
}

void CaricaTabellaDocumento(TClientDataSet &dataSet, const QString &cCartella,
                            const QString &cTabella, const QString &cIndice)
{
    if (!TabellaPresente(cCartella, cTabella))
        throw EDatabaseError(mancante(cTabella).toStdString());
    dataSet.Close();
    dataSet.LoadFromFile(fileTabella(cCartella, cTabella));
    // Opens the dataset only if loading has not already made it active.
    if (!dataSet.Active())
        dataSet.Open();
    if (!cIndice.isEmpty())
        dataSet.SetIndexFieldNames(cIndice);
    dataSet.First();
}

QString VerificaDocumento(const QString &cCartella, const std::vector<LetturaTabella> &letture)
{
    for (const LetturaTabella &lettura : letture) {
        if (!TabellaPresente(cCartella, lettura.cTabella))
            return mancante(lettura.cTabella);
        // A new dataset for each table, used for the check alone and dropped with its rows
        // afterwards.
        TClientDataSet tabella;
        try {
            CaricaTabellaDocumento(tabella, cCartella, lettura.cTabella);
        } catch (const EDatabaseError &e) {
            // Only EDatabaseError becomes a message; other exceptions pass on to the caller.
            return QStringLiteral("Impossibile leggere la tabella ") + lettura.cTabella +
                   QStringLiteral(" del documento selezionato: ") + QString::fromUtf8(e.what());
        }
        // With no fields listed, being present and readable is enough.
        for (const QString &campo : lettura.aCampi) {
            if (!tabella.FindField(campo))
                return QStringLiteral("La tabella ") + lettura.cTabella +
                       QStringLiteral(" del documento selezionato non contiene il campo ") + campo;
        }
    }
    return {};
}
