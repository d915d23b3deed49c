#pragma once
// The calculation report of a sale or donation practice: for every deal its
// transferors, transferees and properties, optionally the work rows with
// their rates and amounts, and the summary of the taxes.

class TPratica;

// Runs the full computation for each deal in turn and prints it; writes
// CALCOLO IMPOSTE.PDF in the temporary folder and opens it. The deals are
// left on their last record, with that deal's work rows and summary, the
// properties without filter and the parties without range.
void EseguiStampaCalcoli(TPratica &pratica, bool lDettaglioCalcoli);
