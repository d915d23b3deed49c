#include "contracts/moduli_tributi.h"

#include "contracts/valori_modulo.h"

#include "common/date_lettere.h"
#include "practice/pratica.h"

namespace
{

QString nomeCampo(const char *cCampo, int nDocumento)
{
    return QLatin1String(cCampo) + QString::number(nDocumento);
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

QString DataDelCampo(TDataSet &ds, const QString &cCampo)
{
    const TField *campo = ds.FieldByName(cCampo);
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
    for (const char *campo : {"AZIENDA", "AZIENDACAB", "CCBANCARIOF23", "ABIF23", "CABF23"})
        Valori.uno(TestoDocumento(Pratica, campo, nDocumento));
}
