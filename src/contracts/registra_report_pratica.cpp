/*
 * Assigns the practice report functions to the slots of a local ServiziComandi and registers it.
 * The functions go in directly, with no lambda between, so a change to a report's parameters must
 * still fit the type of its slot.
 */
#include "contracts/registra_report_pratica.h"

#include "contracts/assegnazione_lotti.h"
#include "contracts/brogliaccio_immobili.h"
#include "contracts/dettagli_lotti.h"
#include "contracts/immobili_non_assegnati.h"
#include "contracts/riepilogo_quote.h"
#include "contracts/schede_immobili.h"
#include "practice/hooks/servizi_comandi.h"

void RegistraReportPratica()
{
    ServiziComandi servizi;
    servizi.EseguiStampaBrogliaccioImmobili = EseguiStampaBrogliaccioImmobili;
    servizi.EseguiStampaSchedeImmobili = EseguiStampaSchedeImmobili;
    servizi.EseguiStampaQuote = EseguiStampaQuote;
    servizi.EseguiStampaDettagliLotti = EseguiStampaDettagliLotti;
    servizi.EseguiStampaAssegnazioneLotti = EseguiStampaAssegnazioneLotti;
    servizi.EseguiStampaImmobiliNonAssegnati = EseguiStampaImmobiliNonAssegnati;
    RegistraServiziComandi(servizi);
}
