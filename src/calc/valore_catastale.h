#pragma once
// Cadastral values: the fiscal value of a share of a property from its
// cadastral income, split between usufruct and bare ownership by the
// usufructuary's age; the field macro that keeps a property's value up to
// date and the command that copies cadastral values into estimated values.

#include <QString>

class TDataSet;
class TPratica;

// income x multiplier of the category x revaluation x numerator /
// denominator, split by the age for "NUDA PROPRIETA'" and "USUFRUTTO", then
// rounded up to the cent (and up to the whole euro when the program rounds
// property values). 0 for a category missing from the multipliers, a
// multiplier not above 0 or a denominator not above 0.
double ValoreCatastaleQuota(const QString &cCategoria, double nDivendo, double nRendita,
                            double nDivore, const QString &cDiritto, int nEta, bool lPrimaCasa);

// The part of the value that the right is worth at the age: the bare
// ownership the rest after the usufruct, any other right the usufruct's
// share; the value unchanged when no coefficient covers the age. Rounded up
// to the cent, never to the euro.
double ValoreDiritto(const QString &cDiritto, int nEta, double nValore);

// A positive value rounded up to the cent; a value that is already a whole
// number of cents, within a millionth of a cent, stays as it is.
double ArrotondaCentesimoSuperiore(double nValore);

// The field macro CALCOLAVALOREIMMOBILE. cCampi names, separated by ";", the
// fields of cadastre, category, income, right, numerator, denominator, age,
// relief, target value and switch: when the switch is true the target
// receives the value of the current record (left in edit for the page to
// post).
void CalcolaValoreImmobile(const QString &cCampi, TDataSet &dataSet);

// "Assegnazione valore catastale a valore stimato": asks whether every
// property, only those without an estimated value, or none takes its
// cadastral value as estimated value; properties valued by their valuation
// details keep theirs.
void MenuItemASSEGNAVALCATClick(TPratica &pratica);
