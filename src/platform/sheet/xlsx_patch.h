#pragma once
// Changes to the worksheets of a written .xlsx file for what the writing
// library cannot express: a formula whose cached value is an error value,
// and a formula with no cached value at either.

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace sheet
{

struct FormulaCellFix {
    std::string ref; // "B3"
    enum Kind { ErrorValue, NoValue } kind;
};

// `fixes` by worksheet number (1-based). The cells were written as
// formulas with a text value: the error's code, or an empty text. False
// when the file cannot be rewritten.
bool patchWorksheets(const QString &xlsx, const std::map<int, std::vector<FormulaCellFix>> &fixes);

// A cell's name in A1 form, from 0-based row and column.
std::string cellName(int row, int column);

} // namespace sheet
