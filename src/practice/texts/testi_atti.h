#pragma once
// Contract sentences of the deeds of provenance, the advance payments and
// the mortgage formalities still in force, and the price balance. The RTF
// variants return ready RTF that the caller inserts as it is.

#include "practice/document/pratica.h"

#include <QString>

// Every ATTI row, in order; ATTI is left past its last row.
QString DescrizioneProvenienza(TPratica &pratica, bool RichText);
// The advance payments of document n (1 proposal, 2 preliminary contract),
// summed on their exact decimal values; the range TIPO = n stays set.
double TotaleAcconti(TPratica &pratica, int n);
// PREZZOn - (CAPARRAIMPORTOn + TotaleAcconti(n)), exact to the cent: a price
// paid in full gives 0.
double SaldoPrezzo(TPratica &pratica, int n);
// Appends a line break and then one line per payment of document n.
void DescrizioneAcconti(TPratica &pratica, int n, bool RichText, QString &cTesto);
// ". " when no mortgage inspection is marked as still in force, else the
// heading and one line per such formality. IPOCATASTALE keeps the range on
// the inspections, without filter.
QString DescrizioneFormalita(TPratica &pratica, bool RichText);
