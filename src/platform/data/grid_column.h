#pragma once
// What a grid declares of one of its columns. A grid without declared
// columns shows every visible field with its own label and text.

#include "platform/data/field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TDataSet;

// The in-place editor of a cell.
enum class GridEditor {
    Text,     // a line edit, as long as the field allows
    PickList, // a drop-down list that accepts only its items
    Number,   // a number not below `minimum`, without spin buttons
    Date,     // a date with its calendar
    CheckBox, // a check box in the middle of the cell
};

struct GridColumn {
    QString caption;
    QString fieldName;
    int width = 0;                // pixels; 0 leaves the view's width
    Qt::Alignment alignment = {}; // none: numbers right, the rest left
    // The cell's text when it is not the field's display text.
    std::function<QString(const TField &field)> displayText;
    bool readOnly = false;
    bool focusable = true; // the cell cursor passes over unfocusable cells
    GridEditor editor = GridEditor::Text;
    QStringList items; // of a drop-down list
    double minimum = 0;
};

// One column per visible field, captioned with its label.
std::vector<GridColumn> visibleFieldColumns(const TDataSet &dataSet);
// What a cell of `column` shows of `field` (the active record) in `role`.
QVariant gridCellData(const GridColumn &column, const TField &field, int role);
// Whether the column shows its field as a check box.
bool isCheckColumn(const GridColumn &column, const TField &field);
