#pragma once
// The sentences that describe the practice's real-estate unit and the
// cadastral identification of one property.

#include "practice/pratica.h"

#include <QString>

// "Unità immobiliare sita nel Comune di ..." with the address of DATI, the
// composition placeholder and the cadastral data of every property. With
// several properties IMMOBILI is left past its last record.
QString DescrizioneImmobile(TPratica &pratica, bool Maiuscola);
// The cadastral data of the property with IDUNICO nId (0: the current one),
// on which the dataset is left; empty when there is no such property.
QString DescrizioneCatastale(TDataSet &immobili, int nId, bool SenzaUbicazione, bool ConReddito);
