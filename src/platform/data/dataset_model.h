#pragma once
// A Qt item model over any dataset: one column per visible field, display
// texts through the fields' OnGetText, edits posted through the dataset, and
// extra roles (background, font...) answered by a painter function.

#include "platform/data/dataset.h"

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
    void setRolePainter(RolePainter painter);
    TField *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    QString lastError() const { return fLastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The dataset's current row changed (0-based), for views that follow it.
    void currentRowChanged(int row);
    // An edit was refused by the dataset; the message is the dataset's.
    void editRefused(const QString &message);

private:
    void dataSetEvent(DataEvent event, TField *field) override;
    void rebuildColumns();

    TDataSet *fDataSet = nullptr;
    std::vector<TField *> fColumns;
    RolePainter fPainter;
    QString fLastError;
};
