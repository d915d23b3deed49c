#pragma once
// The description of one property that the property sheets and the lot
// reports print: the location line, the free description and the cadastral
// sentence with share, right and values.

#include "contracts/report_pratica_resa.h"

#include <QString>

class TDataSet;

// "3. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2" of the current
// property: the number and marker (". " on the property sheets, ") " in the
// lot reports) come first; street and flat parts only for buildings.
QString RigaUbicazioneImmobile(const TDataSet &immobili, int nNumero, const QString &cMarcatore);

// "Catasto Fabbricati, foglio ..., per una quota pari a 1/2 della piena
// proprietà, ..." of the current property.
QString FraseCatastaleImmobile(const TDataSet &immobili);

// The three blocks through the rendering: the lot reports leave room before
// the location line.
void ParagrafoImmobile(ScritturaReport &scrittura, const TDataSet &immobili, int nNumero,
                       const QString &cMarcatore, bool lLotto);
