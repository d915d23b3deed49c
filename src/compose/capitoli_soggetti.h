#pragma once
// The first chapters of the technical report: the parties of each side with
// their attachments, and the inspections carried out.

#include "compose/modello_relazione.h"

// "1. DATI ANAGRAFICI" for a division project, else the transferors'
// chapter "1. DATI ANAGRAFICI DANTI CAUSA" and the transferees' "2. DATI
// ANAGRAFICI AVENTI CAUSA".
void CapitoliSoggetti(ModelloRelazione &m, ContestoRelazione &c);
// "ACCERTAMENTI SVOLTI", when there are inspections or their note.
void CapitoloSopralluoghi(ModelloRelazione &m, ContestoRelazione &c);

// The title of an attachment file: its name from the 10th character (past
// prefix, three-digit id and "-") without the 4 characters of the extension.
QString TitoloFileAllegato(const QString &cPercorso);
