#include "contracts/registra_report_pratica.h"

#include "contracts/brogliaccio_immobili.h"
#include "contracts/riepilogo_quote.h"
#include "contracts/schede_immobili.h"
#include "practice/servizi_comandi.h"

void RegistraReportPratica()
{
    ServiziComandi servizi;
    servizi.EseguiStampaBrogliaccioImmobili = EseguiStampaBrogliaccioImmobili;
    servizi.EseguiStampaSchedeImmobili = EseguiStampaSchedeImmobili;
    servizi.EseguiStampaQuote = EseguiStampaQuote;
    RegistraServiziComandi(servizi);
}
