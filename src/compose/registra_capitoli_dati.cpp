/*
 * Pairs each data chapter's position constant with the function that produces it and hands the
 * pair to the report's registration. The functions are only passed on here, none is run.
 */
#include "compose/registra_capitoli_dati.h"

#include "compose/capitoli_catasto.h"
#include "compose/capitoli_immobili.h"
#include "compose/capitoli_provenienza.h"
#include "compose/capitoli_quote_lotti.h"
#include "compose/capitoli_soggetti.h"

// A further data chapter needs its constant in posizione_capitolo and a line here.
void RegistraCapitoliDati()
{
    namespace p = posizione_capitolo;
    RegistraCapitoloRelazione(p::kSoggetti, CapitoliSoggetti);
    RegistraCapitoloRelazione(p::kSopralluoghi, CapitoloSopralluoghi);
    RegistraCapitoloRelazione(p::kImmobili, CapitoloImmobili);
    RegistraCapitoloRelazione(p::kIpoCatastali, CapitoliIpoCatastali);
    RegistraCapitoloRelazione(p::kUrbanistica, CapitoloUrbanistica);
    RegistraCapitoloRelazione(p::kAttiProvenienza, CapitoloAttiProvenienza);
    RegistraCapitoloRelazione(p::kVincoli, CapitoloVincoli);
    RegistraCapitoloRelazione(p::kServitu, CapitoloServitu);
    RegistraCapitoloRelazione(p::kCertificazioni, CapitoloCertificazioni);
    RegistraCapitoloRelazione(p::kAltro, CapitoliAltro);
    RegistraCapitoloRelazione(p::kQuoteLotti, CapitoliQuoteLotti);
}
