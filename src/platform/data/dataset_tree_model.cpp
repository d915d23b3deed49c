/*
 * Builds a tree from flat dataset records by matching the parent key of one record to the key of
 * another. fNodes owns the nodes in dataset order, while the children lists hold plain pointers
 * for the shape seen by views, with fRoot as the hidden top. Model indexes carry node pointers, so
 * a node must outlive the signals that mention it. Row notifications update fNodes first, then
 * renumber and read keys, and finally relink the children between Qt's begin and end calls. Where
 * several nodes could change parent, reset() rebuilds everything.
 */
#include "platform/data/dataset_tree_model.h"

#include "base/database_error.h"

#include <QFont>

#include <algorithm>

DataSetTreeModel::DataSetTreeModel(TDataSet *dataSet, QObject *parent) : QAbstractItemModel(parent)
{
    setDataSet(dataSet);
}

DataSetTreeModel::~DataSetTreeModel()
{
    if (fDataSet)
        fDataSet->removeObserver(this);
}

void DataSetTreeModel::setDataSet(TDataSet *dataSet)
{
    if (fDataSet)
        fDataSet->removeObserver(this);
    fDataSet = dataSet;
    if (fDataSet)
        fDataSet->addObserver(this);
    reset();
}

void DataSetTreeModel::setKeyFields(const QString &keyField, const QString &parentField)
{
    fKeyName = keyField;
    fParentName = parentField;
    // The shape of the whole tree depends on these two fields, so it is rebuilt.
    reset();
}

void DataSetTreeModel::setColumns(std::vector<GridColumn> columns)
{
    fDeclared = std::move(columns);
    reset();
}

void DataSetTreeModel::setBoldNode(RowTest bold)
{
    fBold = std::move(bold);
    reset();
}

void DataSetTreeModel::setNodeIcon(std::function<QIcon(TDataSet &dataSet)> icon)
{
    fIcon = std::move(icon);
    reset();
}

void DataSetTreeModel::reset()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void DataSetTreeModel::rebuild()
{
    // The children lists point into fNodes, so both are emptied together. Indexes made earlier
    // hold those pointers too, which is why rebuild() runs inside a model reset.
    fRoot.children.clear();
    fNodes.clear();
    fColumns.clear();
    fColumnFields.clear();
    fKey = fParent = nullptr;
    if (!fDataSet || !fDataSet->Active())
        return;
    fKey = fDataSet->FieldByName(fKeyName);
    fParent = fDataSet->FieldByName(fParentName);
    fColumns = fDeclared.empty() ? visibleFieldColumns(*fDataSet) : fDeclared;
    for (const GridColumn &column : fColumns)
        fColumnFields.push_back(fDataSet->FieldByName(column.fieldName));
    const int count = fDataSet->RecordCount();
    // Keys are read for all records before any node is attached, because a parent may come later
    // in the dataset than its children: row 0 may name the key found at row 3.
    for (int row = 0; row < count; ++row) {
        fNodes.push_back(std::make_unique<Node>());
        fNodes.back()->row = row;
        readKeys(*fNodes.back());
    }
    // Attached in the dataset's order, so siblings keep it.
    for (auto &node : fNodes) {
        node->parent = parentFor(*node);
        node->parent->children.push_back(node.get());
    }
}

// node.row must be correct before this call, since it selects the record. Keys are cached so that
// finding a parent does not have to visit records again.
void DataSetTreeModel::readKeys(Node &node)
{
    fDataSet->withRecordAt(node.row, [&] {
        node.key = fKey->AsLargeInt();
        node.parentKey = fParent->AsLargeInt();
    });
}

// Restores the rule that fNodes[k] has row k, on which indexOfRow() and the reads by row depend.
// Needed after any insertion or erasure in fNodes.
void DataSetTreeModel::renumber()
{
    for (size_t k = 0; k < fNodes.size(); ++k)
        fNodes[k]->row = int(k);
}

// Takes the first node in dataset order whose key matches, and falls back to fRoot when none does,
// so a record with an unknown parent appears at the top.
DataSetTreeModel::Node *DataSetTreeModel::parentFor(const Node &node) const
{
    for (const auto &candidate : fNodes) {
        if (candidate.get() == &node || candidate->key != node.parentKey)
            continue;
        // A parent that descends from the node would close a loop.
        for (const Node *up = candidate.get(); up; up = up->parent)
            if (up == &node)
                return const_cast<Node *>(&fRoot);
        return candidate.get();
    }
    return const_cast<Node *>(&fRoot);
}

