/*
 * Writes the sheets of a spreadsheet to a part file with libxlsxwriter and puts it in the place of
 * the target only at the end. All sheets share one cache of formats, while each has its own
 * formula evaluator and its own list of fixes. A formula whose value is an error or unknown is
 * first written with a text value and noted in that list. The notes are applied after the workbook
 * is closed, because only then does the .xlsx archive exist to be changed.
 */
#include "platform/sheet/spreadsheet.h"

#include "platform/sheet/xlsx_patch.h"
#include "platform/system/atomic_file.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace sheet
{

namespace
{

// LXW_ALIGN_NONE is 0, which Formats::get tests in order to leave the horizontal alignment unset.
uint8_t alignOf(HAlign a)
{
    switch (a) {
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

uint8_t verticalOf(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom:
        break;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// One workbook format per distinct cell style.
class Formats
{
public:
    explicit Formats(lxw_workbook *workbook) : fWorkbook(workbook) {}

    // Searches the styles made so far one by one, comparing every field, so equal styles share a
    // format. The workbook owns the formats and frees them when it is closed, so the pointers must
    // not be used after that.
    lxw_format *get(const CellStyle &style)
    {
        for (const auto &[s, f] : fMade)
            if (s == style)
                return f;
        lxw_format *f = workbook_add_format(fWorkbook);
        const QByteArray font = style.fontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, style.fontSize);
        // 0 is black, which is the default font colour too, so nothing needs to be set. The mask
        // drops an alpha byte: 0xFF112233 becomes 0x112233.
        if (style.fontColour)
            format_set_font_color(f, style.fontColour & 0xFFFFFF);
        if (style.bold)
            format_set_bold(f);
        if (style.italic)
            format_set_italic(f);
        if (style.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (style.strikeOut)
            format_set_font_strikeout(f);
        if (style.background) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, *style.background & 0xFFFFFF);
        }
        format_set_top(f, uint8_t(style.borderTop));
        format_set_bottom(f, uint8_t(style.borderBottom));
        format_set_left(f, uint8_t(style.borderLeft));
        format_set_right(f, uint8_t(style.borderRight));
        // The library keeps horizontal and vertical alignment apart although one function sets
        // both, so the second call does not undo the first.
        if (const uint8_t a = alignOf(style.hAlign))
            format_set_align(f, a);
        format_set_align(f, verticalOf(style.vAlign));
        if (style.wrap)
            format_set_text_wrap(f);
        // A format text wins over an index. The index is passed in 8 bits, so only 1 to 255 are
        // used; 0 and anything outside that range leave the general format.
        if (!style.numberFormat.isEmpty()) {
            const QByteArray code = style.numberFormat.toUtf8();
            format_set_num_format(f, code.constData());
        } else if (style.builtinFormat > 0 && style.builtinFormat < 256) {
            format_set_num_format_index(f, uint8_t(style.builtinFormat));
        }
        fMade.emplace_back(style, f);
        return f;
    }

private:
    lxw_workbook *fWorkbook;
    std::vector<std::pair<CellStyle, lxw_format *>> fMade;
};

// Writes a formula with the value it gives; the cells whose value the
// library cannot write as it is go to `fixes`.
void writeFormula(lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const QString &formula,
                  lxw_format *f, const std::optional<FormulaValue> &value,
                  std::vector<FormulaCellFix> &fixes)
{
    QString text = formula;
    text.replace(u';', u',');
    const QByteArray bytes = text.toUtf8();
    if (value && value->kind == FormulaValue::Number) {
        worksheet_write_formula_num(ws, row, col, bytes.constData(), f, value->number);
        return;
    }
    // The text is the final value only for a text result. An error code, or the empty text of a
    // formula that could not be computed, is provisional: the entry in fixes later marks it as an
    // error or removes it.
    const QByteArray result = value ? value->text.toUtf8() : QByteArray();
    worksheet_write_formula_str(ws, row, col, bytes.constData(), f, result.constData());
    if (!value || value->kind == FormulaValue::Error)
        fixes.push_back({cellName(int(row), int(col)),
                         value ? FormulaCellFix::ErrorValue : FormulaCellFix::NoValue});
}

void writeSheet(lxw_worksheet *ws, const TSheet &sheet, Formats &formats,
                std::vector<FormulaCellFix> &fixes)
{
    // The evaluator reads the sheet itself and not what has been written so far, so a formula can
    // refer to cells that come after it.
    FormulaEvaluator values(sheet);
    for (const auto &[column, width] : sheet.ColumnWidths())
        worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    for (const auto &[row, height] : sheet.RowHeights())
        worksheet_set_row(ws, lxw_row_t(row), height, nullptr);
    // Merging first: it fills the area with blanks, which the cells below
    // then overwrite with their contents and styles.
    for (const CellRange &m : sheet.MergedCells()) {
        // The merged area takes the style of its top left cell, or the default style of the sheet
        // when that cell was never created.
        const Cell *first = sheet.FindCell(m.firstRow, m.firstColumn);
        worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn),
                              lxw_row_t(m.lastRow), lxw_col_t(m.lastColumn), "",
                              formats.get(first ? first->style : sheet.DefaultStyle));
    }
    for (const auto &[at, cell] : sheet.Cells()) {
        const auto row = lxw_row_t(at.first);
        const auto col = lxw_col_t(at.second);
        lxw_format *f = formats.get(cell.style);
        switch (cell.kind) {
        case Cell::Text: {
            const QByteArray text = cell.text.toUtf8();
            worksheet_write_string(ws, row, col, text.constData(), f);
            break;
        }
        case Cell::Number:
            worksheet_write_number(ws, row, col, cell.number, f);
            break;
        case Cell::Formula:
            writeFormula(ws, row, col, cell.text, f, values.valueAt(at.first, at.second), fixes);
            break;
        case Cell::Empty:
            // An empty cell is still written because its style, such as a border or a background,
            // has to show.
            worksheet_write_blank(ws, row, col, f);
            break;
        }
    }
}

} // namespace

