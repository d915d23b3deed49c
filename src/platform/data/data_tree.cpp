/*
 * Couples a tree view's current node with a dataset's cursor in both directions. A node picked in
 * the view reaches the dataset through currentChanged as a bookmark, and a cursor move reported by
 * the model comes back through followDataSet. Both share fFollowing, which marks a move under way
 * so that one direction does not set off the other again.
 */
#include "platform/data/data_tree.h"

#include "base/database_error.h"

#include <algorithm>

DataTree::DataTree(QWidget *parent) : QTreeView(parent), fModel(new DataSetTreeModel(nullptr, this))
{
    setModel(fModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(fModel, &DataSetTreeModel::currentNodeChanged, this, &DataTree::followDataSet);
    // A reset makes the view forget which nodes were open, so they are expanded again before the
    // current one is looked up.
    connect(fModel, &QAbstractItemModel::modelReset, this, [this] {
        expandAll();
        followDataSet(fModel->currentIndex());
    });
    connect(fModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent) { expand(parent); });
    connect(fModel, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int, int, const QModelIndex &destination) {
                expandRecursively(destination);
            });
}

void DataTree::setDataSet(TDataSet *dataSet)
{
    fModel->setDataSet(dataSet);
}

QList<TBookmark> DataTree::selectedBookmarks() const
{
    QList<TBookmark> marks;
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || !selectionModel())
        return marks;
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(fModel->dataSetRow(index));
    // The selection model lists rows in its own order, so sorting the row numbers gives dataset
    // order.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        marks << ds->BookmarkAt(row);
    return marks;
}

void DataTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    TDataSet *ds = dataSet();
    const int target = fModel->dataSetRow(current);
    if (fFollowing || target < 0 || !ds || !ds->Active() ||
        current.siblingAtColumn(0) == fModel->currentIndex())
        return;
    fFollowing = true;
    try {
        // Leaving a record stores it first, which may move the nodes.
        ds->GotoBookmark(ds->BookmarkAt(target));
    } catch (const EDatabaseError &e) {
        emit editRefused(QString::fromUtf8(e.what()));
    }
    fFollowing = false;
    // After a refused move the cursor is still on the old record, and this brings the view back to
    // it.
    followDataSet(fModel->currentIndex());
}

void DataTree::followDataSet(const QModelIndex &node)
{
    if (!node.isValid() || node == currentIndex().siblingAtColumn(0))
        return;
    // In a multiple selection a move of the dataset leaves the selection be.
    const auto command = selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                             : QItemSelectionModel::NoUpdate;
    // This can run inside currentChanged, where the flag is already set, so the earlier value is
    // put back instead of false.
    const bool was = fFollowing;
    fFollowing = true;
    selectionModel()->setCurrentIndex(node, command);
    fFollowing = was;
    scrollTo(node);
}
