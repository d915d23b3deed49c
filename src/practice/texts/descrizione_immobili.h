#pragma once
// The sentences that describe the practice's real-estate unit and the
// cadastral identification of one property.

#include "practice/document/pratica.h"

#include <QString>

// "Unità immobiliare sita nel Comune di ..." with the address of DATI, then
// ", $IMMOBILE-COMPOSIZIONE$" when ConComposizione is set, and each property
// as a unit of its own, "censita al foglio ...", the properties typed as a
// pertinence of a dwelling after the units as "con la pertinenza censita
// al ...". Without the composition each unit carries its own DESCRIZIONE.
// IMMOBILI is left past its last record.
QString DescrizioneImmobile(TPratica &pratica, bool Maiuscola, bool ConComposizione = true);
// The example a new practice's composition variable carries: a hint to
// the user, never a unit's description.
QString EsempioComposizioneImmobile();
// The cadastral data of the property with IDUNICO nId (0: the current one),
// on which the dataset is left; empty when there is no such property.
QString DescrizioneCatastale(TDataSet &immobili, int nId, bool SenzaUbicazione, bool ConReddito);
