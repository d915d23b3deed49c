/*
 * Computes the value of a spreadsheet formula, or gives nullopt where the result is left to the
 * program that opens the file. FormulaReader parses and computes in one pass: concatenation,
 * expression, term and factor call one another from the loosest to the tightest operator and
 * advance the shared fPos. Cell references go to FormulaEvaluator::valueAt, which evaluates a
 * formula cell with a new reader, so the two classes recurse into each other. fDone keeps computed
 * cells and fOpen those under way. An error value such as #DIV/0! is a result and not the same as
 * nullopt.
 */
#include "platform/sheet/formula.h"

#include "platform/sheet/spreadsheet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheet
{

namespace
{

using Result = std::optional<FormulaValue>;

// Formulas reach other formulas only this deep; a longer chain is left to
// the spreadsheet program.
constexpr size_t kMaxDepth = 200;

FormulaValue number(double v)
{
    return {FormulaValue::Number, v, {}};
}

FormulaValue error(const char *code)
{
    return {FormulaValue::Error, 0, QString::fromLatin1(code)};
}

// Half away from zero, on the value as a spreadsheet shows it (15
// significant digits), so that 2.675 rounds to 2.68 as it does there
// although its binary value lies just below.
double roundHalfAway(double v, int digits)
{
    if (digits > 15)
        return v;
    if (digits < -15)
        return 0;
    const auto shown = [](double d) { return QString::number(d, 'g', 15).toDouble(); };
    if (digits >= 0) {
        const double p = std::pow(10.0, digits);
        // Times 100, 1.005 is 100.49999999999999 in binary; 15 digits make it 100.5, which rounds
        // to 101 and gives 1.01.
        return std::round(shown(shown(v) * p)) / p;
    }
    // Negative digits round left of the point: 1250 with -2 becomes 12.5, then 13, then 1300.
    const double p = std::pow(10.0, -digits);
    return std::round(shown(shown(v) / p)) * p;
}

// A value as an operand of arithmetic. A text that reads as a number is
// one for some spreadsheet programs and an error for others: it is left
// to the program that opens the file.
Result toNumber(const Result &v)
{
    // Numbers, errors and nullopt pass unchanged, so callers still have to tell them apart.
    if (!v || v->kind != FormulaValue::Text)
        return v;
    bool number = false;
    // The text "12" gives nullopt, the text "abc" gives #VALUE!.
    v->text.trimmed().toDouble(&number);
    return number ? std::nullopt : Result(error("#VALUE!"));
}

// A value as an operand of "&"; nullopt for a number with decimals.
Result toText(const Result &v)
{
    if (!v || v->kind != FormulaValue::Number)
        return v;
    // Infinity and NaN are turned away here too, which keeps the cast to qint64 in range.
    if (v->number != std::trunc(v->number) || std::abs(v->number) >= 1e15)
        return std::nullopt;
    return FormulaValue{FormulaValue::Text, 0, QString::number(qint64(v->number))};
}

// A recursive-descent reader of the formulas the exports write.
class FormulaReader
{
public:
    FormulaReader(FormulaEvaluator &cells, const QString &text) : fCells(cells), fText(text) {}

    Result read()
    {
        auto v = concatenation();
        skipBlanks();
        // Text left over means the formula was not understood: "1 2" gives nullopt, not 1.
        return fPos == fText.size() ? v : std::nullopt;
    }

private:
    struct Ref {
        int row, column;
    };

    void skipBlanks()
    {
        while (fPos < fText.size() && fText[fPos].isSpace())
            ++fPos;
    }
    // Blanks are skipped even when c does not follow, so a failed take can still move fPos, but
    // only over blanks.
    bool take(QChar c)
    {
        skipBlanks();
        if (fPos < fText.size() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
    }
    bool atArgumentEnd()
    {
        skipBlanks();
        return fPos >= fText.size() || fText[fPos] == u',' || fText[fPos] == u';' ||
               fText[fPos] == u')';
    }

    // A cell reference; a name followed by "(" or "!" (a function, another
    // sheet) is none.
    std::optional<Ref> reference()
    {
        skipBlanks();
        // Reads ahead with p and sets fPos only on success, so that factor can read the same
        // letters again as a function name.
        qsizetype p = fPos;
        if (p < fText.size() && fText[p] == u'$')
            ++p;
        int column = 0, letters = 0;
        while (p < fText.size() && fText[p].toUpper() >= u'A' && fText[p].toUpper() <= u'Z' &&
               letters < 3) {
            // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, returned as the
            // zero-based column 27.
            column = column * 26 + (fText[p].toUpper().unicode() - u'A' + 1);
            ++p;
            ++letters;
        }
        if (letters == 0)
            return std::nullopt;
        if (p < fText.size() && fText[p] == u'$')
            ++p;
        int row = 0, digits = 0;
        while (p < fText.size() && fText[p].isDigit() && digits < 7) {
            row = row * 10 + fText[p].digitValue();
            ++p;
            ++digits;
        }
        // Rows are written from 1, so row 0 is refused. "LOG10(" looks like column LOG, row 10,
        // until the bracket shows that it is a function.
        if (digits == 0 || row == 0 ||
            (p < fText.size() &&
             (fText[p].isLetterOrNumber() || fText[p] == u'(' || fText[p] == u'!')))
            return std::nullopt;
        fPos = p;
        return Ref{row - 1, column - 1};
    }

    // The numbers of one argument of SUM, MIN, MAX and AVERAGE: a range or
    // a lone reference gives the numbers of its cells (texts and empty
    // cells left out), any other expression its value as a number. The
    // first error value met goes to `firstError`. False when the argument
    // cannot be read or computed.
    bool argument(std::vector<double> &values, Result &firstError)
    {
        // False only for nullopt. An error does not stop the reading, because a later argument may
        // still turn out to be unreadable.
        const auto add = [&](const Result &v) {
            if (!v)
                return false;
            if (v->kind == FormulaValue::Error && !firstError)
                firstError = v;
            else if (v->kind == FormulaValue::Number)
                values.push_back(v->number);
            return true;
        };
        // "A1+B1" also starts with a reference; atArgumentEnd then finds the "+", and reading
        // starts again from here as an expression.
        const qsizetype start = fPos;
        if (auto first = reference()) {
            auto last = first;
            if (take(u':'))
                last = reference();
            if (last && atArgumentEnd()) {
                // The corners may come in either order: B3:A1 covers the same cells as A1:B3.
                // Blank cells are skipped because valueAt would give 0 for them, which would
                // change MIN and the count behind AVERAGE.
                for (int r = std::min(first->row, last->row); r <= std::max(first->row, last->row);
                     ++r)
                    for (int c = std::min(first->column, last->column);
                         c <= std::max(first->column, last->column); ++c)
                        if (!fCells.isBlank(r, c) && !add(fCells.valueAt(r, c)))
                            return false;
                return true;
            }
            fPos = start;
        }
        return add(toNumber(concatenation()));
    }

    // Expects the opening bracket to be taken already. `ok` tells only whether the closing one was
    // found; a single value can still be nullopt.
    std::vector<Result> arguments(bool &ok)
    {
        std::vector<Result> out;
        ok = true;
        if (take(u')'))
            return out;
        do
            out.push_back(concatenation());
        while (take(u',') || take(u';'));
        ok = take(u')');
        return out;
    }

    Result aggregate(const QString &name)
    {
        std::vector<double> values;
        Result firstError;
        if (!take(u')')) {
            do {
                if (!argument(values, firstError))
                    return std::nullopt;
            } while (take(u',') || take(u';'));
            if (!take(u')'))
                return std::nullopt;
        }
        // Checked after the whole list is read, so an argument that cannot be computed outweighs
        // an error value.
        if (firstError)
            return firstError;
        double sum = 0;
        for (double v : values)
            sum += v;
        if (name == QLatin1String("SUM"))
            return number(sum);
        if (name == QLatin1String("AVERAGE"))
            return values.empty() ? error("#DIV/0!") : number(sum / double(values.size()));
        // Without numbers SUM, MIN and MAX give 0, but AVERAGE gives an error. The test also keeps
        // min_element and max_element from being dereferenced on an empty list.
        if (values.empty())
            return number(0);
        return number(name == QLatin1String("MIN")
                          ? *std::min_element(values.begin(), values.end())
                          : *std::max_element(values.begin(), values.end()));
    }

    Result function(const QString &name)
    {
        static const QStringList aggregates = {QStringLiteral("SUM"), QStringLiteral("MIN"),
                                               QStringLiteral("MAX"), QStringLiteral("AVERAGE")};
        // These come first because they accept ranges: arguments() would stop at the ":" of
        // "A1:B2".
        if (aggregates.contains(name))
            return aggregate(name);
        bool ok = false;
        auto args = arguments(ok);
        if (!ok)
            return std::nullopt;
        // The first argument from the left that is an error or nullopt becomes the result, so the
        // calls below see numbers only.
        for (auto &a : args) {
            a = toNumber(a);
            if (!a || a->kind == FormulaValue::Error)
                return a;
        }
        // The digits are cut to a whole number: ROUND(2.675,1.9) rounds to 1 decimal and gives
        // 2.7.
        if (name == QLatin1String("ROUND") && args.size() == 2)
            return number(roundHalfAway(args[0]->number, int(std::trunc(args[1]->number))));
        if (name == QLatin1String("ABS") && args.size() == 1)
            return number(std::abs(args[0]->number));
        // An unknown function or a wrong number of arguments is not an error value but left to the
        // spreadsheet program.
        return std::nullopt;
    }

    // The opening quote is already taken. A doubled quote stands for one: "a""b" reads as a"b.
    // Without a closing quote the result is nullopt.
    Result text()
    {
        QString out;
        while (fPos < fText.size()) {
            const QChar c = fText[fPos++];
            if (c != u'"') {
                out += c;
            } else if (fPos < fText.size() && fText[fPos] == u'"') {
                out += c;
                ++fPos;
            } else {
                return FormulaValue{FormulaValue::Text, 0, out};
            }
        }
        return std::nullopt;
    }

    Result factor()
    {
        // Calls itself for the operand, so signs can be stacked: --2 is 2. Errors and nullopt pass
        // without a change of sign.
        if (take(u'-')) {
            auto v = toNumber(factor());
            return v && v->kind == FormulaValue::Number ? Result(number(-v->number)) : v;
        }
        if (take(u'+'))
            return toNumber(factor());
        if (take(u'(')) {
            auto v = concatenation();
            return take(u')') ? v : std::nullopt;
        }
        if (take(u'"'))
            return text();
        skipBlanks();
        if (fPos < fText.size() && (fText[fPos].isDigit() || fText[fPos] == u'.')) {
            const qsizetype start = fPos;
            while (fPos < fText.size() && (fText[fPos].isDigit() || fText[fPos] == u'.'))
                ++fPos;
            bool ok = false;
            const double v = fText.mid(start, fPos - start).toDouble(&ok);
            return ok ? Result(number(v)) : std::nullopt;
        }
        // Tried before function names, since both start with letters. The blank is noted here
        // because valueAt returns a plain 0 for it.
        if (auto r = reference()) {
            fBlankRead = fBlankRead || fCells.isBlank(r->row, r->column);
            return fCells.valueAt(r->row, r->column);
        }
        QString name;
        while (fPos < fText.size() && fText[fPos].isLetter())
            name += fText[fPos++].toUpper();
        if (!name.isEmpty() && take(u'('))
            return function(name);
        return std::nullopt;
    }

    // Both operands as numbers, errors first from the left.
    template <typename Op> static Result arithmetic(const Result &left, const Result &right, Op op)
    {
        // A nullopt on either side outweighs an error on the other.
        const Result a = toNumber(left), b = toNumber(right);
        if (!a || !b)
            return std::nullopt;
        if (a->kind == FormulaValue::Error)
            return a;
        if (b->kind == FormulaValue::Error)
            return b;
        return op(a->number, b->number);
    }

    Result term()
    {
        auto v = factor();
        // Works from left to right, so 8/4/2 is 1. The right operand is read even when v is an
        // error, which moves fPos on to the end that read() expects.
        while (v) {
            if (take(u'*'))
                v = arithmetic(v, factor(), [](double a, double b) { return number(a * b); });
            else if (take(u'/'))
                v = arithmetic(v, factor(), [](double a, double b) {
                    return b == 0 ? error("#DIV/0!") : number(a / b);
                });
            else
                break;
        }
        return v;
    }

    Result expression()
    {
        auto v = term();
        // term() has already taken the products, so 2+3*4 is 14, and 10-4-3 is 3 because the loop
        // works from the left.
        while (v) {
            if (take(u'+'))
                v = arithmetic(v, term(), [](double a, double b) { return number(a + b); });
            else if (take(u'-'))
                v = arithmetic(v, term(), [](double a, double b) { return number(a - b); });
            else
                break;
        }
        return v;
    }

    // An empty cell joins as an empty text where it adds as 0: a joined
    // operand that read one is left to the spreadsheet program.
    Result concatenation()
    {
        fBlankRead = false;
        auto v = expression();
        while (v && take(u'&')) {
            // Saved before the right operand is read, so that the flag can be judged for both
            // sides. With A1 empty, A1&"x" gives nullopt while A1+1 alone gives 1.
            const bool blankBefore = fBlankRead;
            fBlankRead = false;
            const Result a = toText(v), b = toText(expression());
            if (!a || !b || blankBefore || fBlankRead)
                return std::nullopt;
            if (a->kind == FormulaValue::Error || b->kind == FormulaValue::Error)
                return a->kind == FormulaValue::Error ? a : b;
            // The result is a text even when both sides were numbers: 1&2 is the text "12". A
            // further "&" joins onto it.
            v = FormulaValue{FormulaValue::Text, 0, a->text + b->text};
        }
        return v;
    }

    FormulaEvaluator &fCells;
    // Not copied: the string must outlive the reader, as `body` in evaluate does.
    const QString &fText;
    qsizetype fPos = 0;
    bool fBlankRead = false; // since the operand being read began
};

} // namespace

std::optional<FormulaValue> FormulaEvaluator::evaluate(const QString &formula)
{
    const QString body = formula.startsWith(u'=') ? formula.mid(1) : formula;
    return FormulaReader(*this, body).read();
}

bool FormulaEvaluator::isBlank(int row, int column) const
{
    // A cell the sheet does not hold counts as blank, just like one of kind Empty.
    const Cell *c = fSheet.FindCell(row, column);
    return !c || c->kind == Cell::Empty;
}

std::optional<FormulaValue> FormulaEvaluator::valueAt(int row, int column)
{
    const Cell *c = fSheet.FindCell(row, column);
    if (!c || c->kind == Cell::Empty)
        return number(0);
    if (c->kind == Cell::Number)
        return number(c->number);
    if (c->kind == Cell::Text)
        return FormulaValue{FormulaValue::Text, 0, c->text};
    // Any kind not handled above is taken as a formula, with its source in c->text.
    const std::pair<int, int> at{row, column};
    // The test is whether an entry exists, so a stored nullopt is returned as well and the cell is
    // not tried again.
    if (const auto it = fDone.find(at); it != fDone.end())
        return it->second;
    // A1 holding =A1+1 is still in fOpen when its own formula asks for it, which ends the loop
    // with nullopt. With 200 cells open, a further one is refused, which bounds the recursion.
    if (fOpen.count(at) || fOpen.size() >= kMaxDepth)
        return std::nullopt;
    // The entry must be in place before evaluate and gone after it; left behind, it would count
    // against the depth limit.
    fOpen.insert(at);
    const auto value = evaluate(c->text);
    fOpen.erase(at);
    fDone[at] = value;
    return value;
}

// The evaluator lasts for one call, so cells computed for one formula are computed again for the
// next. Using one FormulaEvaluator for several formulas keeps them.
std::optional<FormulaValue> evaluateFormula(const TSheet &sheet, const QString &formula)
{
    return FormulaEvaluator(sheet).evaluate(formula);
}

} // namespace sheet