void TSpreadSheet::SaveToFile(const QString &path) const
{
    const QString part = platform::partFileFor(path);
    const QByteArray partName = QFile::encodeName(part);
    // Removes the part file before the error is built, so none of the throws below leaves it
    // behind. The message names the target path, which is the one the caller knows.
    const auto failed = [&] {
        QFile::remove(part);
        return ESheetError(QStringLiteral("Impossibile scrivere il file \"%1\"")
                               .arg(QDir::toNativeSeparators(path)));
    };
    lxw_workbook *workbook = workbook_new(partName.constData());
    if (!workbook)
        throw failed();
    Formats formats(workbook);
    std::map<int, std::vector<FormulaCellFix>> fixes;
    // Counts from 1, as the library names its entries sheet1.xml, sheet2.xml and so on;
    // patchWorksheets builds the entry name from this number.
    int number = 0;
    for (const TSheet &s : fSheets) {
        ++number;
        // Excel allows 31 characters in a sheet name. With a null name the library chooses one
        // itself.
        const QByteArray caption = s.Caption.left(31).toUtf8();
        lxw_worksheet *ws =
            workbook_add_worksheet(workbook, caption.isEmpty() ? nullptr : caption.constData());
        // The library returns null for a name it refuses, for example one already used. The
        // workbook is closed first, which frees it and may still write the part file that failed()
        // then removes.
        if (!ws) {
            workbook_close(workbook);
            throw failed();
        }
        std::vector<FormulaCellFix> sheetFixes;
        writeSheet(ws, s, formats, sheetFixes);
        if (!sheetFixes.empty())
            fixes[number] = std::move(sheetFixes);
    }
    // The order matters: patching needs the closed file and is skipped when closing fails. Both
    // work on the part file, so the target is not touched before commitPart.
    if (workbook_close(workbook) != LXW_NO_ERROR || !patchWorksheets(part, fixes))
        throw failed();
    if (!platform::commitPart(part, path))
        throw failed();
}

} // namespace sheet
