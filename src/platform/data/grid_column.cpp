#include "platform/data/grid_column.h"

#include "platform/data/dataset.h"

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
        if (column.alignment)
            return int(column.alignment);
        if (isNumeric(field))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}
