#pragma once
// The cadastral and mortgage documents of the practice (floor plans,
// cadastral surveys, mortgage searches, map extracts: one chapter each when
// it has rows or a note) and its zoning situation with the building
// permits and the zoning conformity attestation.

#include "compose/modello_relazione.h"

void CapitoliIpoCatastali(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloUrbanistica(ModelloRelazione &m, ContestoRelazione &c);
