/*
 * Reads a document's fields from DATI by joining a base name and the document number, then hands
 * them on as amounts, texts or dates. The other helpers rest on this naming.
 */
#include "contracts/moduli_tributi.h"

#include "contracts/valori_modulo.h"

#include "common/date_lettere.h"
#include "practice/document/pratica.h"

namespace
{

QString nomeCampo(const char *cCampo, int nDocumento)
{
    return QLatin1String(cCampo) + QString::number(nDocumento);
}

} // namespace

double ImportoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return Pratica.ClientDataSetDATI.FieldByName(nomeCampo(cCampo, nDocumento))->AsFloat();
}

QString TestoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return Pratica.ClientDataSetDATI.FieldByName(nomeCampo(cCampo, nDocumento))->AsString();
}

QString DataDelCampo(TDataSet &ds, const QString &cCampo)
{
    const TField *campo = ds.FieldByName(cCampo);
    // A null date must not reach DataInTesto: the empty string returned instead is what
    // DataImpostata takes as not set.
    return campo->IsNull() ? QString() : DataInTesto(campo->AsDateTime().date());
}

QString DataDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return DataDelCampo(Pratica.ClientDataSetDATI, nomeCampo(cCampo, nDocumento));
}

bool DataImpostata(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return !DataDocumento(Pratica, cCampo, nDocumento).isEmpty();
}

void ScriviBancaPagamento(ValoriModulo &Valori, TPratica &Pratica, int nDocumento)
{
    // The order of the names is the order of the form's positions, so it must not be rearranged.
    for (const char *campo : {"AZIENDA", "AZIENDACAB", "CCBANCARIOF23", "ABIF23", "CABF23"})
        Valori.uno(TestoDocumento(Pratica, campo, nDocumento));
}
