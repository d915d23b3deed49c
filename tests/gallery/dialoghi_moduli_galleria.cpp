// The official forms' options dialog, as modello 69 and as the F23 show it.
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
}

} // namespace
