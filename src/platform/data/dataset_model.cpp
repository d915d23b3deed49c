#include "platform/data/dataset_model.h"

#include "base/database_error.h"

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
    beginResetModel();
    if (fDataSet)
        fDataSet->removeObserver(this);
    fDataSet = dataSet;
    if (fDataSet)
        fDataSet->addObserver(this);
    rebuildColumns();
    endResetModel();
}

void DataSetModel::setRolePainter(RolePainter painter)
{
    fPainter = std::move(painter);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::rebuildColumns()
{
    fColumns.clear();
    if (!fDataSet || !fDataSet->Active())
        return;
    for (int k = 0; k < fDataSet->FieldCount(); ++k)
        if (fDataSet->Fields(k)->Visible)
            fColumns.push_back(fDataSet->Fields(k));
}

TField *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < int(fColumns.size()) ? fColumns[size_t(column)] : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (size_t k = 0; k < fColumns.size(); ++k)
        if (fColumns[k]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !fDataSet || !fDataSet->Active())
        return 0;
    return fDataSet->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fColumns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    TField *field = fieldAt(index.column());
    if (!field || index.row() >= rowCount())
        return {};
    QVariant result;
    try {
        fDataSet->withRecordAt(index.row(), [&] {
            if (fPainter) {
                result = fPainter(*fDataSet, *field, role);
                if (result.isValid())
                    return;
            }
            switch (role) {
            case Qt::DisplayRole:
                if (field->DataType() != ftBoolean)
                    result = field->DisplayText();
                break;
            case Qt::EditRole:
                result =
                    field->DataType() == ftBoolean ? field->AsVariant() : QVariant(field->Text());
                break;
            case Qt::CheckStateRole:
                if (field->DataType() == ftBoolean)
                    result = field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
                break;
            case Qt::TextAlignmentRole: {
                const ValueClass cls = valueClassOf(field->DataType());
                if (field->DataType() != ftBoolean &&
                    (cls == ValueClass::Integer || cls == ValueClass::Float ||
                     cls == ValueClass::Decimal))
                    result = int(Qt::AlignRight | Qt::AlignVCenter);
                break;
            }
            default:
                break;
            }
        });
    } catch (const EDatabaseError &) {
        return {};
    }
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TField *field = fieldAt(index.column());
    if (!field || (role != Qt::EditRole && role != Qt::CheckStateRole) ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        if (fDataSet->RecNo() != index.row() + 1)
            fDataSet->SetRecNo(index.row() + 1);
        fDataSet->Edit();
        if (role == Qt::CheckStateRole)
            field->SetAsBoolean(value.toInt() == Qt::Checked);
        else if (value.typeId() == QMetaType::QString)
            field->SetAsString(value.toString());
        else
            field->SetAsVariant(value);
        fDataSet->Post();
    } catch (const EDatabaseError &e) {
        fLastError = QString::fromUtf8(e.what());
        if (fDataSet->State() == dsEdit || fDataSet->State() == dsInsert)
            fDataSet->Cancel();
        emit editRefused(fLastError);
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    TField *field = fieldAt(section);
    return field ? QVariant(field->DisplayLabel) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    TField *field = fieldAt(index.column());
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (field->ReadOnly || field->FieldKind() != fkData || field->DataType() == ftAutoInc)
        return f;
    return f | (field->DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void DataSetModel::dataSetEvent(DataEvent event, TField *field)
{
    switch (event) {
    case DataEvent::Destroying:
        beginResetModel();
        fDataSet->removeObserver(this);
        fDataSet = nullptr;
        fColumns.clear();
        endResetModel();
        break;
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
        beginResetModel();
        rebuildColumns();
        endResetModel();
        emit currentRowChanged(fDataSet->Active() ? fDataSet->RecNo() - 1 : -1);
        break;
    case DataEvent::RecordChanged: {
        const int row = fDataSet->RecNo() - 1;
        if (row >= 0 && row < rowCount()) {
            const int column = field ? columnOf(field->FieldName()) : -1;
            emit dataChanged(index(row, column < 0 ? 0 : column),
                             index(row, column < 0 ? columnCount() - 1 : column));
        }
        break;
    }
    case DataEvent::Scrolled:
        emit currentRowChanged(fDataSet->RecNo() - 1);
        break;
    case DataEvent::StateChanged:
        break;
    }
}
