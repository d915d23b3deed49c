#pragma once
// A Qt item model over any dataset: one column per declared column (or per
// visible field), display texts through the columns or the fields' OnGetText,
// edits posted through the dataset, and extra roles (background, font...)
// answered by a painter function. A post, an insert or a delete moves,
// inserts or removes only the rows it touched, so views keep their
// selection, current cell and scroll position; the record being inserted
// shows as a row of its own until it is posted or cancelled.

#include "platform/data/dataset.h"
#include "platform/data/grid_column.h"

#include <QAbstractTableModel>

#include <functional>

class DataSetModel : public QAbstractTableModel, private DataSetObserver
{
    Q_OBJECT
public:
    // Called with the row as the dataset's active record; an invalid
    // variant leaves the role to the model.
    using RolePainter = std::function<QVariant(TDataSet &dataSet, TField &field, int role)>;

    explicit DataSetModel(TDataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return fDataSet; }
    // Declared columns replace the visible fields; an empty list goes back
    // to them. A column naming no field of the dataset raises.
    void setColumns(std::vector<GridColumn> columns);
    const GridColumn &columnAt(int column) const { return fColumns[size_t(column)].decl; }
    void setRolePainter(RolePainter painter);
    // Whether a cell of a row may be edited, on top of the column and the
    // field; called with the row as the dataset's active record.
    using CellEditable = std::function<bool(TDataSet &dataSet, TField &field)>;
    void setCellEditable(CellEditable editable);
    TField *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    QString lastError() const { return fLastError; }

    // Whether any column has a footer, and the text under `column`: its
    // summary over every row shown (what is being typed included), or the
    // text its declaration gives.
    bool hasFooter() const;
    QString footerText(int column) const;

    // Hiding a column keeps it in the model: views hide its section. The
    // state lasts until the columns are declared again.
    void setColumnVisible(int column, bool visible);
    bool columnVisible(int column) const;

    // The dataset's row shown at a model row (-1 for the record being
    // inserted, -2 for a row being removed), and back.
    int dataSetRow(int row) const;
    int modelRow(int dataSetRow) const;
    // The model row of the dataset's active record, -1 when there is none.
    int currentRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The dataset's current row changed (model row), for views that follow it.
    void currentRowChanged(int row);
    // An edit was refused by the dataset; the message is the dataset's.
    void editRefused(const QString &message);
    void columnVisibilityChanged(int column, bool visible);

private:
    struct Column {
        GridColumn decl;
        TField *field;
    };

    void dataSetEvent(DataEvent event, TField *field) override;
    void rowsChanged(const RowChange &change) override;
    void reset();
    void rebuildColumns();
    int liveRowCount() const;
    // Runs `fn` with model row `row` as the dataset's active record.
    void withRow(int row, const std::function<void()> &fn) const;
    void rowChanged(int row);
    void dropPending();
    void removeStoredRow(int row);
    void insertStoredRow(int row);
    void moveRow(int from, int to);

    TDataSet *fDataSet = nullptr;
    std::vector<GridColumn> fDeclared;
    std::vector<Column> fColumns;
    RolePainter fPainter;
    CellEditable fEditable;
    QString fLastError;
    int fRows = 0;     // what the views were told
    int fPending = -1; // model row of the record being inserted
    int fRemoved = -1; // row the dataset lost, while the views are told
    int fAdded = -1;   // row the dataset gained, while the views are told
};
