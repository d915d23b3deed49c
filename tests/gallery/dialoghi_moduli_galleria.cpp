// The official forms' options dialog, as modello 69, the F23 and the F24
// (with its payer) show it.
#include "fotografia.h"

#include "contracts/stampa_pdf_modificabile.h"

namespace
{

TEST(DialoghiModuli, OpzioniDiStampa)
{
    bool lDatiCatastali = false, lQuadroC = false, lBollo = false;
    QString cCodice;
    fotografaModale("stampa_pdf_modificabile_69");
    EseguiStampaPDFModificabile(lDatiCatastali, lQuadroC, lBollo, cCodice, 1);
    fotografaModale("stampa_pdf_modificabile_f23");
    EseguiStampaPDFModificabile(lDatiCatastali, lQuadroC, lBollo, cCodice, 2);
    fotografaModale("stampa_pdf_modificabile_f24");
    EseguiStampaPDFModificabile(
        lDatiCatastali, lQuadroC, lBollo, cCodice, 3,
        QStringLiteral("Contribuente: ROSSI MARIO (danti causa).\nCoobbligato (codice 63): "
                       "BIANCHI LUCA (aventi causa).\nPer cambiarli spuntare "
                       "\"Richiedente/firmatario\" sul soggetto che deve comparire."));
}

} // namespace
