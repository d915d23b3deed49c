#pragma once
// A tree view over a dataset through DataSetTreeModel: always fully
// expanded, its current node and the dataset's cursor following each
// other, the selected nodes read as bookmarks.

#include "platform/data/dataset_tree_model.h"

#include <QList>
#include <QTreeView>

class DataTree : public QTreeView
{
    Q_OBJECT
public:
    explicit DataTree(QWidget *parent = nullptr);

    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return fModel->dataSet(); }
    DataSetTreeModel *treeModel() const { return fModel; }
    // The selected nodes, in the dataset's order.
    QList<TBookmark> selectedBookmarks() const;

signals:
    // The dataset refused to leave its record; the message is the dataset's.
    void editRefused(const QString &message);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followDataSet(const QModelIndex &node);

    DataSetTreeModel *fModel;
    bool fFollowing = false;
};
