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

// What the footer under a column sums up of the column's field over the
// grid's rows.
enum class GridSummary {
    None,
    Sum,   // the sum of the values, empty when every value is empty
    Count, // how many rows have a value
};

struct GridColumn {
    QString caption;
    QString fieldName;
    int width = 0;                // pixels; 0 leaves the view's width
    Qt::Alignment alignment = {}; // none: numbers right, the rest left
    // The cell's text when it is not the field's display text.
    std::function<QString(const TField &field)> displayText = {};
    // The cell shows the row's position (from 1) instead of the field.
    bool rowNumber = false;
    bool readOnly = false;
    bool upperCase = false; // letters typed in are stored as capitals
    bool focusable = true;  // the cell cursor passes over unfocusable cells
    GridEditor editor = GridEditor::Text;
    QStringList items = {}; // of a drop-down list
    double minimum = 0;
    GridSummary summary = GridSummary::None;
    // The footer's text when it is none of the summaries: a total kept
    // outside the grid's rows. It only reads: painting never writes data.
    std::function<QString()> footerText = {};
    // Whether the user may show or hide the column: 0 yes, a positive tag
    // offers it with its state fixed, a negative one does not offer it.
    int tag = 0;
    bool visible = true;
};

// One column per visible field, captioned with its label.
std::vector<GridColumn> visibleFieldColumns(const TDataSet &dataSet);
// What a cell of `column` shows of `field` (the active record) in `role`.
QVariant gridCellData(const GridColumn &column, const TField &field, int role);
// Whether the column shows its field as a check box.
bool isCheckColumn(const GridColumn &column, const TField &field);
bool hasFooter(const GridColumn &column);
// The column's own alignment; without one numbers right, the rest left.
Qt::Alignment gridColumnAlignment(const GridColumn &column, const TField &field);

// Adds up one column's field, row by row, for its footer.
class GridSummaryTotal
{
public:
    explicit GridSummaryTotal(GridSummary summary) : fSummary(summary) {}
    void add(const TField &field);
    // In the Italian format with thousands points: a sum with the field's
    // decimals (two for floating-point fields), a count as a whole number.
    QString text() const;

private:
    GridSummary fSummary;
    qint64 fUnits = 0; // of 10^-4
    int fDecimals = 0;
    int fValues = 0;
};

// "1.234.567,50": an exact decimal (units of 10^-4) with `decimals` places.
QString groupedDecimalText(qint64 units, int decimals);
