#include "contracts/registra_contratti.h"

#include "contracts/selezione_preliminare.h"
#include "contracts/stampa_preliminare.h"
#include "practice/servizi_comandi.h"

void RegistraContratti()
{
    ServiziComandi servizi;
    servizi.EseguiSelezionePreliminare = [](TPratica *pratica, int nTipo, int nDefault, bool lCrea,
                                            QString &cResult) {
        EseguiSelezionePreliminare(pratica, nTipo, nDefault, cResult, lCrea);
    };
    servizi.EseguiStampaPreliminare = [](TPratica &pratica, int nFormato, int nDocumento) {
        EseguiStampaPreliminare(pratica, nFormato, nDocumento);
    };
    RegistraServiziComandi(servizi);
}
