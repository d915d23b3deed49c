#pragma once
// The report's closing chapters: the parties' statement, the list of
// attachments with the photo documents, and the conformity attestation
// composed from the practice's own copy.

#include "compose/modello_relazione.h"

void CapitoloDichiarazioneParti(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloElencoAllegati(ModelloRelazione &m, ContestoRelazione &c);
void CapitoloAttestazione(ModelloRelazione &m, ContestoRelazione &c);

// Registers the three in their places.
void RegistraCapitoliConclusivi();
