#pragma once
// The chapters on the legal situation of the properties: the provenance
// deeds, the constraints, the easements to be created and existing, the
// certifications, and one chapter for each other document of the practice.

#include "compose/modello_relazione.h"

void CapitoloAttiProvenienza(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloVincoli(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloServitu(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloCertificazioni(ModelloRelazione &m, ContestoRelazione &c);
void CapitoliAltro(ModelloRelazione &m, ContestoRelazione &c);
