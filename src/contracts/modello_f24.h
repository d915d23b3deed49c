#pragma once
// Modello F24, the unified payment of the preliminary contract's
// registration taxes in its Erario section: the values of its positions,
// printable (a box a position) or editable (a field a position), built from
// the practice, and the form filled on its three copies.

#include "contracts/valori_modulo.h"

#include <QStringList>

class TDataSet;
class TPratica;

// The payer block of the party under the cursor: 35 printable or 11
// editable positions. A company gives its fiscal code, else its VAT number.
void ScriviSoggettoF24(ValoriModulo &Valori, TDataSet &Soggetto, bool lEditabile);

// The values of the form's positions in their order (434 printable, 231
// editable); the form reads document 2 whatever it is given. lBollo adds the
// stamp duty and its late-payment amounts.
QStringList ValoriModelloF24(TPratica &Pratica, int nDocumento, bool lEditabile, bool lBollo);

// Fills the form and opens it: the printable one in the practice's working
// folder, the editable one, whose fields compute its totals, in the
// temporary folder's "MODULI EDITABILI".
void StampaModelloF24(TPratica &Pratica, int nDocumento, bool lEditabile, bool lBollo);
