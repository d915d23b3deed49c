/*
 * Keeps a table view's current cell and a dataset's cursor on the same row, in both directions. A
 * move in the view reaches currentChanged, which sends the dataset to the row's bookmark; a move
 * of the dataset arrives as the model's currentRowChanged and goes through followDataSet. Both
 * raise fFollowing, so that the change one side causes is not sent back as a new move. A model
 * reset applies widths, visibility and footer again before the row is followed.
 */
#include "platform/data/data_grid.h"

#include "base/database_error.h"
#include "platform/data/grid_delegate.h"
#include "platform/data/grid_footer.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), fModel(new DataSetModel(nullptr, this)),
      fFooter(new GridFooter(this, fModel))
{
    fFooter->hide();
    setModel(fModel);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Six pixels go on top of the font height: a 16-pixel font gives rows of 22.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    connect(fModel, &DataSetModel::currentRowChanged, this, &DataGrid::followDataSet);
    connect(fModel, &DataSetModel::editRefused, this, &DataGrid::editRefused);
    connect(fModel, &DataSetModel::columnVisibilityChanged, this,
            [this](int column, bool visible) { setColumnHidden(column, !visible); });
    // The footer is shown or hidden before placeFooter, which reads that state to choose the
    // height of the band.
    connect(fModel, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        applyVisibility();
        fFooter->setVisible(fModel->hasFooter());
        placeFooter();
        followDataSet(fModel->currentRow());
    });
}

void DataGrid::updateFooter()
{
    fFooter->update();
}

void DataGrid::applyVisibility()
{
    for (int c = 0; c < fModel->columnCount(); ++c)
        setColumnHidden(c, !fModel->columnVisible(c));
}

void DataGrid::updateGeometries()
{
    // The base class sets the viewport margins for its headers, so the footer's band is put back
    // after it.
    QTableView::updateGeometries();
    placeFooter();
}

void DataGrid::placeFooter()
{
    // The footer takes a band under the viewport, above the horizontal
    // scroll bar, as the header takes one above it.
    const int height = fFooter->isHidden() ? 0 : fFooter->sizeHint().height();
    QMargins margins = viewportMargins();
    // Setting margins lays the view out again, which can lead back here; the comparison stops the
    // repetition.
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    // Read after the margins are set, since they shrink the viewport. QRect::bottom() is the last
    // row inside: top 20 and height 100 give 119, so the footer starts at 120.
    const QRect area = viewport()->geometry();
    fFooter->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
}

void DataGrid::setDataSet(TDataSet *dataSet)
{
    fModel->setDataSet(dataSet);
}

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    fModel->setColumns(std::move(columns));
}

void DataGrid::setMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void DataGrid::applyWidths()
{
    for (int c = 0; c < fModel->columnCount(); ++c)
        if (fModel->columnAt(c).width > 0)
            setColumnWidth(c, fModel->columnAt(c).width);
}

bool DataGrid::focusable(int column) const
{
    return column >= 0 && column < fModel->columnCount() && fModel->columnAt(column).focusable &&
           !isColumnHidden(column);
}

int DataGrid::firstFocusableColumn() const
{
    for (int c = 0; c < fModel->columnCount(); ++c)
        if (focusable(c))
            return c;
    // Also the answer when no column is focusable, so a caller that depends on the result must
    // test it with focusable().
    return 0;
}

QList<TBookmark> DataGrid::selectedBookmarks() const
{
    QList<TBookmark> marks;
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || !selectionModel())
        return marks;
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        if (fModel->dataSetRow(index.row()) >= 0)
            rows.push_back(fModel->dataSetRow(index.row()));
    // The selection model promises no row order: rows picked as 7, 2, 5 are returned as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        marks << ds->BookmarkAt(row);
    return marks;
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex from = currentIndex();
    if (!next.isValid() || focusable(next.column()))
        return next;
    // Pass over unfocusable cells in the direction of the move; at the
    // edge stay where the cursor was. Home lands on the first column and
    // End on the last, so they look inwards.
    const bool back =
        cursorAction == MoveLeft || cursorAction == MovePrevious || cursorAction == MoveEnd;
    const bool sideways = cursorAction == MoveLeft || cursorAction == MoveRight ||
                          cursorAction == MoveNext || cursorAction == MovePrevious ||
                          cursorAction == MoveHome || cursorAction == MoveEnd;
    // Vertical moves keep the column they came from; without a focusable one, such as -1 from an
    // invalid index, they take the first focusable.
    if (!sideways) {
        const int column = focusable(from.column()) ? from.column() : firstFocusableColumn();
        return fModel->index(next.row(), column);
    }
    // With column 2 of 0 to 4 unfocusable, Right from 1 lands on 2 and goes on to 3, while Left
    // from 3 ends on 1.
    for (int c = next.column(); c >= 0 && c < fModel->columnCount(); c += back ? -1 : 1)
        if (focusable(c))
            return fModel->index(next.row(), c);
    return from;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A click on an unfocusable cell lands on the row's first focusable one.
    if (current.isValid() && !focusable(current.column()) && focusable(firstFocusableColumn())) {
        // This calls currentChanged again with a focusable column, and that inner call moves the
        // dataset. Checking the replacement column beforehand prevents endless recursion when none
        // is focusable.
        selectionModel()->setCurrentIndex(fModel->index(current.row(), firstFocusableColumn()),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    TDataSet *ds = dataSet();
    if (fFollowing || !current.isValid() || !ds || !ds->Active() ||
        current.row() == fModel->currentRow())
        return;
    const int target = fModel->dataSetRow(current.row());
    if (target < 0)
        return;
    fFollowing = true;
    try {
        // Leaving a row stores it first, which may move the rows: the
        // target is found again by its bookmark.
        ds->GotoBookmark(ds->BookmarkAt(target));
    } catch (const EDatabaseError &e) {
        // Lowered before the signal, so its handlers run with following back to normal; the view
        // then returns to the row the dataset stayed on.
        fFollowing = false;
        emit editRefused(QString::fromUtf8(e.what()));
        followDataSet(fModel->currentRow());
        return;
    }
    fFollowing = false;
    followDataSet(fModel->currentRow());
}

void DataGrid::followDataSet(int row)
{
    if (row < 0 || row >= fModel->rowCount() || row == currentIndex().row())
        return;
    const int column =
        focusable(currentIndex().column()) ? currentIndex().column() : firstFocusableColumn();
    const QModelIndex target = fModel->index(row, column);
    // In a multiple selection a move of the dataset leaves the selection be.
    const auto command = selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                             : QItemSelectionModel::NoUpdate;
    // Restored instead of cleared, because this can run inside currentChanged's own move, which
    // still needs the flag raised.
    const bool was = fFollowing;
    fFollowing = true;
    selectionModel()->setCurrentIndex(target, command);
    fFollowing = was;
    scrollTo(target);
}

void DataGrid::setEmptyText(const QString &text)
{
    fEmptyText = text;
    // The text is painted on the viewport, so that is the widget to refresh.
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (fEmptyText.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, fEmptyText);
}
