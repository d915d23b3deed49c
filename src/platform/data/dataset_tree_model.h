#pragma once
// A tree over a dataset whose rows name their parent: every row is a node,
// under the row whose key field (IDUNICO) equals its parent field (PADRE);
// rows whose parent is missing, or would close a loop, are at the top.
// Siblings keep the dataset's order. Bold nodes are told by a function of
// the row. A post, an insert or a delete inserts, moves or removes only the
// node it touched.

#include "platform/data/dataset.h"
#include "platform/data/grid_column.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <memory>

class DataSetTreeModel : public QAbstractItemModel, private DataSetObserver
{
    Q_OBJECT
public:
    using RowTest = std::function<bool(TDataSet &dataSet)>;

    explicit DataSetTreeModel(TDataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSetTreeModel() override;

    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return fDataSet; }
    void setKeyFields(const QString &keyField, const QString &parentField);
    void setColumns(std::vector<GridColumn> columns);
    // Called with the node's row as the dataset's active record.
    void setBoldNode(RowTest bold);
    // The picture before the first column's text, with the node's row as
    // the dataset's active record.
    void setNodeIcon(std::function<QIcon(TDataSet &dataSet)> icon);

    // The node of the dataset's row (0-based), and back (-1 for none).
    QModelIndex indexOfRow(int dataSetRow, int column = 0) const;
    int dataSetRow(const QModelIndex &index) const;
    // The node of the dataset's active record.
    QModelIndex currentIndex() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The dataset's active record is now at this node.
    void currentNodeChanged(const QModelIndex &index);

private:
    struct Node {
        qint64 key = 0;
        qint64 parentKey = 0;
        int row = -1; // in the dataset
        Node *parent = nullptr;
        std::vector<Node *> children;
    };

    void dataSetEvent(DataEvent event, TField *field) override;
    void rowsChanged(const RowChange &change) override;
    void reset();
    void rebuild();
    void readKeys(Node &node);
    void renumber();
    Node *parentFor(const Node &node) const;
    bool adoptsOrphans(const Node &node) const;
    int childIndex(const Node *node) const;
    // Where `node` goes among the children of `parent` by dataset order.
    int siblingPosition(const Node *parent, const Node *node) const;
    QModelIndex indexOf(const Node *node, int column = 0) const;
    void nodeChanged(const Node *node);
    void nodePosted(int from, int to);
    void nodeInserted(int to);
    void nodeRemoved(int from);

    TDataSet *fDataSet = nullptr;
    QString fKeyName = QStringLiteral("IDUNICO");
    QString fParentName = QStringLiteral("PADRE");
    TField *fKey = nullptr;
    TField *fParent = nullptr;
    std::vector<GridColumn> fDeclared;
    std::vector<GridColumn> fColumns;
    std::vector<TField *> fColumnFields;
    RowTest fBold;
    std::function<QIcon(TDataSet &dataSet)> fIcon;
    Node fRoot;
    std::vector<std::unique_ptr<Node>> fNodes; // in the dataset's order
};
