#pragma once
// The positions table of a PDF form: loading it, and writing the values of
// its positions in the table's own order, one record per position, as every
// form routine does before calling CompilaModuloPDF.

#include "platform/data/client_dataset.h"

#include <QString>

// Loads and opens the positions table; when the file is missing or cannot
// be read, shows why, naming the file, and returns false.
bool CaricaPosizioni(TClientDataSet &Posizioni, const QString &cFile);

// Empties STRINGA in every record and returns to the first record.
void SvuotaStringhe(TDataSet &Posizioni);

// Stores the value in capitals in STRINGA of the current record and moves
// to the next record.
void ImpostaStringa(TDataSet &Posizioni, const QString &cValore);

// Character i of the text into the i-th of n positions; the positions past
// the text's end receive the empty text, characters past the n-th are lost.
void ImpostaCaratteri(TDataSet &Posizioni, const QString &cTesto, int n);

// n positions left blank.
void ImpostaVuoti(TDataSet &Posizioni, int n);