// Looks among the top nodes for records that named this key as their parent while no such record
// was there.
bool DataSetTreeModel::adoptsOrphans(const Node &node) const
{
    return std::any_of(fRoot.children.begin(), fRoot.children.end(),
                       [&](const Node *top) { return top != &node && top->parentKey == node.key; });
}

// The node must be in its parent's children list; otherwise the result is the size of that list.
int DataSetTreeModel::childIndex(const Node *node) const
{
    const auto &siblings = node->parent->children;
    return int(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
}

// Gives the place that keeps siblings in dataset order. Among siblings with rows 1, 4 and 7, a
// node with row 5 gets 2. The node itself is skipped, so the answer is the same whether or not it
// is already in the list.
int DataSetTreeModel::siblingPosition(const Node *parent, const Node *node) const
{
    return int(std::count_if(parent->children.begin(), parent->children.end(),
                             [&](const Node *c) { return c != node && c->row < node->row; }));
}

QModelIndex DataSetTreeModel::indexOf(const Node *node, int column) const
{
    // Qt represents the hidden root by an invalid index, so fRoot must not be given one of its
    // own.
    if (!node || node == &fRoot)
        return {};
    return createIndex(childIndex(node), column, const_cast<Node *>(node));
}

QModelIndex DataSetTreeModel::indexOfRow(int dataSetRow, int column) const
{
    if (dataSetRow < 0 || dataSetRow >= int(fNodes.size()))
        return {};
    return indexOf(fNodes[size_t(dataSetRow)].get(), column);
}

int DataSetTreeModel::dataSetRow(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer())->row : -1;
}

QModelIndex DataSetTreeModel::currentIndex() const
{
    // A record being inserted has no node yet, so there is no current index until it is posted.
    if (!fDataSet || !fDataSet->Active() || fDataSet->State() == dsInsert)
        return {};
    return indexOfRow(fDataSet->RecNo() - 1);
}

QModelIndex DataSetTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *up = parent.isValid() ? static_cast<Node *>(parent.internalPointer()) : &fRoot;
    if (row < 0 || row >= int(up->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, up->children[size_t(row)]);
}

QModelIndex DataSetTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(static_cast<Node *>(child.internalPointer())->parent);
}

int DataSetTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang from column 0 alone, although every column of a row carries
    // the same node pointer.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *up = parent.isValid() ? static_cast<Node *>(parent.internalPointer()) : &fRoot;
    return int(up->children.size());
}

int DataSetTreeModel::columnCount(const QModelIndex &) const
{
    return int(fColumns.size());
}

QVariant DataSetTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const Node *node = static_cast<Node *>(index.internalPointer());
    const GridColumn &column = fColumns[size_t(index.column())];
    const TField &field = *fColumnFields[size_t(index.column())];
    QVariant result;
    auto read = [&] {
        if (role == Qt::FontRole) {
            // The test is made per record, so a bold node is bold in all its columns. The font
            // role ends here either way and does not reach gridCellData().
            if (fBold && fBold(*fDataSet)) {
                QFont bold;
                bold.setBold(true);
                result = bold;
            }
            return;
        }
        if (role == Qt::DecorationRole && index.column() == 0 && fIcon) {
            result = fIcon(*fDataSet);
            return;
        }
        result = gridCellData(column, field, role);
    };
    try {
        // The row being edited shows what was typed into it.
        if (fDataSet->State() == dsEdit && node->row == fDataSet->RecNo() - 1)
            read();
        else
            fDataSet->withRecordAt(node->row, read);
    } catch (const EDatabaseError &) {
        return {};
    }
    return result;
}

QVariant DataSetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return fColumns[size_t(section)].caption;
}

