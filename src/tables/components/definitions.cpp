/*
 * Holds the lists of field and index definitions a table is described by, and translates field
 * types and texts between the component layer and the storage layer. Setters and the list methods
 * check names for duplicates, without regard to case, before storing them. Changes to fields clear
 * the list's Updated flag, and Update() has the table fill a list whose flag is clear.
 * EngineFieldType maps a component type to a storage type and subtype, and ConvertFieldDefinition
 * turns a stored definition back, though not each type survives the round trip.
 */
#include "tables/components/definitions.h"

#include "tables/components/arca_table.h"
#include "tables/components/component_errors.h"
#include "tables/storage/file_headers.h"

#include "base/codepages.h"

namespace
{

bool sizeAccepted(TFieldType type, int size)
{
    // Only the low 16 bits are judged: -1 becomes 65535 and fails for every type, while 65556
    // counts as 20.
    const unsigned low = unsigned(size) & 0xFFFFu;
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftBytes:
    case ftVarBytes:
        // Text and byte types need a real length, so 512 passes while 0 and 513 fail.
        return low >= 1 && low <= 512;
    case ftBCD:
        return low <= 32;
    default:
        // Types of fixed width take no size, so anything but 0 is refused.
        return low == 0;
    }
}

void checkFieldSize(TFieldType type, int size)
{
    if (!sizeAccepted(type, size))
        raiseComponentError(QStringLiteral("Invalid field size"));
}

// Whether a field list "A;B" is `fields` or begins with it followed by ";".
bool beginsWithFields(const QString &list, const QString &fields)
{
    return list.size() > fields.size() && list.at(fields.size()) == QLatin1Char(';') &&
           list.startsWith(fields, Qt::CaseInsensitive);
}

} // namespace

QString fromEngineText(const std::string &text)
{
    // Storage texts are in code page 1252; UTF-8 is only the bridge to QString.
    return QString::fromStdString(base::cp1252ToUtf8(text));
}

std::string toEngineText(const QString &text)
{
    return base::utf8ToCp1252(text.toStdString());
}

int defaultFieldSize(TFieldType type)
{
    // Each default passes sizeAccepted for its own type. The 38 of a GUID is its text form: 32 hex
    // digits, 4 hyphens and 2 braces.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return 20;
    case ftBytes:
    case ftVarBytes:
        return 16;
    case ftBCD:
        return 4;
    case ftGuid:
        return 38;
    default:
        return 0;
    }
}

// ---- Field definitions

TArcaFieldDef::TArcaFieldDef(TArcaFieldDefs *owner, const QString &name, TFieldType dataType,
                             int size, bool required, const QString &defaultValue,
                             const QString &minValue, const QString &maxValue,
                             const QString &description, TFieldCharCase charCase, int compression,
                             int fieldNo)
    : DefaultValue(defaultValue), MinValue(minValue), MaxValue(maxValue), Description(description),
      CharCase(charCase), Compression(compression), fOwner(owner), fFieldNo(fieldNo), fSize(size),
      fDataType(dataType)
{
    // The size is checked as given, with no default put in: ftString with size 0 raises here,
    // though SetSize would take it.
    checkFieldSize(dataType, size);
    SetName(name);
    // Set directly, since SetName has already marked the owner's list as changed.
    if (required)
        fAttributes |= faRequired;
}

void TArcaFieldDef::changed()
{
    // Clearing the flag makes the list's next Update() call the table again. DefaultValue,
    // Description and the other public values do not pass through here when written directly.
    if (fOwner)
        fOwner->Updated = false;
}

void TArcaFieldDef::SetName(const QString &name)
{
    // Checked before storing, so a duplicate leaves the old name in place.
    if (fOwner)
        fOwner->checkUniqueName(this, name);
    fName = name;
    changed();
}

void TArcaFieldDef::SetDataType(TFieldType type)
{
    fDataType = type;
    // A new type discards the old size, so a size must be set after the type: SetSize(50) followed
    // by SetDataType(ftString) ends at 20.
    fSize = defaultFieldSize(type);
    changed();
}

void TArcaFieldDef::SetSize(int size)
{
    // Zero is stored for any type without a check and does not bring back the default, so a string
    // field can hold size 0.
    fSize = size;
    changed();
    // The size stays stored when the check fails, as the caller set it.
    if (fDataType != ftUnknown && size != 0)
        checkFieldSize(fDataType, size);
}

void TArcaFieldDef::SetAttributes(TFieldAttributes attributes)
{
    fAttributes = attributes;
    changed();
}

void TArcaFieldDef::SetRequired(bool required)
{
    SetAttributes(required ? fAttributes | faRequired : fAttributes & ~faRequired);
}

