#pragma once
// The values of the formulas a spreadsheet holds, computed as the
// spreadsheet programs compute them, so that the file can carry them.

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace sheet
{

class TSheet;

// What a formula gives: a number, a text, or an error value ("#DIV/0!",
// "#VALUE!") whose code is the text.
struct FormulaValue {
    enum Kind { Number, Text, Error } kind = Number;
    double number = 0;
    QString text;

    bool operator==(const FormulaValue &) const = default;
};

// Computes the formulas of one sheet over all of its cells, formulas that
// refer to other formulas included. Formulas read: numbers, texts in
// double quotes, references (A1, $B$2) and ranges, + - * / and & with
// parentheses, and SUM, MIN, MAX, AVERAGE, ROUND and ABS, arguments
// separated by "," or ";". nullopt stands for what it cannot compute: any
// other function or syntax, a reference to another sheet, a circular
// reference, or a number joined to a text (its digits depend on the
// reader's language) other than a whole one.
class FormulaEvaluator
{
public:
    explicit FormulaEvaluator(const TSheet &sheet) : fSheet(sheet) {}

    std::optional<FormulaValue> evaluate(const QString &formula);
    // An empty cell reads as the number 0.
    std::optional<FormulaValue> valueAt(int row, int column);
    bool isBlank(int row, int column) const;

private:
    const TSheet &fSheet;
    std::map<std::pair<int, int>, std::optional<FormulaValue>> fDone;
    std::set<std::pair<int, int>> fOpen; // formulas being computed
};

// The value of one formula (with or without "=") over the sheet.
std::optional<FormulaValue> evaluateFormula(const TSheet &sheet, const QString &formula);

} // namespace sheet
