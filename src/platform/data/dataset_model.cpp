/*
 * Presents dataset records as table rows without copying field values, and turns dataset
 * notifications into Qt row signals. fRows holds the count last announced to the views, while
 * fPending, fRemoved and fAdded describe how model rows currently differ from dataset rows. Reads
 * go through withRow(), which uses dataSetRow() to find the record. Edits run the other way:
 * setData() writes and posts through the dataset, and the display update comes back through
 * rowsChanged() or dataSetEvent(). Changes that cannot be expressed row by row end in reset().
 */
#include "platform/data/dataset_model.h"

#include "base/database_error.h"

#include <algorithm>

DataSetModel::DataSetModel(TDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel()
{
    if (fDataSet)
        fDataSet->removeObserver(this);
}

void DataSetModel::setDataSet(TDataSet *dataSet)
{
    if (fDataSet)
        fDataSet->removeObserver(this);
    fDataSet = dataSet;
    if (fDataSet)
        fDataSet->addObserver(this);
    reset();
}

void DataSetModel::setColumns(std::vector<GridColumn> columns)
{
    // The lookups run only for their exception: an unknown field name raises here, before
    // fDeclared is replaced, so a failed call leaves the old columns in place. With a closed
    // dataset the names are first looked up by rebuildColumns() once it is open.
    if (fDataSet && fDataSet->Active())
        for (const GridColumn &column : columns)
            fDataSet->FieldByName(column.fieldName);
    fDeclared = std::move(columns);
    reset();
}

void DataSetModel::setRolePainter(RolePainter painter)
{
    fPainter = std::move(painter);
    // With no rows the bottom right index would be built from row -1, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::setCellEditable(CellEditable editable)
{
    // No signal is needed for the views' data: flags() calls the function afresh each time it is
    // asked.
    fEditable = std::move(editable);
}

// Brings columns, row count and pending row back in line with the dataset in one step. Views drop
// their selection and current cell on a model reset, which is why single row changes take the
// narrower paths below.
void DataSetModel::reset()
{
    beginResetModel();
    rebuildColumns();
    fPending = -1;
    fRows = liveRowCount();
    // An insert may already be under way when the model attaches. A negative RecNo puts the new
    // record last: with 3 stored records fRows is 4 and fPending becomes 3. With RecNo 2 it
    // becomes 1.
    if (fDataSet && fDataSet->Active() && fDataSet->State() == dsInsert)
        fPending = fDataSet->RecNo() < 0 ? fRows - 1 : fDataSet->RecNo() - 1;
    endResetModel();
}

void DataSetModel::rebuildColumns()
{
    fColumns.clear();
    if (!fDataSet || !fDataSet->Active())
        return;
    // The declarations are copied into fColumns beside their field pointers. The pointers belong
    // to the dataset, so they are looked up again at each reset instead of being kept across one.
    for (GridColumn &decl : fDeclared.empty() ? visibleFieldColumns(*fDataSet) : fDeclared)
        fColumns.push_back({decl, fDataSet->FieldByName(decl.fieldName)});
}

int DataSetModel::liveRowCount() const
{
    if (!fDataSet || !fDataSet->Active())
        return 0;
    // RecordCount() is taken to leave out a record still being inserted, hence the extra row.
    return fDataSet->RecordCount() + (fDataSet->State() == dsInsert ? 1 : 0);
}

TField *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < int(fColumns.size()) ? fColumns[size_t(column)].field : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (size_t k = 0; k < fColumns.size(); ++k)
        if (fColumns[k].field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

bool DataSetModel::hasFooter() const
{
    return std::any_of(fColumns.begin(), fColumns.end(),
                       [](const Column &column) { return ::hasFooter(column.decl); });
}

// A text function in the declaration wins over the summary. The summary is computed afresh on each
// call by visiting the rows in turn, so its cost grows with the row count. A database error on any
// row gives an empty footer, not a partial total.
QString DataSetModel::footerText(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const Column &c = fColumns[size_t(column)];
    if (c.decl.footerText)
        return c.decl.footerText();
    if (c.decl.summary == GridSummary::None)
        return {};
    GridSummaryTotal total(c.decl.summary);
    try {
        for (int row = 0; row < fRows; ++row)
            withRow(row, [&] { total.add(*c.field); });
    } catch (const EDatabaseError &) {
        return {};
    }
    return total.text();
}

void DataSetModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount() || columnVisible(column) == visible)
        return;
    fColumns[size_t(column)].decl.visible = visible;
    // The flag is stored in fDeclared too, because reset() rebuilds fColumns from it and would
    // otherwise bring the old state back. The two lists share their indexes whenever fDeclared is
    // not empty.
    if (size_t(column) < fDeclared.size())
        fDeclared[size_t(column)].visible = visible;
    emit columnVisibilityChanged(column, visible);
}

bool DataSetModel::columnVisible(int column) const
{
    return column >= 0 && column < columnCount() && fColumns[size_t(column)].decl.visible;
}

// Handles one kind of offset at a time. With fRemoved at 2, rows 1, 2 and 3 give 1, -2 and 2. With
// fAdded at 2, row 1 stays 1 and row 2 gives 3. With fPending at 2, row 2 gives -1 and row 3 gives
// 2.
int DataSetModel::dataSetRow(int row) const
{
    if (fRemoved >= 0)
        return row == fRemoved ? -2 : row - (row > fRemoved);
    if (fAdded >= 0)
        return row + (row >= fAdded);
    if (fPending < 0 || row < fPending)
        return row;
    return row == fPending ? -1 : row - 1;
}

int DataSetModel::modelRow(int dataSetRow) const
{
    // Undoes the pending offset only: with fPending at 2, dataset row 1 stays 1 and dataset row 2
    // is model row 3. fRemoved and fAdded are not considered.
    return fPending >= 0 && dataSetRow >= fPending ? dataSetRow + 1 : dataSetRow;
}

int DataSetModel::currentRow() const
{
    if (fPending >= 0)
        return fPending;
    return fDataSet && fDataSet->Active() ? fDataSet->RecNo() - 1 : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fRows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fColumns.size());
}

