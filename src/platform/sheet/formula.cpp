#include "platform/sheet/spreadsheet.h"

#include <algorithm>
#include <cmath>

namespace sheet
{

namespace
{

struct Ref {
    int row, column;
};

// A recursive-descent reader of the formulas the exports write. Cell
// values are read as they are stored: a formula cell gives the value it
// was given when it was set.
class FormulaReader
{
public:
    FormulaReader(const TSheet &sheet, const QString &text) : fSheet(sheet), fText(text) {}

    std::optional<double> read()
    {
        auto v = expression();
        skipBlanks();
        if (!v || fPos != fText.size())
            return std::nullopt;
        return v;
    }

private:
    void skipBlanks()
    {
        while (fPos < fText.size() && fText[fPos].isSpace())
            ++fPos;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (fPos < fText.size() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
    }

    double valueAt(const Ref &r) const
    {
        const Cell *c = fSheet.FindCell(r.row, r.column);
        return c && (c->kind == Cell::Number || c->kind == Cell::Formula) ? c->number : 0;
    }

    std::optional<Ref> reference()
    {
        skipBlanks();
        qsizetype p = fPos;
        if (p < fText.size() && fText[p] == u'$')
            ++p;
        int column = 0, letters = 0;
        while (p < fText.size() && fText[p].isLetter() && fText[p].toUpper() >= u'A' &&
               fText[p].toUpper() <= u'Z' && letters < 3) {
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
        if (digits == 0 || row == 0)
            return std::nullopt;
        fPos = p;
        return Ref{row - 1, column - 1};
    }

    // The values of one argument of a function: a range or an expression.
    bool argument(std::vector<double> &values)
    {
        const qsizetype start = fPos;
        if (auto first = reference()) {
            if (take(u':')) {
                auto last = reference();
                if (!last)
                    return false;
                for (int r = std::min(first->row, last->row); r <= std::max(first->row, last->row);
                     ++r)
                    for (int c = std::min(first->column, last->column);
                         c <= std::max(first->column, last->column); ++c)
                        values.push_back(valueAt({r, c}));
                return true;
            }
            fPos = start;
        }
        auto v = expression();
        if (!v)
            return false;
        values.push_back(*v);
        return true;
    }

    std::optional<double> function(const QString &name)
    {
        std::vector<double> values;
        if (!take(u')')) {
            do {
                if (!argument(values))
                    return std::nullopt;
            } while (take(u';') || take(u','));
            if (!take(u')'))
                return std::nullopt;
        }
        double sum = 0;
        for (double v : values)
            sum += v;
        if (name == QLatin1String("SUM"))
            return sum;
        if (values.empty())
            return name == QLatin1String("AVERAGE") ? std::nullopt : std::optional<double>(0);
        if (name == QLatin1String("MIN"))
            return *std::min_element(values.begin(), values.end());
        if (name == QLatin1String("MAX"))
            return *std::max_element(values.begin(), values.end());
        if (name == QLatin1String("AVERAGE"))
            return sum / double(values.size());
        return std::nullopt;
    }

    std::optional<double> factor()
    {
        if (take(u'-')) {
            auto v = factor();
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        if (take(u'+'))
            return factor();
        if (take(u'(')) {
            auto v = expression();
            return v && take(u')') ? v : std::nullopt;
        }
        skipBlanks();
        if (fPos < fText.size() && (fText[fPos].isDigit() || fText[fPos] == u'.')) {
            const qsizetype start = fPos;
            while (fPos < fText.size() && (fText[fPos].isDigit() || fText[fPos] == u'.'))
                ++fPos;
            bool ok = false;
            const double v = fText.mid(start, fPos - start).toDouble(&ok);
            return ok ? std::optional<double>(v) : std::nullopt;
        }
        const qsizetype start = fPos;
        QString name;
        while (fPos < fText.size() && fText[fPos].isLetter())
            name += fText[fPos++].toUpper();
        if (!name.isEmpty() && take(u'('))
            return function(name);
        fPos = start;
        if (auto r = reference())
            return valueAt(*r);
        return std::nullopt;
    }

    std::optional<double> term()
    {
        auto v = factor();
        while (v) {
            if (take(u'*')) {
                auto r = factor();
                v = r ? std::optional<double>(*v * *r) : std::nullopt;
            } else if (take(u'/')) {
                auto r = factor();
                v = r && *r != 0 ? std::optional<double>(*v / *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> expression()
    {
        auto v = term();
        while (v) {
            if (take(u'+')) {
                auto r = term();
                v = r ? std::optional<double>(*v + *r) : std::nullopt;
            } else if (take(u'-')) {
                auto r = term();
                v = r ? std::optional<double>(*v - *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }

    const TSheet &fSheet;
    const QString &fText;
    qsizetype fPos = 0;
};

} // namespace

std::optional<double> evaluateFormula(const TSheet &sheet, const QString &formula)
{
    const QString body = formula.startsWith(u'=') ? formula.mid(1) : formula;
    return FormulaReader(sheet, body).read();
}

} // namespace sheet
