#pragma once
// The PDF form filler: places the values of a positions table on a form
// template, as text drawn in boxes or as form fields, and saves the result
// in the folder TEMPPDF of the temporary folder.

#include "platform/data/dataset.h"

#include <QString>

// Positions: the open positions table with STRINGA filled. cNome names the
// output (cNome + "_" + nNumero + ".PDF") and selects the F24's field roles
// ("MODELLOF24") and the F23's copy rule ("MODELLOF23"). Every one of the
// nPagine pages receives every record. With lApri the saved file is opened.
// A template, a column or a folder that is missing, or a file that cannot
// be saved, is shown to the user with the file's name; then no file is
// produced or opened and the result is false.
bool CompilaModuloPDF(TDataSet &Posizioni, const QString &cFileModello, const QString &cNome,
                      int nNumero, bool lEditabile, int nPagine, bool lApri);

// The folder of the filled forms, TempPath\TEMPPDF.
QString CartellaModuliPDF();

// The producer written into the forms' document information: the maker's
// name with its web address in parentheses, the name alone without one.
QString ProduttoreModuliPDF();
