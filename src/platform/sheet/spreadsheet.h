#pragma once
// A spreadsheet built cell by cell in memory and saved as an .xlsx file:
// sheets, cells holding a text, a number or a formula, cell styles, merged
// areas and column widths.

#include <QRgb>
#include <QString>

#include "platform/sheet/formula.h"

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sheet
{

enum class HAlign { General, Left, Center, Right, Fill, Justify };
enum class VAlign { Top, Center, Bottom };

// Border styles use Excel's numbering: 0 none, 1 thin, 2 medium, 3 dashed,
// 4 dotted, 5 thick, 6 double, 7 hair.
struct CellStyle {
    QString fontName = QStringLiteral("Calibri");
    double fontSize = 11;
    QRgb fontColour = 0; // 0xRRGGBB
    bool bold = false, italic = false, underline = false, strikeOut = false;
    std::optional<QRgb> background;
    int borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    int builtinFormat = 0; // Excel's built-in number format, 0 general
    QString numberFormat;  // a format of our own; wins over builtinFormat

    bool operator==(const CellStyle &) const = default;
};

struct Cell {
    enum Kind { Empty, Text, Number, Formula } kind = Empty;
    QString text;      // Text; for Formula the formula without "="
    double number = 0; // Number
    CellStyle style;
};

struct CellRange {
    int firstRow, firstColumn, lastRow, lastColumn; // 0-based, inclusive
};

class ESheetError : public std::runtime_error
{
public:
    explicit ESheetError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TSheet
{
public:
    QString Caption;
    // The style new cells start from.
    CellStyle DefaultStyle;

    // Rows and columns from 0. The cell is created with DefaultStyle.
    Cell &CreateCell(int row, int column);
    const Cell *FindCell(int row, int column) const;

    void SetText(int row, int column, const QString &text);
    void SetNumber(int row, int column, double value);
    // Stores the formula (with or without "="). Its value is computed when
    // the file is saved, from every cell written by then.
    void SetFormula(int row, int column, const QString &formula);
    // As the spreadsheet control read a typed text: "=..." is a formula in
    // Italian form (";" between arguments, "," as the decimal mark), a
    // number in Italian form (1.234,56) a number, anything else a text.
    void SetValueText(int row, int column, const QString &text);

    void AddMergedCells(const CellRange &range);
    const std::vector<CellRange> &MergedCells() const { return fMerges; }

    // Column width in the units of the Windows control (pixels), kept in
    // Excel's units (characters of the default font).
    void SetColumnWidthPixels(int column, int pixels);
    void SetColumnWidth(int column, double characters) { fWidths[column] = characters; }
    const std::map<int, double> &ColumnWidths() const { return fWidths; }
    // Row height in points; a row without one takes the default height.
    void SetRowHeight(int row, double points) { fHeights[row] = points; }
    const std::map<int, double> &RowHeights() const { return fHeights; }

    const std::map<std::pair<int, int>, Cell> &Cells() const { return fCells; }

private:
    std::map<std::pair<int, int>, Cell> fCells;
    std::vector<CellRange> fMerges;
    std::map<int, double> fWidths;
    std::map<int, double> fHeights;
};

class TSpreadSheet
{
public:
    TSpreadSheet();
    // The sheet at `index`, created (with the ones before it) when missing.
    // The reference stays valid when further sheets are created.
    TSheet &Sheet(int index);
    int SheetCount() const { return int(fSheets.size()); }

    // Writes the .xlsx file; it is replaced only once the new one is
    // complete. Each formula carries its value (a number, a text or an
    // error value) where it can be computed here; where it cannot, it
    // carries none, and the file asks to be recalculated when opened.
    // Raises ESheetError when it cannot be written.
    void SaveToFile(const QString &path) const;

private:
    std::deque<TSheet> fSheets; // a deque: growing it moves no sheet
};

// Excel's built-in number format of the codes of the program's exports:
// 100 "0", 102 "#,##0.00"; 101, 103 and 104 are formats of their own.
CellStyle withFormatCode(CellStyle style, int code);

// Amounts in euro stay numbers a spreadsheet can sum, shown as "€ 1.234,50"
// where the separators are Italian.
inline const QString kEuroFormat = QStringLiteral("\"€ \"#,##0.00");

} // namespace sheet
