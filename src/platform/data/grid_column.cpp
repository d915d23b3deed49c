/*
 * Works out what a grid cell and a column's footer show for a field. gridCellData answers the
 * view's roles and asks isCheckColumn first, because a check column has a state instead of a text.
 * GridSummaryTotal takes the field once per row through add, keeps the total in whole units of
 * 10^-4, and its text goes through groupedDecimalText for the thousands points.
 */
#include "platform/data/grid_column.h"

#include "platform/data/dataset.h"
#include "platform/data/value_convert.h"

#include <algorithm>

namespace
{

bool isNumeric(const TField &field)
{
    const ValueClass cls = valueClassOf(field.DataType());
    return field.DataType() != ftBoolean &&
           (cls == ValueClass::Integer || cls == ValueClass::Float || cls == ValueClass::Decimal);
}

} // namespace

std::vector<GridColumn> visibleFieldColumns(const TDataSet &dataSet)
{
    std::vector<GridColumn> columns;
    for (int k = 0; k < dataSet.FieldCount(); ++k) {
        const TField *field = dataSet.Fields(k);
        if (!field->Visible)
            continue;
        GridColumn column;
        column.caption = field->DisplayLabel;
        column.fieldName = field->FieldName();
        columns.push_back(column);
    }
    return columns;
}

bool isCheckColumn(const GridColumn &column, const TField &field)
{
    return column.editor == GridEditor::CheckBox || field.DataType() == ftBoolean;
}

QVariant gridCellData(const GridColumn &column, const TField &field, int role)
{
    const bool check = isCheckColumn(column, field);
    switch (role) {
    case Qt::DisplayRole:
        if (check)
            return {};
        return column.displayText ? column.displayText(field) : field.DisplayText();
    case Qt::EditRole:
        if (check)
            return field.AsBoolean();
        // An empty date or number becomes an invalid QVariant, which the delegate's editors can
        // tell apart from a real value.
        if (column.editor == GridEditor::Date)
            return field.IsNull() ? QVariant() : QVariant(field.AsDate());
        if (column.editor == GridEditor::Number)
            return field.IsNull() ? QVariant() : field.AsVariant();
        return field.Text();
    case Qt::CheckStateRole:
        if (check)
            return field.AsBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Without a declared alignment a non-numeric cell gives no answer here, so the view keeps
        // its own default.
        if (column.alignment || isNumeric(field))
            return int(gridColumnAlignment(column, field));
        return {};
    default:
        return {};
    }
}

Qt::Alignment gridColumnAlignment(const GridColumn &column, const TField &field)
{
    if (column.alignment)
        return column.alignment;
    return isNumeric(field) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

bool hasFooter(const GridColumn &column)
{
    return column.summary != GridSummary::None || bool(column.footerText);
}

void GridSummaryTotal::add(const TField &field)
{
    if (fSummary == GridSummary::None || field.IsNull())
        return;
    // Counts the non-null values for Sum as well: text() needs it to tell a sum of zero from a
    // column without values.
    ++fValues;
    if (fSummary != GridSummary::Sum)
        return;
    switch (valueClassOf(field.DataType())) {
    case ValueClass::Decimal:
        fUnits += field.AsDecimalUnits();
        fDecimals = std::max(fDecimals, field.Size());
        break;
    case ValueClass::Integer:
        // Whole numbers are scaled to the shared unit: 12 adds 120000.
        fUnits += field.AsLargeInt() * 10000;
        break;
    default:
        // Each value becomes units of 10^-4 before it is added, so the sum gathers no binary
        // floating-point error.
        fUnits += data::decimalFromDouble(field.AsFloat(), 4);
        fDecimals = 2;
        break;
    }
}

QString GridSummaryTotal::text() const
{
    // Tested before the empty case, so a count over no values still shows 0, while a sum shows
    // nothing.
    if (fSummary == GridSummary::Count)
        return groupedDecimalText(qint64(fValues) * 10000, 0);
    if (fSummary == GridSummary::None || fValues == 0)
        return {};
    return groupedDecimalText(fUnits, fDecimals);
}

QString groupedDecimalText(qint64 units, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    QString text = QString::fromStdString(
        data::decimalToText(data::roundDecimal(units, decimals), decimals, ','));
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const qsizetype intEnd = comma < 0 ? text.size() : comma;
    const qsizetype intStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Goes leftwards from the comma, so an insertion never shifts a position still to come.
    // "1234567,50" has intEnd 7: a point at 4, then at 1, gives "1.234.567,50". For "-123,00" the
    // first position is 1, equal to intStart, so no point follows the sign.
    for (qsizetype at = intEnd - 3; at > intStart; at -= 3)
        text.insert(at, QLatin1Char('.'));
    return text;
}
