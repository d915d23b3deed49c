#pragma once
// Field definitions and fields of a dataset. A TField reads and writes the
// dataset's active record: the current row while browsing, the edit buffer
// while editing or inserting, the key buffer in set-key state.

#include "platform/data/field_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    // Characters for text fields, decimals for ftBCD, 0 otherwise.
    int Size = 0;
    // Digits of an ftBCD field.
    int Precision = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Hidden = false;
    // What a data packet said of the field beyond its type and size, kept so
    // that a save writes back what it read: the SUBTYPE as the packet spelt
    // it (a BLOB here is "Binary" or "TypedBinary" there) and the WIDTH of a
    // BLOB (-1: the packet gave none). Fields defined by the program are
    // written with the writers' own metadata.
    bool FromPacket = false;
    std::string PacketSubtype;
    int PacketWidth = -1;
};

class TFieldDefs
{
public:
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    int Count() const { return int(fItems.size()); }
    const TFieldDef &operator[](int i) const { return fItems[size_t(i)]; }
    TFieldDef &operator[](int i) { return fItems[size_t(i)]; }
    int IndexOf(const QString &name) const; // without regard to case, -1 when absent
    const TFieldDef *Find(const QString &name) const;
    void Clear() { fItems.clear(); }
    const std::vector<TFieldDef> &items() const { return fItems; }
    std::vector<TFieldDef> &items() { return fItems; }

private:
    std::vector<TFieldDef> fItems;
};

class TField
{
public:
    TField(TDataSet *dataSet, const TFieldDef &def, int index, TFieldKind kind, int storage);

    const QString &FieldName() const { return fName; }
    TFieldType DataType() const { return fType; }
    int Size() const { return fSize; }
    int Precision() const { return fPrecision; }
    TFieldKind FieldKind() const { return fKind; }
    int Index() const { return fIndex; }
    int FieldNo() const { return fIndex + 1; }
    TDataSet *DataSet() const { return fDataSet; }
    bool IsBlob() const;

    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const;
    // Exact value of a decimal field, times 10^4.
    qint64 AsDecimalUnits() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }
    // The value before the edit under way (the stored one while browsing).
    QVariant OldValue() const;
    QByteArray AsBytes() const;
    // Text through OnGetText: for display, or for editing.
    QString DisplayText() const;
    QString Text() const;

    void SetAsString(const QString &v);
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsDecimalUnits(qint64 v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(const QDateTime &v);
    void SetAsDate(const QDate &v);
    void SetAsVariant(const QVariant &v);
    void SetValue(const QVariant &v) { SetAsVariant(v); }
    void SetAsBytes(const QByteArray &v);
    // The whole file as the value: a text field takes its bytes as
    // Windows-1252 text, any other field the bytes themselves.
    void LoadFromFile(const QString &fileName);
    void Clear();

    // The stored value of the active record.
    const FieldValue &value() const;
    void setValue(FieldValue v);
    int storageIndex() const { return fStorage; }

    bool ReadOnly = false;
    bool Required = false;
    bool Visible = true;
    QString DisplayLabel;
    int DisplayWidth = 0;

    std::function<void(TField &sender, QString &text, bool displayText)> OnGetText;
    std::function<void(TField &sender)> OnChange;
    // Called with the new value already readable through the field; raising
    // an exception refuses it and restores the old value.
    std::function<void(TField &sender)> OnValidate;

private:
    friend class TDataSet;
    QString textFor(bool display) const;

    TDataSet *fDataSet;
    QString fName;
    TFieldType fType;
    int fSize;
    int fPrecision;
    TFieldKind fKind;
    int fIndex;
    int fStorage;
};