// Needs an attached dataset; the callers get here only with columns or rows present, which a
// missing dataset does not give. For a row being removed `fn` is not run, so the caller's result
// keeps its initial value.
void DataSetModel::withRow(int row, const std::function<void()> &fn) const
{
    // The record being edited or inserted shows what was typed into it.
    const bool editing = fDataSet->State() == dsEdit && row == fDataSet->RecNo() - 1;
    if (dataSetRow(row) == -2)
        return;
    if (row == fPending || editing)
        fn();
    else
        fDataSet->withRecordAt(dataSetRow(row), fn);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= fRows || index.column() >= columnCount())
        return {};
    const Column &column = fColumns[size_t(index.column())];
    // Row numbers follow the model row and need no record, so they are answered before the dataset
    // is touched.
    if (column.decl.rowNumber && role == Qt::DisplayRole)
        return QString::number(index.row() + 1);
    QVariant result;
    try {
        withRow(index.row(), [&] {
            if (fPainter) {
                result = fPainter(*fDataSet, *column.field, role);
                // A valid answer from the painter ends the lookup, even for the display role.
                if (result.isValid())
                    return;
            }
            result = gridCellData(column.decl, *column.field, role);
        });
    } catch (const EDatabaseError &) {
        // Views call data() while painting, and Qt does not support exceptions passing through its
        // event handling, so a failed read becomes an empty cell.
        return {};
    }
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *field = fieldAt(index.column());
    if (!field || (role != Qt::EditRole && role != Qt::CheckStateRole) ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const bool pending = index.row() == fPending;
    try {
        if (!pending) {
            // Leaving a record stores it first, which may move the rows: the
            // edited row is found again by its bookmark.
            const int row = dataSetRow(index.row());
            // BookmarkAt() is evaluated before GotoBookmark() can store the record being left, so
            // the bookmark names the intended record even if rows then move. After this step
            // index.row() may be out of date; the rest uses the column and `pending` alone.
            if (fDataSet->State() != dsBrowse || fDataSet->RecNo() != row + 1)
                fDataSet->GotoBookmark(fDataSet->BookmarkAt(row));
            fDataSet->Edit();
        }
        if (role == Qt::CheckStateRole)
            field->SetAsBoolean(value.toInt() == Qt::Checked);
        else if (!value.isValid() || value.isNull())
            field->Clear();
        else if (value.typeId() == QMetaType::QString)
            field->SetAsString(fColumns[size_t(index.column())].decl.upperCase
                                   ? value.toString().toUpper()
                                   : value.toString());
        else
            field->SetAsVariant(value);
        // A new record is stored when the cursor leaves it, as a whole.
        if (!pending)
            fDataSet->Post();
    } catch (const EDatabaseError &e) {
        fLastError = QString::fromUtf8(e.what());
        // A refused edit is cancelled, which drops the typed value. A pending record is left in
        // insert state so that its other values survive and the user can correct this one.
        if (!pending && fDataSet->State() == dsEdit)
            fDataSet->Cancel();
        emit editRefused(fLastError);
        return false;
    }
    // No dataChanged is emitted here; the views are updated by the notifications the dataset sends
    // to this observer.
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    return role == Qt::DisplayRole ? QVariant(fColumns[size_t(section)].decl.caption) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    TField *field = fieldAt(index.column());
    if (!field || index.row() >= fRows)
        return Qt::NoItemFlags;
    const GridColumn &decl = fColumns[size_t(index.column())].decl;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (decl.readOnly || field->ReadOnly || field->FieldKind() != fkData ||
        field->DataType() == ftAutoInc)
        return f;
    if (fEditable) {
        bool editable = true;
        // The function may read other fields of the row, so it runs with that record active. If
        // the record cannot be read, the cell counts as not editable.
        try {
            withRow(index.row(), [&] { editable = fEditable(*fDataSet, *field); });
        } catch (const EDatabaseError &) {
            editable = false;
        }
        if (!editable)
            return f;
    }
    // A check column gets the checkable flag instead of the editable one, so views toggle it in
    // place and open no editor.
    return f | (isCheckColumn(decl, *field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void DataSetModel::rowChanged(int row)
{
    if (row >= 0 && row < fRows && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::dropPending()
{
    // An insert refused by OnNewRecord never showed.
    if (fPending < 0)
        return;
    // fPending and fRows change between the two calls: before that views still read the old
    // numbering, and after endRemoveRows() they must find the new one.
    beginRemoveRows({}, fPending, fPending);
    fPending = -1;
    --fRows;
    endRemoveRows();
}

void DataSetModel::removeStoredRow(int row)
{
    // The dataset has already lost the row: until the views are told, the
    // rows below it are read one place up.
    fRemoved = row;
    beginRemoveRows({}, row, row);
    --fRows;
    // Cleared before endRemoveRows(), because views read rows again during that call and by then
    // model and dataset numbering agree.
    fRemoved = -1;
    endRemoveRows();
}

void DataSetModel::insertStoredRow(int row)
{
    // The dataset already holds the row: until the views are told, the
    // rows from it on are read one place down.
    fAdded = row;
    beginInsertRows({}, row, row);
    ++fRows;
    fAdded = -1;
    endInsertRows();
}

void DataSetModel::moveRow(int from, int to)
{
    if (to != from) {
        // Qt counts the destination as it was before the move, so a downward move needs one more:
        // from 1 to 3 passes 4, while from 3 to 1 passes 1. No rows are stored here, so there is
        // nothing to shift between the calls.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        endMoveRows();
    }
    rowChanged(to);
}

void DataSetModel::rowsChanged(const RowChange &change)
{
    switch (change.kind) {
    case RowChange::InsertStarted:
        beginInsertRows({}, change.from, change.from);
        fPending = change.from;
        ++fRows;
        endInsertRows();
        break;
    case RowChange::InsertCanceled:
        dropPending();
        break;
    case RowChange::InsertPosted:
        // A negative `to` means the posted record has no row to show, so the pending row goes
        // away.
        if (change.to < 0) {
            dropPending();
            break;
        }
        // The pending row turns into a stored one, so fRows stays the same and only its position
        // may change.
        fPending = -1;
        moveRow(change.from, change.to);
        break;
    case RowChange::Posted:
        if (change.to < 0)
            removeStoredRow(change.from);
        else
            moveRow(change.from, change.to);
        break;
    case RowChange::Deleted:
        removeStoredRow(change.from);
        break;
    case RowChange::Inserted:
        insertStoredRow(change.to);
        break;
    }
    // A dataset that changed more than it said is shown again whole.
    if (fRows != liveRowCount())
        reset();
    emit currentRowChanged(currentRow());
}

void DataSetModel::dataSetEvent(DataEvent event, TField *field)
{
    switch (event) {
    case DataEvent::Destroying:
        fDataSet->removeObserver(this);
        // Cleared before reset(), which then finds no dataset and empties the model without
        // touching the one being destroyed.
        fDataSet = nullptr;
        reset();
        break;
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
        reset();
        emit currentRowChanged(currentRow());
        break;
    case DataEvent::RecordChanged: {
        const int row = currentRow();
        // Without a field, or with one that no column shows, the whole row is repainted.
        const int column = field ? columnOf(field->FieldName()) : -1;
        if (row < 0 || row >= fRows || columnCount() == 0)
            break;
        if (column < 0)
            rowChanged(row);
        else
            emit dataChanged(index(row, column), index(row, column));
        break;
    }
    case DataEvent::Scrolled:
        emit currentRowChanged(currentRow());
        break;
    case DataEvent::StateChanged:
        break;
    }
}
