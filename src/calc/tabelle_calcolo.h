#pragma once
// The datasets of the tax engine, built in memory and never saved: the deals
// of the practice (properties with the same shares text form one deal), the
// work rows of the current deal, one per transferee and property, their
// summary by typology, and the share rows of one property.

class TClientDataSet;
class TDataSet;
class TPratica;

// Opens on `cursore` a cursor of the practice's properties of its own, in
// the same order, after posting what is being typed as a move would: a walk
// on it leaves the page's property and its row handlers where they are.
void CursoreImmobili(TPratica &pratica, TClientDataSet &cursore);

// Rebuilds NEGOZI from the properties, in the order of IMMOBILI's index,
// then makes the first deal current with the after-scroll handler attached
// (so the computation follows when the tax page shows). False when a
// property has no typology: it belongs to no deal.
bool CreaNegozi(TPratica &pratica);

// Empties QUOTE and RIEPILOGO, creating them the first time, and creates the
// share rows afresh.
void CreaTabelleCalcolo(TPratica &pratica, TClientDataSet &quoteImmobile);

// The share rows of the current property of `immobili`: one per transferee
// named by its shares text (the first line when a transferee is named
// twice), or equal parts among all transferees when the text is empty.
// Leaves SOGGETTI ranged to the transferees.
void EspandiQuote(TPratica &pratica, const TDataSet &immobili, TClientDataSet &quoteImmobile);
