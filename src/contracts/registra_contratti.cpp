/*
 * Connects the contracts to the rest of the program through three hook tables. Each one is filled
 * as a local object and then handed to its registration function.
 */
#include "contracts/registra_contratti.h"

#include "contracts/editor_articolo.h"
#include "contracts/modifica_preliminare.h"
#include "contracts/selezione_preliminare.h"
#include "contracts/stampa_preliminare.h"

#include "common/comandi_principali.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/hooks/servizi_comandi.h"

void RegistraContratti()
{
    ServiziComandi servizi;
    // The slot has lCrea before the result and the function has it after, so the lambda swaps the
    // last two arguments.
    servizi.EseguiSelezionePreliminare = [](TPratica *pratica, int nTipo, int nDefault, bool lCrea,
                                            QString &cResult) {
        EseguiSelezionePreliminare(pratica, nTipo, nDefault, cResult, lCrea);
    };
    servizi.EseguiStampaPreliminare = [](TPratica &pratica, int nFormato, int nDocumento) {
        EseguiStampaPreliminare(pratica, nFormato, nDocumento);
    };
    RegistraServiziComandi(servizi);

    DialoghiPrincipali principali;
    principali.EseguiModificaPreliminare = EseguiModificaPreliminare;
    RegistraDialoghiPrincipali(principali);

    DialoghiPratica pratica;
    // The slot passes a reference, while the editor takes a pointer and a second argument, null
    // here.
    pratica.EseguiEditor = [](TPratica &p) { EseguiEditor(&p, nullptr); };
    RegistraDialoghiPratica(pratica);
}
