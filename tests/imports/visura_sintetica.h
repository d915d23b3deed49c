#pragma once
// Cadastral surveys written as PDF for the tests: each run drawn where the
// survey's print layout puts its column, so the reader meets them as in a
// survey of the tax agency.

#include "imports/surveys/righe_visura.h"

#include <QString>

#include <string>
#include <vector>

struct RunVisura {
    double x;
    std::string testo; // bytes in the run's font encoding
    // "/F1" WinAnsi Helvetica, "/F3" MacRoman Type 1, "/F4" a font's own
    // built-in encoding.
    std::string font = "/F1";
    // An opening offset of TJ (thousandths of the size, negative moves
    // right); x is where the text lands.
    double offsetTJ = 0;
};

// One page per list, landscape A4, 8-point text, one run per line.
void ScriviVisuraPDF(const QString &path, const std::vector<std::vector<RunVisura>> &pagine);

// An owner as the survey prints one: a run with the surname in capitals,
// the given names, "nato a" or "nata a", the place and "il" with the date,
// then a run with the fiscal code (none when `codice` is empty).
struct IntestatoVisura {
    std::string riga;
    std::string codice;
};

// The owners' runs, in the column where the survey lists them.
std::vector<RunVisura> RunIntestati(const std::vector<IntestatoVisura> &intestati);

// The fields of a survey row that the readers fill, as one line separated
// by "|", incomes with two decimals ("-" when none).
std::string RiassuntoRigaVisura(const RigaVisura &r);
