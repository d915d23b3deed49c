/*
 * Puts the tax form functions into the practice commands' slots. The lambdas unpack
 * OpzioniModello, so each form function gets separate values and need not take the structure.
 */
#include "contracts/registra_moduli_fiscali.h"

#include "contracts/modello69.h"
#include "contracts/modello_f23.h"
#include "contracts/modello_f24.h"
#include "contracts/stampa_pdf_modificabile.h"
#include "practice/hooks/servizi_comandi.h"

void RegistraModuliFiscali()
{
    ServiziComandi servizi;
    // The options come by non-const reference here, unlike in the other slots. nTipo leads in the
    // slot but goes in just before the payer.
    servizi.EseguiStampaPDFModificabile = [](int nTipo, OpzioniModello &opzioni) {
        return EseguiStampaPDFModificabile(opzioni.lDatiCatastali, opzioni.lQuadroC, opzioni.lBollo,
                                           opzioni.cCodiceDeposito, nTipo, opzioni.cPagante);
    };
    servizi.StampaModello69 = [](TPratica &pratica, int nDocumento, bool lModificabile,
                                 const OpzioniModello &opzioni) {
        StampaModello69(pratica, nDocumento, lModificabile, opzioni.lDatiCatastali,
                        opzioni.lQuadroC, opzioni.cCodiceDeposito);
    };
    // F23 and F24 take only lBollo from the options, while modello 69 takes the cadastral data,
    // quadro C and deposit code.
    servizi.StampaModelloF23 = [](TPratica &pratica, int nDocumento, bool lModificabile,
                                  const OpzioniModello &opzioni) {
        StampaModelloF23(pratica, nDocumento, lModificabile, opzioni.lBollo);
    };
    servizi.StampaModelloF24 = [](TPratica &pratica, int nDocumento, bool lModificabile,
                                  const OpzioniModello &opzioni) {
        StampaModelloF24(pratica, nDocumento, lModificabile, opzioni.lBollo);
    };
    RegistraServiziComandi(servizi);
}