bool TArcaFieldDef::HasFieldClass() const
{
    return fDataType != ftUnknown;
}

void TArcaFieldDef::Assign(const TFieldDef &source)
{
    // The source is a general definition, so the field number starts again at 0; default, limits,
    // description, character case and compression keep their present values.
    fFieldNo = 0;
    SetName(source.Name);
    SetDataType(source.DataType);
    // Written after SetDataType, which would overwrite it, and past SetSize, so the source's size
    // is copied unchecked.
    fSize = source.Size;
    // The whole set is rebuilt from three flags, so any other attribute the field had is lost.
    fAttributes = (source.Required ? faRequired : 0) | (source.ReadOnly ? faReadonly : 0) |
                  (source.Hidden ? faHiddenCol : 0);
    changed();
}

void TArcaFieldDef::Assign(const TArcaFieldDef &source)
{
    fFieldNo = source.fFieldNo;
    // Copying between two items of one list raises when the name is not empty, because the source
    // already bears it. The owner is not copied.
    SetName(source.fName);
    SetDataType(source.fDataType);
    fSize = source.fSize;
    fAttributes = source.fAttributes;
    DefaultValue = source.DefaultValue;
    MinValue = source.MinValue;
    MaxValue = source.MaxValue;
    Description = source.Description;
    CharCase = source.CharCase;
    Compression = source.Compression;
    changed();
}

TFieldDef TArcaFieldDef::AssignTo() const
{
    if (!HasFieldClass())
        raiseComponentError(QStringLiteral("Field '%1' is of an unknown type").arg(fName));
    TFieldDef def;
    def.Name = fName;
    def.DataType = fDataType;
    // For ftBCD the size means decimal places, and no more than kDecimalScale are passed on.
    def.Size = fDataType == ftBCD ? std::min(fSize, kDecimalScale) : fSize;
    // An auto-increment field is never handed on as required, even when its own flag says so.
    def.Required = Required() && fDataType != ftAutoInc;
    def.ReadOnly = fAttributes & faReadonly;
    def.Hidden = fAttributes & faHiddenCol;
    return def;
}

void TArcaFieldDefs::checkUniqueName(const TArcaFieldDef *item, const QString &name) const
{
    // Unnamed items may repeat. The item being renamed is skipped below, so changing "Id" to "ID"
    // is allowed.
    if (name.isEmpty())
        return;
    for (const auto &other : fItems)
        if (other.get() != item && other->Name().compare(name, Qt::CaseInsensitive) == 0)
            raiseComponentError(QStringLiteral("Duplicate name '%1' in %2")
                                    .arg(name, QStringLiteral("TArcaFieldDefs")));
}

TArcaFieldDef &TArcaFieldDefs::AddFieldDef()
{
    return InsertFieldDef(Count());
}

TArcaFieldDef &TArcaFieldDefs::InsertFieldDef(int insertPos)
{
    auto item = std::make_unique<TArcaFieldDef>(this);
    TArcaFieldDef &ref = *item;
    // Positions outside the list move to the nearest end: with 3 items, -1 inserts at 0 and 10
    // appends. The reference taken above stays valid because the list moves pointers, not the
    // items.
    fItems.insert(fItems.begin() + std::clamp(insertPos, 0, Count()), std::move(item));
    Updated = false;
    return ref;
}

TArcaFieldDef &TArcaFieldDefs::insertItem(int pos, const QString &name, TFieldType dataType,
                                          int size, bool required, const QString &defaultValue,
                                          const QString &minValue, const QString &maxValue,
                                          const QString &description, TFieldCharCase charCase,
                                          int compression, int fieldNo)
{
    if (name.isEmpty())
        raiseComponentError(QStringLiteral("Field name missing"));
    // The new item is made apart and joins the list only when every step
    // succeeded, so a failure leaves the list as it was.
    auto item = std::make_unique<TArcaFieldDef>(this);
    item->SetFieldNo(fieldNo);
    item->SetName(name);
    // The type comes before the size because it resets the size to its default; the size set next
    // is judged against this type.
    item->SetDataType(dataType);
    item->SetSize(size);
    item->SetRequired(required);
    item->DefaultValue = defaultValue;
    item->MinValue = minValue;
    item->MaxValue = maxValue;
    item->Description = description;
    item->CharCase = charCase;
    item->Compression = compression;
    TArcaFieldDef &ref = *item;
    fItems.insert(fItems.begin() + std::clamp(pos, 0, Count()), std::move(item));
    Updated = false;
    return ref;
}

