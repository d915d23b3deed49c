#include "platform/sheet/spreadsheet.h"

namespace sheet
{

Cell &TSheet::CreateCell(int row, int column)
{
    auto [it, added] = fCells.try_emplace({row, column});
    if (added)
        it->second.style = DefaultStyle;
    return it->second;
}

const Cell *TSheet::FindCell(int row, int column) const
{
    const auto it = fCells.find({row, column});
    return it == fCells.end() ? nullptr : &it->second;
}

void TSheet::SetText(int row, int column, const QString &text)
{
    Cell &c = CreateCell(row, column);
    c.kind = Cell::Text;
    c.text = text;
}

void TSheet::SetNumber(int row, int column, double value)
{
    Cell &c = CreateCell(row, column);
    c.kind = Cell::Number;
    c.number = value;
}

void TSheet::SetFormula(int row, int column, const QString &formula)
{
    Cell &c = CreateCell(row, column);
    c.kind = Cell::Formula;
    c.text = formula.startsWith(u'=') ? formula.mid(1) : formula;
}

namespace
{

// A formula typed as the Italian spreadsheet control read it, where ";"
// separates the arguments and "," is the decimal mark, in the form the
// file stores (English separators). Quoted texts stay as they are.
QString fromItalianFormula(const QString &formula)
{
    QString out = formula;
    bool quoted = false;
    for (QChar &c : out) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u',')
            c = u'.';
        else if (!quoted && c == u';')
            c = u',';
    }
    return out;
}

} // namespace

void TSheet::SetValueText(int row, int column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u'=') && t.size() > 1) {
        SetFormula(row, column, fromItalianFormula(t));
        return;
    }
    QString plain = t;
    plain.remove(u'.');
    plain.replace(u',', u'.');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (ok && !t.isEmpty())
        SetNumber(row, column, v);
    else
        SetText(row, column, text);
}

void TSheet::AddMergedCells(const CellRange &range)
{
    fMerges.push_back(range);
}

void TSheet::SetColumnWidthPixels(int column, int pixels)
{
    // Excel shows a width of w characters of the default font (7 pixels a
    // digit) in w * 7 + 5 pixels; below one character it scales linearly.
    fWidths[column] = pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

TSpreadSheet::TSpreadSheet()
{
    fSheets.emplace_back();
}

TSheet &TSpreadSheet::Sheet(int index)
{
    while (int(fSheets.size()) <= index)
        fSheets.emplace_back();
    return fSheets[size_t(index)];
}

CellStyle withFormatCode(CellStyle style, int code)
{
    style.numberFormat.clear();
    style.builtinFormat = 0;
    switch (code) {
    case 100:
        style.builtinFormat = 1;
        break;
    case 101:
        style.numberFormat = QStringLiteral("#,#0.0");
        break;
    case 102:
        style.builtinFormat = 4;
        break;
    case 103:
        style.numberFormat = QStringLiteral("#,###0.000");
        break;
    case 104:
        style.numberFormat = QStringLiteral("#,####0.0000");
        break;
    default:
        style.builtinFormat = code;
        break;
    }
    return style;
}

} // namespace sheet
