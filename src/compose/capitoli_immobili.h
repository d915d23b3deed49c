#pragma once
// The property chapter of the technical report: "DATI IMMOBILI", property by
// property with its valuation, for a division project; "DATI IMMOBILE",
// the property of the deed with its cadastral lines, for the other kinds.

#include "compose/modello_relazione.h"

void CapitoloImmobili(ModelloRelazione &m, ContestoRelazione &c);
