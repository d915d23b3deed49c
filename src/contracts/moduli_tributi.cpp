#include "contracts/moduli_tributi.h"

#include "common/date_lettere.h"
#include "practice/pratica.h"

namespace
{

QString nomeCampo(const char *cCampo, int nDocumento)
{
    return QLatin1String(cCampo) + QString::number(nDocumento);
}

QDate dataDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    TField *campo = Pratica.ClientDataSetDATI.FieldByName(nomeCampo(cCampo, nDocumento));
    return campo->IsNull() ? QDate() : campo->AsDateTime().date();
}

} // namespace

bool SoggettoDelLato(TPratica &Pratica, int nTipo, const std::function<void(TDataSet &)> &Scrivi)
{
    TClientDataSet &soggetti = Pratica.ClientDataSetSOGGETTI;
    soggetti.SetRange({nTipo}, {nTipo});
    soggetti.First();
    const bool presente = !soggetti.Eof();
    if (presente) {
        const TBookmark primo = soggetti.GetBookmark();
        while (!soggetti.Eof() && !soggetti.FieldByName(QStringLiteral("RICHIEDENTE"))->AsBoolean())
            soggetti.Next();
        if (soggetti.Eof())
            soggetti.GotoBookmark(primo);
        Scrivi(soggetti);
    }
    soggetti.CancelRange();
    return presente;
}

double ImportoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return Pratica.ClientDataSetDATI.FieldByName(nomeCampo(cCampo, nDocumento))->AsFloat();
}

QString TestoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return Pratica.ClientDataSetDATI.FieldByName(nomeCampo(cCampo, nDocumento))->AsString();
}

QString DataDocumento(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return DataInTesto(dataDocumento(Pratica, cCampo, nDocumento));
}

bool DataImpostata(TPratica &Pratica, const char *cCampo, int nDocumento)
{
    return !DataInTesto(dataDocumento(Pratica, cCampo, nDocumento)).isEmpty();
}
