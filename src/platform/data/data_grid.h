#pragma once
// A grid over a dataset: the declared columns with their widths and
// in-place editors, a cell cursor that passes over unfocusable cells, the
// view's current row and the dataset's cursor following each other, and
// the selected rows read as bookmarks.

#include "platform/data/dataset_model.h"

#include <QList>
#include <QTableView>

class GridFooter;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return fModel->dataSet(); }
    void setColumns(std::vector<GridColumn> columns);
    DataSetModel *dataModel() const { return fModel; }
    // Several rows selected with Ctrl and Shift instead of one.
    void setMultiSelect(bool multi);
    // The selected rows, in the dataset's order (the record being inserted
    // has no bookmark yet and is left out).
    QList<TBookmark> selectedBookmarks() const;
    // Shown while a declared column has a footer.
    GridFooter *footer() const { return fFooter; }
    // Paints the footer again, for totals kept outside the rows.
    void updateFooter();
    // The text the grid shows while it has no row (none by default).
    void setEmptyText(const QString &text);
    QString emptyText() const { return fEmptyText; }

    // Letters never move the grid to another row by their first cells, as
    // a list's type-ahead would: on a cell they are typed into it, and the
    // windows have their own search boxes.
    void keyboardSearch(const QString &) override {}

signals:
    // The dataset refused an edit or a move; the message is the dataset's.
    void editRefused(const QString &message);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyWidths();
    void applyVisibility();
    void placeFooter();
    void followDataSet(int row);
    int firstFocusableColumn() const;
    bool focusable(int column) const;

    DataSetModel *fModel;
    GridFooter *fFooter;
    bool fFollowing = false;
    QString fEmptyText;
};
