#pragma once
// The lots tree as a spreadsheet ("Vista riepilogativa lotti"): one row a
// node, depth first, parties and lots over two columns with an empty row
// before each, the values of lots and parties as sums of the rows below
// them, a party's balance as its value less its share.

#include <QString>

class TDataSet;
class TPratica;

namespace sheet
{
class TSheet;
}

// Fills the sheet from LOTTI; the dataset's cursor does not move.
// RiferimentoCella is the A1 reference of a 0-based row and column.
void EsportaRiepilogoLotti(TDataSet &lotti, sheet::TSheet &foglio);
QString RiferimentoCella(int nRiga, int nColonna);

// Writes "Vista riepilogativa lotti.XLSX" into the temporary folder, in
// place of an earlier one, and opens it. Returns the file, empty when it
// could not be written (the reason has been shown).
QString EseguiEsportaLottiExcel(TPratica &pratica);
