#pragma once
// Field and index definitions of an engine table: what CreateTable turns
// into the stored definitions, and what a table's stored definitions read
// back as. They carry the engine's own attributes (default, limits,
// description, character case, compression; descending fields, key
// compression, key statistics) beside the dataset layer's.

#include "platform/data/client_dataset.h"
#include "platform/data/field.h"

#include <QString>

#include <memory>
#include <vector>

namespace storage
{
struct TFieldDefinition;
}

class TArcaTable;

enum TFieldCharCase { fcNoChange, fcLowerCase, fcUpperCase };
enum TIndexCompression { icNone, icDuplicateByte, icTrailingByte, icFull };

enum TFieldAttribute {
    faHiddenCol = 1,
    faReadonly = 2,
    faRequired = 4,
    faLink = 8,
    faUnNamed = 16,
    faFixed = 32
};
using TFieldAttributes = int;

class TArcaFieldDefs;
class TArcaIndexDefs;

// Size of a new field definition of `type`.
int defaultFieldSize(TFieldType type);

class TArcaFieldDef
{
public:
    // An item alone; Add and Insert of the collection make items in it.
    TArcaFieldDef(TArcaFieldDefs *owner, const QString &name, TFieldType dataType, int size,
                  bool required, const QString &defaultValue = {}, const QString &minValue = {},
                  const QString &maxValue = {}, const QString &description = {},
                  TFieldCharCase charCase = fcNoChange, int compression = 0, int fieldNo = 0);
    explicit TArcaFieldDef(TArcaFieldDefs *owner) : fOwner(owner) {}

    const QString &Name() const { return fName; }
    void SetName(const QString &name);
    int FieldNo() const { return fFieldNo; }
    void SetFieldNo(int fieldNo) { fFieldNo = fieldNo; }
    int Size() const { return fSize; }
    void SetSize(int size);
    TFieldType DataType() const { return fDataType; }
    void SetDataType(TFieldType type);
    TFieldAttributes Attributes() const { return fAttributes; }
    void SetAttributes(TFieldAttributes attributes);
    bool Required() const { return fAttributes & faRequired; }
    void SetRequired(bool required);

    QString DefaultValue, MinValue, MaxValue, Description;
    TFieldCharCase CharCase = fcNoChange;
    int Compression = 0;

    // Whether the dataset layer has a field for the type.
    bool HasFieldClass() const;
    void Assign(const TFieldDef &source);
    void Assign(const TArcaFieldDef &source);
    // The dataset layer's definition a field is made from; "Field '%s' is
    // of an unknown type" for a type without a field.
    TFieldDef AssignTo() const;

private:
    void changed();

    TArcaFieldDefs *fOwner;
    QString fName;
    int fFieldNo = 0;
    int fSize = 0;
    TFieldType fDataType = ftUnknown;
    TFieldAttributes fAttributes = 0;
};

class TArcaFieldDefs
{
public:
    explicit TArcaFieldDefs(TArcaTable *owner = nullptr) : fTable(owner) {}

    TArcaTable *DataSet() const { return fTable; }
    int Count() const { return int(fItems.size()); }
    TArcaFieldDef &Items(int i) const { return *fItems[size_t(i)]; }
    TArcaFieldDef &operator[](int i) const { return Items(i); }
    TArcaFieldDef &AddFieldDef();
    TArcaFieldDef &InsertFieldDef(int insertPos);
    TArcaFieldDef &Add(const QString &name, TFieldType dataType, int size = 0,
                       bool required = false, const QString &defaultValue = {},
                       const QString &minValue = {}, const QString &maxValue = {},
                       const QString &description = {}, TFieldCharCase charCase = fcNoChange,
                       int compression = 0, int fieldNo = 0);
    TArcaFieldDef &Insert(int insertPos, const QString &name, TFieldType dataType, int size = 0,
                          bool required = false, const QString &defaultValue = {},
                          const QString &minValue = {}, const QString &maxValue = {},
                          const QString &description = {}, TFieldCharCase charCase = fcNoChange,
                          int compression = 0, int fieldNo = 0);
    TArcaFieldDef *FindItem(const QString &name) const; // none when absent
    TArcaFieldDef &Find(const QString &name) const;     // "Field '%s' not found"
    void Delete(int i) { fItems.erase(fItems.begin() + i); }
    void Clear() { fItems.clear(); }
    // Brings the list up to date from the table.
    void Update();
    bool Updated = false;

private:
    friend class TArcaFieldDef;
    void checkUniqueName(const TArcaFieldDef *item, const QString &name) const;
    TArcaFieldDef &insertItem(int pos, const QString &name, TFieldType dataType, int size,
                              bool required, const QString &defaultValue, const QString &minValue,
                              const QString &maxValue, const QString &description,
                              TFieldCharCase charCase, int compression, int fieldNo);

