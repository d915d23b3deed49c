#include "contracts/registra_contratti.h"

#include "common/messaggi.h"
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
        // The editable formats (RTF, DOC, ODT) are not composed yet.
        if (nFormato != 1) {
            Messaggio(QStringLiteral("La composizione del contratto in questo formato non è "
                                     "ancora disponibile"));
            return;
        }
        EseguiStampaPreliminare(pratica, nFormato, nDocumento);
    };
    RegistraServiziComandi(servizi);
}
