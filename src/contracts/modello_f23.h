#pragma once
// Modello F23, the payment of the preliminary contract's registration taxes:
// the values of its positions, built from the practice, and the form filled
// on its three copies.

#include "contracts/valori_modulo.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TPratica;

// "104T" when some property is a building, else "105T" when some is land,
// else the empty text.
QString CodiceTributoF23(TPratica &Pratica);
// The description printed beside a tax code; empty for a code not known.
QString DescrizioneTributoF23(const QString &cCodice);

// The payer block of the party under the cursor: 30 positions.
void ScriviSoggettoF23(ValoriModulo &Valori, TDataSet &Soggetto);

// The values of the form's 225 positions in their order, for document
// nDocumento; lBollo adds the stamp duty and its late-payment amounts.
QStringList ValoriModelloF23(TPratica &Pratica, int nDocumento, bool lBollo);

// Fills the form and opens it: the printable one in the practice's working
// folder, the editable one in the temporary folder's "MODULI EDITABILI".
void StampaModelloF23(TPratica &Pratica, int nDocumento, bool lEditabile, bool lBollo);