    TArcaTable *fTable;
    std::vector<std::unique_ptr<TArcaFieldDef>> fItems;
};

class TArcaIndexDef
{
public:
    TArcaIndexDef(TArcaIndexDefs *owner, const QString &name, const QString &fields,
                  TIndexOptions options = 0, const QString &descFields = {},
                  TIndexCompression compression = icNone, bool noKeyStatistics = false);
    explicit TArcaIndexDef(TArcaIndexDefs *owner) : fOwner(owner) {}

    const QString &Name() const { return fName; }
    void SetName(const QString &name);
    // Empty for an expression index.
    QString Fields() const { return fOptions & ixExpression ? QString() : fFieldExpression; }
    void SetFields(const QString &fields);
    const QString &FieldExpression() const { return fFieldExpression; }
    const QString &DescFields() const { return fDescFields; }
    void SetDescFields(const QString &fields);
    TIndexOptions Options() const { return fOptions; }
    void SetOptions(TIndexOptions options);
    TIndexCompression Compression = icNone;
    bool NoKeyStatistics = false;
    QString DisplayName() const;

    void Assign(const TIndexDef &source);
    void Assign(const TArcaIndexDef &source);
    TIndexDef AssignTo() const;

private:
    TArcaIndexDefs *fOwner;
    QString fName;
    QString fFieldExpression;
    QString fDescFields;
    TIndexOptions fOptions = 0;
};

class TArcaIndexDefs
{
public:
    explicit TArcaIndexDefs(TArcaTable *owner = nullptr) : fTable(owner) {}

    TArcaTable *DataSet() const { return fTable; }
    int Count() const { return int(fItems.size()); }
    TArcaIndexDef &Items(int i) const { return *fItems[size_t(i)]; }
    TArcaIndexDef &operator[](int i) const { return Items(i); }
    TArcaIndexDef &AddIndexDef();
    TArcaIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = 0,
                       const QString &descFields = {}, TIndexCompression compression = icNone,
                       bool noKeyStatistics = false);
    TArcaIndexDef *FindItem(const QString &name) const;
    TArcaIndexDef &Find(const QString &name) const; // "Index '%s' not found"
    // The index over exactly these fields, else one that begins with them;
    // none when there is no such index.
    TArcaIndexDef *GetIndexForFields(const QString &fields, bool caseInsensitive);
    TArcaIndexDef &FindIndexForFields(const QString &fields); // "No index for fields '%s'"
    void Clear()
    {
        fItems.clear();
        fDeclared = false;
    }
    void Update();
    bool Updated = false;
    // Whether the items were declared with Add (as a program declares the
    // indexes its table must have) rather than read from the table.
    bool Declared() const { return fDeclared && !fItems.empty(); }

private:
    friend class TArcaIndexDef;
    void checkUniqueName(const TArcaIndexDef *item, const QString &name) const;

    TArcaTable *fTable;
    bool fDeclared = false;
    std::vector<std::unique_ptr<TArcaIndexDef>> fItems;
};

// A stored field definition as the dataset components see it.
struct TConvertedFieldDefinition {
    int FieldNo = 0;
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    QString DefaultValue, MinValue, MaxValue, Description;
    TFieldCharCase CharCase = fcNoChange;
    int Compression = 0;
};
TConvertedFieldDefinition ConvertFieldDefinition(const storage::TFieldDefinition &definition);

// The engine's data type and sub-type of a field type; data type 0 for a
// type the engine does not store.
struct TEngineFieldType {
    uint8_t DataType = 0;
    uint8_t SubType = 0;
};
TEngineFieldType EngineFieldType(TFieldType type);

// The engine's 8-bit texts (Windows-1252) and ours.
QString fromEngineText(const std::string &text);
std::string toEngineText(const QString &text);
