#pragma once
// A survey's rows as a workbook: "Catasto Fabbricati" and "Catasto Terreni",
// grouped by municipality, in the temporary folder as "Visure.XLSX"
// (replacing the last one), opened when written.

#include "common/file_output.h"

#include <QString>

class TArcaTable;

// The rows of the work table (indexed "CatastoIndex"); the file written, or
// empty when it could not be (the reason shown). `rimuovi` deletes the
// workbook of the last time.
QString EsportaVisureXLS(TArcaTable &visure, const RimuoviFile &rimuovi = rimuoviOgniVariante);
