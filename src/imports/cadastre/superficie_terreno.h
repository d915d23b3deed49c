#pragma once
// A land parcel's surface as the practice keeps it: square metres, the unit
// its property page names.

#include <QString>

// "1234.05.06" (hectares, ares, centiares) gives "12340506"; any other text
// is given back as it is, with *lConvertita cleared.
QString SuperficieInMetriQuadri(const QString &cEttariAreCentiare, bool *lConvertita = nullptr);
