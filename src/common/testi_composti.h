#pragma once
// Small texts composed from the practice's fields: place names, optional
// replacements and the joined parcels of a property.

#include <QString>

// The place name without a final "." and without everything from the first
// "(": "La Spezia (SP)." gives "La Spezia".
QString PulisciNomeLuogo(const QString &cTesto);

// Every cSegnaposto replaced by cPrefisso + cValore when the value is not
// empty; otherwise the text unchanged.
QString SostituisciSeValorizzato(const QString &cTesto, const QString &cSegnaposto,
                                 const QString &cValore, const QString &cPrefisso);

// The sentence naming the joined parcels of a property from IMMOBILI.GRAFFATI
// (one line per parcel: foglio, particella and sub separated by tabs):
// "graffata alle particelle foglio 12/345 sub. 6 e foglio 12/346".
QString DescrizioneGraffati(const QString &cGraffati);
