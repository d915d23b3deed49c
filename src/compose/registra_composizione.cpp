/*
 * Puts this module's functions into the command and dialog structures, registers both, then
 * registers the concluding chapters and the data chapters.
 */
#include "compose/registra_composizione.h"

#include "compose/capitoli_conclusivi.h"
#include "compose/componi_testi_base_form.h"
#include "compose/modifica_testi_base.h"
#include "compose/registra_capitoli_dati.h"
#include "compose/selezione_testo_base.h"
#include "compose/stampa_fascicolo_form.h"

#include "common/comandi_principali.h"
#include "practice/hooks/servizi_comandi.h"

void RegistraComposizione()
{
    ServiziComandi servizi;
    servizi.EseguiComponiTestiBase = EseguiComponiTestiBase;
    servizi.EseguiStampaFascicolo = EseguiStampaFascicolo;
    RegistraServiziComandi(servizi);

    DialoghiPrincipali dialoghi;
    dialoghi.EseguiModificaTestiBase = EseguiModificaTestiBase;
    // The dialog hands its choice back through a parameter while the slot expects a return value.
    // If the dialog writes nothing, the caller receives an empty string.
    dialoghi.EseguiSelezioneTestoBase = [] {
        QString cResult;
        EseguiSelezioneTestoBase(cResult);
        return cResult;
    };
    RegistraDialoghiPrincipali(dialoghi);

    RegistraCapitoliConclusivi();
    RegistraCapitoliDati();
}
