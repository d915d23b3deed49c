#pragma once
// The rules both readers of the succession program's files apply to what
// they read: the sex of a party, the typology and relief of a property and
// its computed cadastral value. Each works on the current row of the
// wizard's datasets.

#include <QString>

class TDataSet;

// "MASCHILE" for "1", "FEMMINILE" for "2", else empty.
QString SessoDaCodice(const QString &cCodice);

// "TERRENO AGRICOLO" for agricultural land, else "TERRENO EDIFICABILE".
void TipologiaTerreno(TDataSet &immobili, bool lAgricolo);

// A first home, else its appurtenance, is a dwelling with the first-home
// relief; any other building takes its typology from its category, and a
// listed one the cultural-property relief.
void TipologiaFabbricato(TDataSet &immobili, bool lPrimaCasa, bool lPertinenza, bool lCulturale);

// The cadastral value of the row's share at age 0: land as "TERRENI", a
// building by its category, first home when its relief says so.
void ValoreCatastaleCalcolato(TDataSet &immobili);