TArcaFieldDef &TArcaFieldDefs::Add(const QString &name, TFieldType dataType, int size,
                                   bool required, const QString &defaultValue,
                                   const QString &minValue, const QString &maxValue,
                                   const QString &description, TFieldCharCase charCase,
                                   int compression, int fieldNo)
{
    // Count() as the position means behind the last item.
    return insertItem(Count(), name, dataType, size, required, defaultValue, minValue, maxValue,
                      description, charCase, compression, fieldNo);
}

TArcaFieldDef &TArcaFieldDefs::Insert(int insertPos, const QString &name, TFieldType dataType,
                                      int size, bool required, const QString &defaultValue,
                                      const QString &minValue, const QString &maxValue,
                                      const QString &description, TFieldCharCase charCase,
                                      int compression, int fieldNo)
{
    return insertItem(insertPos, name, dataType, size, required, defaultValue, minValue, maxValue,
                      description, charCase, compression, fieldNo);
}

TArcaFieldDef *TArcaFieldDefs::FindItem(const QString &name) const
{
    // Searches the list as it stands, without calling Update() first.
    for (const auto &item : fItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TArcaFieldDef &TArcaFieldDefs::Find(const QString &name) const
{
    TArcaFieldDef *item = FindItem(name);
    if (!item)
        raiseComponentError(QStringLiteral("Field '%1' not found").arg(name));
    return *item;
}

void TArcaFieldDefs::Update()
{
    // The flag is only read here, so it is up to the table to set it once the list is filled. A
    // list without a table is left alone.
    if (fTable && !Updated)
        fTable->InitFieldDefinitions();
}

// ---- Index definitions

TArcaIndexDef::TArcaIndexDef(TArcaIndexDefs *owner, const QString &name, const QString &fields,
                             TIndexOptions options, const QString &descFields,
                             TIndexCompression compression, bool noKeyStatistics)
    : Compression(compression), NoKeyStatistics(noKeyStatistics), fOwner(owner), fName(name),
      fFieldExpression(fields), fDescFields(descFields), fOptions(options)
{
}

void TArcaIndexDef::SetName(const QString &name)
{
    if (fOwner)
        fOwner->checkUniqueName(this, name);
    fName = name;
}

void TArcaIndexDef::SetFields(const QString &fields)
{
    // The same text still needs work when it is marked as an expression, since it must now count
    // as a field list.
    if (fields == fFieldExpression && !(fOptions & ixExpression))
        return;
    fOptions &= ~ixExpression;
    fFieldExpression = fields;
}

void TArcaIndexDef::SetDescFields(const QString &fields)
{
    if (fields == fDescFields)
        return;
    // Naming descending fields turns the option on; an empty list leaves the option as it is.
    if (!fields.isEmpty())
        fOptions |= ixDescending;
    fDescFields = fields;
}

void TArcaIndexDef::SetOptions(TIndexOptions options)
{
    if (options == fOptions)
        return;
    fOptions = options;
    // Descending without named fields means all of them: an index on "A;B" gets "A;B" as its
    // descending list. The fields must therefore be set before the options.
    if ((options & ixDescending) && fDescFields.isEmpty())
        fDescFields = fFieldExpression;
}

QString TArcaIndexDef::DisplayName() const
{
    // Only the shown text changes; the name itself stays empty.
    if (fName.isEmpty() && (fOptions & ixPrimary))
        return QStringLiteral("<Primary>");
    return fName;
}

void TArcaIndexDef::Assign(const TIndexDef &source)
{
    // The name goes first, so a duplicate raises before anything else is altered. The rest
    // bypasses the setters, which would otherwise adjust options and descending fields to each
    // other.
    SetName(source.Name);
    fFieldExpression = source.Fields;
    fDescFields = source.DescFields;
    fOptions = source.Options;
    // Reset explicitly, so that no setting of the item's earlier content remains.
    Compression = icNone;
    NoKeyStatistics = false;
}

void TArcaIndexDef::Assign(const TArcaIndexDef &source)
{
    SetName(source.fName);
    fFieldExpression = source.fFieldExpression;
    fDescFields = source.fDescFields;
    fOptions = source.fOptions;
    Compression = source.Compression;
    NoKeyStatistics = source.NoKeyStatistics;
}

TIndexDef TArcaIndexDef::AssignTo() const
{
    TIndexDef def;
    def.Name = fName;
    def.Fields = Fields();
    def.DescFields = fDescFields;
    // Compression and NoKeyStatistics are not carried over.
    def.Options = fOptions;
    return def;
}

void TArcaIndexDefs::checkUniqueName(const TArcaIndexDef *item, const QString &name) const
{
    if (name.isEmpty())
        return;
    for (const auto &other : fItems)
        if (other.get() != item && other->Name().compare(name, Qt::CaseInsensitive) == 0)
            raiseComponentError(QStringLiteral("Duplicate name '%1' in %2")
                                    .arg(name, QStringLiteral("TArcaIndexDefs")));
}

TArcaIndexDef &TArcaIndexDefs::AddIndexDef()
{
    // The blank item joins at once and unchecked, so several unnamed ones can stand side by side
    // until they are named. Unlike Add, this leaves fDeclared as it is.
    fItems.push_back(std::make_unique<TArcaIndexDef>(this));
    return *fItems.back();
}

TArcaIndexDef &TArcaIndexDefs::Add(const QString &name, const QString &fields,
                                   TIndexOptions options, const QString &descFields,
                                   TIndexCompression compression, bool noKeyStatistics)
{
    // Stricter than checkUniqueName: empty names are compared too, so a second unnamed index is
    // refused here.
    for (const auto &item : fItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            raiseComponentError(QStringLiteral("Duplicate index name '%1'").arg(name));
    auto item = std::make_unique<TArcaIndexDef>(this);
    item->SetName(name);
    item->SetFields(fields);
    item->SetDescFields(descFields);
    // SetOptions replaces every option, so the descending bit SetDescFields may have set is merged
    // back in: ixUnique with descending field "B" ends as both options. Coming after SetFields, it
    // also keeps an ixExpression the caller passed, which SetFields would clear.
    item->SetOptions(options | (item->Options() & ixDescending));
    item->Compression = compression;
    item->NoKeyStatistics = noKeyStatistics;
    fItems.push_back(std::move(item));
    fDeclared = true;
    return *fItems.back();
}

TArcaIndexDef *TArcaIndexDefs::FindItem(const QString &name) const
{
    // An empty name finds the first unnamed index, for example a primary one without a name.
    for (const auto &item : fItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TArcaIndexDef &TArcaIndexDefs::Find(const QString &name) const
{
    TArcaIndexDef *item = FindItem(name);
    if (!item)
        raiseComponentError(QStringLiteral("Index '%1' not found").arg(name));
    return *item;
}

TArcaIndexDef *TArcaIndexDefs::GetIndexForFields(const QString &fields, bool caseInsensitive)
{
    // Brings in the table's indexes first; FindItem and Find do not.
    Update();
    // Expression indexes never serve a field list. Without the case-insensitive request, indexes
    // of either kind will do.
    auto usable = [&](const TArcaIndexDef &item) {
        return !(item.Options() & ixExpression) &&
               (!caseInsensitive || (item.Options() & ixCaseInsensitive));
    };
    // An exact match wins wherever it stands: for "A", an index on "A" is preferred to an earlier
    // one on "A;B".
    for (const auto &item : fItems)
        if (usable(*item) && item->Fields().compare(fields, Qt::CaseInsensitive) == 0)
            return item.get();
    // Next best is an index that starts with these fields in this order. "A" matches "A;B" but not
    // "AB;C", as a semicolon must follow.
    for (const auto &item : fItems)
        if (usable(*item) && beginsWithFields(item->Fields(), fields))
            return item.get();
    return nullptr;
}

TArcaIndexDef &TArcaIndexDefs::FindIndexForFields(const QString &fields)
{
    // Case does not matter for the choice here, so a case-insensitive index can be returned as
    // well.
    TArcaIndexDef *item = GetIndexForFields(fields, false);
    if (!item)
        raiseComponentError(QStringLiteral("No index for fields '%1'").arg(fields));
    return *item;
}

void TArcaIndexDefs::Update()
{
    if (fTable && !Updated)
        fTable->LoadIndexDefs();
}

// ---- Stored definitions

TEngineFieldType EngineFieldType(TFieldType type)
{
    using namespace storage;
    // The leading :: is needed because both layers have names such as ftString, and the using
    // directive above makes the bare name ambiguous.
    switch (type) {
    case ::ftString:
    // Wide strings share the plain string type and no subtype, so they read back as ftString; wide
    // memos likewise return as ftMemo.
    case ::ftWideString:
        return {storage::ftString, 0};
    case ::ftFixedChar:
        return {storage::ftString, fstFixedChar};
    case ::ftGuid:
        return {storage::ftString, fstGuid};
    case ::ftDate:
        return {storage::ftDate, 0};
    case ::ftBlob:
        return {storage::ftBlob, 0};
    case ::ftMemo:
    case ::ftWideMemo:
        return {storage::ftBlob, fstMemo};
    case ::ftGraphic:
        return {storage::ftBlob, fstGraphic};
    case ::ftBoolean:
        return {storage::ftBoolean, 0};
    case ::ftSmallint:
        return {storage::ftSmallInt, 0};
    case ::ftInteger:
        return {storage::ftInteger, 0};
    case ::ftAutoInc:
        // The subtype alone sets this apart from a plain integer, just as fstMoney sets currency
        // apart from float.
        return {storage::ftInteger, fstAutoInc};
    case ::ftFloat:
        return {storage::ftFloat, 0};
    case ::ftCurrency:
        return {storage::ftFloat, fstMoney};
    case ::ftBCD:
        return {storage::ftBcd, 0};
    case ::ftBytes:
        return {storage::ftBytes, 0};
    case ::ftTime:
        return {storage::ftTime, 0};
    case ::ftDateTime:
        return {storage::ftTimeStamp, 0};
    case ::ftWord:
        return {storage::ftWord, 0};
    case ::ftVarBytes:
        return {storage::ftVarBytes, 0};
    case ::ftLargeint:
        return {storage::ftLargeInt, 0};
    default:
        // A type with no stored form, ftUnknown among them, gives a default-constructed result.
        return {};
    }
}

TConvertedFieldDefinition ConvertFieldDefinition(const storage::TFieldDefinition &definition)
{
    using namespace storage;
    TConvertedFieldDefinition result;
    result.FieldNo = definition.FieldNum;
    result.Name = fromEngineText(definition.FieldName);
    result.Required = definition.Required;
    result.DefaultValue = fromEngineText(definition.Default);
    result.MinValue = fromEngineText(definition.Minimum);
    result.MaxValue = fromEngineText(definition.Maximum);
    result.Description = fromEngineText(definition.Description);
    // Stored values 0 to 2 are taken over as they are; 3 or more falls back to fcNoChange instead
    // of becoming an invalid enum value.
    result.CharCase = definition.CharCase <= 2 ? TFieldCharCase(definition.CharCase) : fcNoChange;
    result.Compression = definition.Compression;
    const uint8_t sub = definition.SubType;
    // Used by the three types that have a length. The subtype outranks the storage type, so even a
    // bytes field marked fstFixedChar becomes ftFixedChar.
    auto byLength = [&](TFieldType plain) {
        result.Size = definition.Length;
        return sub == fstFixedChar ? ::ftFixedChar : sub == fstGuid ? ::ftGuid : plain;
    };
    switch (definition.DataType) {
    case storage::ftString:
        result.DataType = byLength(::ftString);
        break;
    case storage::ftBytes:
        result.DataType = byLength(::ftBytes);
        break;
    case storage::ftVarBytes:
        result.DataType = byLength(::ftVarBytes);
        break;
    case storage::ftDate:
        result.DataType = ::ftDate;
        break;
    case storage::ftBlob:
        // Subtypes 24 and 33 read as memos too, but EngineFieldType writes a memo with fstMemo. A
        // subtype not named here gives a plain blob.
        result.DataType = sub == fstMemo || sub == 24 || sub == 33 ? ::ftMemo
                          : sub == fstGraphic                      ? ::ftGraphic
                                                                   : ::ftBlob;
        break;
    case storage::ftBoolean:
        result.DataType = ::ftBoolean;
        break;
    case storage::ftSmallInt:
        result.DataType = ::ftSmallint;
        break;
    case storage::ftInteger:
        result.DataType = sub == fstAutoInc ? ::ftAutoInc : ::ftInteger;
        break;
    // Read as an integer, though EngineFieldType has no way back to 13: the field would be written
    // as storage::ftInteger. The same holds for 19 and ftLargeInt below.
    case 13:
        result.DataType = ::ftInteger;
        break;
    case storage::ftFloat:
        result.DataType = sub == fstMoney ? ::ftCurrency : ::ftFloat;
        break;
    case storage::ftBcd:
        result.DataType = ::ftBCD;
        // The size of a BCD field is its number of decimals, not its stored length.
        result.Size = definition.Decimals;
        break;
    case storage::ftTime:
        result.DataType = ::ftTime;
        break;
    case storage::ftTimeStamp:
        result.DataType = ::ftDateTime;
        break;
    case storage::ftWord:
        result.DataType = ::ftWord;
        break;
    case storage::ftLargeInt:
    case 19:
        result.DataType = ::ftLargeint;
        break;
    default:
        // Object, array, reference and nested-dataset fields (20 to 23) have
        // no field in the dataset layer: like an unknown type they add none.
        result.DataType = ::ftUnknown;
        break;
    }
    return result;
}