Qt::ItemFlags DataSetTreeModel::flags(const QModelIndex &index) const
{
    // Nodes are not editable through the views; changes arrive from the dataset.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void DataSetTreeModel::nodeChanged(const Node *node)
{
    if (columnCount() > 0)
        emit dataChanged(indexOf(node, 0), indexOf(node, columnCount() - 1));
}

// The order matters: the node takes its place in fNodes, renumbering gives it a row, and only then
// can its keys be read. Views do not see it yet, as they follow the children lists.
void DataSetTreeModel::nodeInserted(int to)
{
    auto owned = std::make_unique<Node>();
    Node *node = owned.get();
    fNodes.insert(fNodes.begin() + to, std::move(owned));
    renumber();
    readKeys(*node);
    // Records waiting at the top for this key would have to move below the new node, which one row
    // insertion cannot express.
    if (adoptsOrphans(*node)) {
        reset();
        return;
    }
    Node *up = parentFor(*node);
    const int at = siblingPosition(up, node);
    beginInsertRows(indexOf(up), at, at);
    node->parent = up;
    up->children.insert(up->children.begin() + at, node);
    endInsertRows();
}

void DataSetTreeModel::nodeRemoved(int from)
{
    Node *node = fNodes[size_t(from)].get();
    // Its children would move to the top: the tree is read again.
    if (!node->children.empty()) {
        reset();
        return;
    }
    // The dataset has already lost the row: the others are numbered
    // again before the views read them.
    std::unique_ptr<Node> gone = std::move(fNodes[size_t(from)]);
    fNodes.erase(fNodes.begin() + from);
    renumber();
    // The node has left fNodes, so renumber() did not reach it and its old row may now belong to
    // another record. With -1, dataSetRow() reports no record for it.
    node->row = -1;
    const int at = childIndex(node);
    beginRemoveRows(indexOf(node->parent), at, at);
    node->parent->children.erase(node->parent->children.begin() + at);
    endRemoveRows();
}

void DataSetTreeModel::nodePosted(int from, int to)
{
    if (to < 0) {
        nodeRemoved(from);
        return;
    }
    std::unique_ptr<Node> owned = std::move(fNodes[size_t(from)]);
    Node *node = owned.get();
    fNodes.erase(fNodes.begin() + from);
    // `to` counts positions with the node already taken out: moving B from 1 to 3 in A, B, C, D
    // gives A, C, D, and then A, C, D, B.
    fNodes.insert(fNodes.begin() + to, std::move(owned));
    renumber();
    const qint64 oldKey = node->key;
    readKeys(*node);
    // Children are matched by key, so a new key may lose the node its present children or bring it
    // others.
    if (node->key != oldKey) {
        reset();
        return;
    }
    Node *oldParent = node->parent;
    const int oldAt = childIndex(node);
    // Looked up with the node out of the tree, so that a parent below it
    // is seen as closing a loop.
    node->parent = nullptr;
    Node *up = parentFor(*node);
    // Put back because views may ask for the node's parent until the move is announced, and the
    // old link is still the one they know.
    node->parent = oldParent;
    // The other siblings keep their relative order through renumber(), so counting the lower rows
    // gives the node's final place.
    const int at = siblingPosition(up, node);
    if (up == oldParent && at == oldAt) {
        nodeChanged(node);
        return;
    }
    // Qt wants the destination as counted before the node leaves. Moving the first of three
    // siblings to the end gives `at` 2 and destination 3, while the insertion below uses 2 because
    // the node has been erased by then. Under a different parent no correction is needed.
    const int destination = up == oldParent && at >= oldAt ? at + 1 : at;
    beginMoveRows(indexOf(oldParent), oldAt, oldAt, indexOf(up), destination);
    oldParent->children.erase(oldParent->children.begin() + oldAt);
    node->parent = up;
    up->children.insert(up->children.begin() + at, node);
    endMoveRows();
    // Sent after the move, so that the indexes built for the signal use the new position.
    nodeChanged(node);
}

void DataSetTreeModel::rowsChanged(const RowChange &change)
{
    switch (change.kind) {
    case RowChange::InsertStarted:
    case RowChange::InsertCanceled:
        // The tree shows stored rows only.
        return;
    // A posted insert is a new node here, since its start was ignored; for the same reason
    // change.from is not used. With a negative `to` there is no stored row to add.
    case RowChange::InsertPosted:
    case RowChange::Inserted:
        if (change.to >= 0)
            nodeInserted(change.to);
        break;
    case RowChange::Posted:
        nodePosted(change.from, change.to);
        break;
    case RowChange::Deleted:
        nodeRemoved(change.from);
        break;
    }
    emit currentNodeChanged(currentIndex());
}

void DataSetTreeModel::dataSetEvent(DataEvent event, TField *)
{
    switch (event) {
    case DataEvent::Destroying:
        fDataSet->removeObserver(this);
        fDataSet = nullptr;
        reset();
        break;
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
        reset();
        emit currentNodeChanged(currentIndex());
        break;
    case DataEvent::RecordChanged:
        // Repaints the whole row whichever field changed. Typing a new parent key does not move
        // the node yet: keys are read again when the record is posted.
        if (const QModelIndex current = currentIndex(); current.isValid())
            nodeChanged(static_cast<Node *>(current.internalPointer()));
        break;
    case DataEvent::Scrolled:
        emit currentNodeChanged(currentIndex());
        break;
    case DataEvent::StateChanged:
        break;
    }
}
