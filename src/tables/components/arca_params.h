#pragma once
// Named, typed values: the arguments of a custom function call as its
// handler reads them, by position or by name, through typed accessors.

#include "platform/data/field_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
class TArcaParams;
class TArcaTable;
class TField;

namespace storage
{
struct TFieldDefinition;
}

// The field type of an engine data type and sub-type.
TFieldType FieldTypeFromEngine(uint8_t dataType, uint8_t subType);

class TArcaParam
{
public:
    explicit TArcaParam(TArcaParams *collection) : fCollection(collection) {}

    const QString &Name() const { return fName; }
    void SetName(const QString &name);
    // Type and value act on the first parameter of the collection with
    // this name.
    TFieldType DataType() const { return reference().fDataType; }
    // The value is cleared.
    void SetDataType(TFieldType value);
    QVariant Value() const { return reference().fData; }
    void SetValue(const QVariant &value);
    bool Bound() const { return fBound; }
    void SetBound(bool value) { fBound = value; }
    bool IsNull() const;
    void Clear();

    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsCurrency() const;
    void SetAsCurrency(double value);
    double AsBCD() const;
    void SetAsBCD(double value);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t value);
    int32_t AsSmallInt() const { return AsInteger(); }
    void SetAsSmallInt(int32_t value);
    int32_t AsWord() const { return AsInteger(); }
    void SetAsWord(int32_t value);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t value);
    QString AsString() const;
    void SetAsString(const QString &value);
    QString Text() const { return AsString(); }
    void SetText(const QString &value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    QDate AsDate() const { return AsDateTime().date(); }
    void SetAsDate(const QDate &value);
    QTime AsTime() const { return AsDateTime().time(); }
    void SetAsTime(const QTime &value);
    QString AsMemo() const { return AsString(); }
    void SetAsMemo(const QString &value);
    QByteArray AsBlob() const;
    void SetAsBlob(const QByteArray &value);

    // The storage engine's native form of the value, by the data type:
    // "Field '%s' is of an unknown type" / "... an unsupported type".
    void SetData(const uint8_t *buffer);
    void SetBlobData(const char *buffer, int size) { SetAsBlob(QByteArray(buffer, size)); }
    int GetDataSize() const;
    void GetData(uint8_t *buffer) const;

    void Assign(const TArcaParam &source);
    void AssignFieldValue(const TField &field, const QVariant &value);
    void AssignField(const TField &field);
    // Lines as a memo, each ended by CR LF.
    void Assign(const QStringList &lines);
    // A table's records, saved as a stream, as a BLOB value.
    void Assign(TArcaTable &table);
    // The value into a field, or the stream of records into a table.
    void AssignTo(TField &field) const;
    void AssignTo(TArcaTable &table) const;
    void LoadFromStream(QIODevice &stream, TFieldType blobType);
    void SaveToStream(QIODevice &stream) const;
    void LoadFromFile(const QString &fileName, TFieldType blobType);
    void SaveToFile(const QString &fileName) const;
    QString DisplayName() const;

private:
    friend class TArcaParams;
    TArcaParam &reference() const;
    void setTyped(TFieldType type, const QVariant &value);
    [[noreturn]] void raiseTypeError(bool unknown) const;

    TArcaParams *fCollection;
    mutable TArcaParam *fParamRef = nullptr;
    QVariant fData;
    bool fNull = true;
    QString fName;
    TFieldType fDataType = ftUnknown;
    bool fBound = false;
};

class TArcaParams
{
public:
    // The owner's name goes into the messages.
    explicit TArcaParams(const QString &ownerName = {}) : fOwnerName(ownerName) {}
    TArcaParams(const TArcaParams &) = delete;
    TArcaParams &operator=(const TArcaParams &) = delete;

    int Count() const { return int(fItems.size()); }
    TArcaParam &Items(int i) const { return fItems[size_t(i)]->reference(); }
    TArcaParam &operator[](int i) const { return Items(i); }
    TArcaParam &CreateParam(TFieldType fldType, const QString &paramName);
    TArcaParam *FindParam(const QString &value) const;
    // "Parameter '%s' not found" when there is none of that name.
    TArcaParam &ParamByName(const QString &value) const;
    void AssignValues(const TArcaParams &value);
    bool IsEqual(const TArcaParams &value) const;
    // "A;B" gives a list of the named values.
    QVariant GetParamValue(const QString &paramName) const;
    void SetParamValue(const QString &paramName, const QVariant &value);
    void Clear();
    void Assign(const TArcaParams &source);

    // The arguments of a call: `count` field definitions (768 bytes each)
    // and the record holding a has-value byte and the value of each.
    void LoadArguments(int count, const uint8_t *definitions, const uint8_t *valueRecord);
    // The stored form of a parameter list: refuses what is cut short with
    // "Invalid parameter data".
    void ReadData(const QByteArray &data);

    const QString &OwnerName() const { return fOwnerName; }
    void CollectionUpdated();

private:
    QString fOwnerName;
    std::vector<std::unique_ptr<TArcaParam>> fItems;
};
