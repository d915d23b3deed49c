#pragma once
// The commands on the properties as a whole: the valuation detail of the
// current property for bare ownership and usufruct, or from its surface,
// and the sort of the properties by their cadastral identification.

#include <QString>

class TDataSet;
class TPratica;

void ActionAppendiDettaglioNPUSUExecute(TPratica &pratica);
void ActionAppendiDettaglioSUPExecute(TPratica &pratica);
void ActionORDINAIMMOBILIExecute(TPratica &pratica);

// The sort key of the current property: its key fields padded to their
// widths (names left-aligned, numbers right-aligned), then its IDUNICO in 10
// characters; a division project leads with COMUNE.
QString ChiaveOrdinamentoImmobile(const TDataSet &immobili, bool lDivisione);
