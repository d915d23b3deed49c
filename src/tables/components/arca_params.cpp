/*
 * Holds named parameters and moves their values between QVariant, the engine's native byte form,
 * fields, tables and streams. Parameters that share a name, compared without case, read and write
 * type and value through the first of them, which is cached until names or items change. Typed
 * setters fix the type and then pass through one common value setter, which also keeps the null
 * and bound flags. The collection can be filled from an engine argument record or from a stored
 * byte block; both decode each value by the type its parameter was created with.
 */
#include "tables/components/arca_params.h"

#include "tables/components/arca_table.h"
#include "tables/components/component_errors.h"
#include "tables/components/definitions.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/number_utils.h"

#include "base/codepages.h"
#include "base/little_endian.h"
#include "platform/data/field.h"
#include "platform/data/value_convert.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace
{

// The native length of a BCD value. GetDataSize reports it, and ReadData pads its buffers from it.
constexpr int kBcdSize = 34;

// These types travel as a size with separate bytes when arguments are loaded, and not as a fixed
// or zero-terminated value.
bool isBlobKind(TFieldType type)
{
    return type == ftBlob || type == ftMemo || type == ftWideMemo || type == ftGraphic;
}

// Reads up to the first zero byte, so the buffer must contain one.
QString engineString(const uint8_t *buffer)
{
    return fromEngineText(std::string(reinterpret_cast<const char *>(buffer)));
}

QByteArray zeroTerminated(const uint8_t *buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer));
}

// The field types as the stored parameter lists number them.
TFieldType storedFieldType(uint8_t number)
{
    // A number without a case gives ftUnknown. In ReadData any such number except 0 ends in the
    // type error that SetData raises.
    switch (number) {
    case 1:
        return ftString;
    case 2:
        return ftSmallint;
    case 3:
        return ftInteger;
    case 4:
        return ftWord;
    case 5:
        return ftBoolean;
    case 6:
        return ftFloat;
    case 7:
        return ftCurrency;
    case 8:
        return ftBCD;
    case 9:
        return ftDate;
    case 10:
        return ftTime;
    case 11:
        return ftDateTime;
    case 12:
        return ftBytes;
    case 13:
        return ftVarBytes;
    case 14:
        return ftAutoInc;
    case 15:
        return ftBlob;
    case 16:
    case 18:
        return ftMemo;
    case 17:
        return ftGraphic;
    case 23:
        return ftFixedChar;
    case 24:
        return ftWideString;
    case 25:
        return ftLargeint;
    case 38:
        return ftGuid;
    default:
        return ftUnknown;
    }
}

// A value that is no valid date and time gives a null QDateTime, not some default day.
QDateTime dateTimeOrEpoch(const QVariant &value)
{
    if (value.canConvert<QDateTime>() && value.toDateTime().isValid())
        return value.toDateTime();
    return QDateTime();
}

} // namespace

// The dataset layer and the engine use the same names for different enumerations, so both sides
// are qualified; a bare ftString would be ambiguous here. The subtype refines the result: an
// engine integer marked fstAutoInc becomes ftAutoInc, any other ftInteger.
TFieldType FieldTypeFromEngine(uint8_t dataType, uint8_t subType)
{
    using namespace storage;
    switch (dataType) {
    case storage::ftString:
        return subType == fstFixedChar ? ::ftFixedChar : subType == fstGuid ? ::ftGuid : ::ftString;
    case storage::ftDate:
        return ::ftDate;
    case storage::ftBlob:
        if (subType == fstMemo || subType == 24 || subType == 33)
            return ::ftMemo;
        return subType == fstGraphic ? ::ftGraphic : ::ftBlob;
    case storage::ftBoolean:
        return ::ftBoolean;
    case storage::ftSmallInt:
        return ::ftSmallint;
    case storage::ftInteger:
        return subType == fstAutoInc ? ::ftAutoInc : ::ftInteger;
    case 13:
        return ::ftInteger;
    case storage::ftFloat:
        return subType == fstMoney ? ::ftCurrency : ::ftFloat;
    case storage::ftBcd:
        return ::ftBCD;
    case storage::ftBytes:
        return ::ftBytes;
    case storage::ftTime:
        return ::ftTime;
    case storage::ftTimeStamp:
        return ::ftDateTime;
    case storage::ftWord:
        return ::ftWord;
    case storage::ftVarBytes:
        return ::ftVarBytes;
    case storage::ftLargeInt:
    case 19:
        return ::ftLargeint;
    default:
        // Object, array, reference and nested-dataset values have no field
        // type in the dataset layer.
        return ::ftUnknown;
    }
}

// ---- One parameter

TArcaParam &TArcaParam::reference() const
{
    // Set to the item itself first, so a parameter without a collection, or one that is not found,
    // serves itself.
    if (!fParamRef) {
        fParamRef = const_cast<TArcaParam *>(this);
        if (fCollection)
            if (TArcaParam *first = fCollection->FindParam(fName))
                fParamRef = first;
    }
    return *fParamRef;
}

void TArcaParam::SetName(const QString &name)
{
    // Renames this item only, not the one serving it. The cached references go, since the item may
    // now share a name with others or no longer do so.
    fName = name;
    if (fCollection)
        fCollection->CollectionUpdated();
}

void TArcaParam::SetDataType(TFieldType value)
{
    TArcaParam &target = reference();
    target.fDataType = value;
    // A value kept from the old type might not fit the new one, so a change of type always leaves
    // the parameter null.
    target.fData = QVariant();
    target.fNull = true;
}

void TArcaParam::SetValue(const QVariant &value)
{
    TArcaParam &target = reference();
    // An invalid QVariant makes the parameter null and unbound, while a null one that has a type
    // is null but bound.
    target.fBound = value.isValid();
    target.fNull = !value.isValid() || value.isNull();
    // The type is inferred only while none is known. The integer 5 makes a fresh parameter
    // ftInteger, and a text set later with SetValue leaves that type alone.
    if (target.fDataType == ftUnknown) {
        switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::SChar:
            target.fDataType = ftSmallint;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
            target.fDataType = ftInteger;
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            target.fDataType = ftFloat;
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            target.fDataType = ftDateTime;
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            target.fDataType = ftString;
            break;
        case QMetaType::Bool:
            target.fDataType = ftBoolean;
            break;
        case QMetaType::UShort:
            target.fDataType = ftWord;
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            target.fDataType = ftLargeint;
            break;
        default:
            break;
        }
    }
    target.fData = value;
}

bool TArcaParam::IsNull() const
{
    const TArcaParam &target = reference();
    // Both the flag and the data are tested, since a type can be set before there is any value.
    return target.fNull || !target.fData.isValid() || target.fData.isNull();
}

// Type and bound flag survive; only the value is dropped.
void TArcaParam::Clear()
{
    TArcaParam &target = reference();
    target.fNull = true;
    target.fData = QVariant();
}

void TArcaParam::setTyped(TFieldType type, const QVariant &value)
{
    // Written to the field directly and before SetValue, so that the inference there does not run
    // and the caller's type stands.
    reference().fDataType = type;
    SetValue(value);
}

bool TArcaParam::AsBoolean() const
{
    return IsNull() ? false : Value().toBool();
}

void TArcaParam::SetAsBoolean(bool value)
{
    setTyped(ftBoolean, value);
}

double TArcaParam::AsFloat() const
{
    return IsNull() ? 0.0 : Value().toDouble();
}

void TArcaParam::SetAsFloat(double value)
{
    setTyped(ftFloat, value);
}

double TArcaParam::AsCurrency() const
{
    return AsFloat();
}

void TArcaParam::SetAsCurrency(double value)
{
    setTyped(ftCurrency, value);
}

double TArcaParam::AsBCD() const
{
    return AsFloat();
}

void TArcaParam::SetAsBCD(double value)
{
    setTyped(ftBCD, value);
}

int32_t TArcaParam::AsInteger() const
{
    // Null reads as 0, and so does a value that cannot be converted.
    return IsNull() ? 0 : Value().toInt();
}

void TArcaParam::SetAsInteger(int32_t value)
{
    setTyped(ftInteger, value);
}

void TArcaParam::SetAsSmallInt(int32_t value)
{
    // Kept at full width here; GetData is where the value is cut to 16 bits.
    setTyped(ftSmallint, value);
}

void TArcaParam::SetAsWord(int32_t value)
{
    setTyped(ftWord, value);
}

int64_t TArcaParam::AsLargeInt() const
{
    return IsNull() ? 0 : Value().toLongLong();
}

void TArcaParam::SetAsLargeInt(int64_t value)
{
    setTyped(ftLargeint, qlonglong(value));
}

QString TArcaParam::AsString() const
{
    if (IsNull())
        return QString();
    // Spelled out, because QVariant would give the words in lower case.
    if (DataType() == ftBoolean)
        return Value().toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const QVariant value = Value();
    // Bytes of a BLOB argument are the engine's 8-bit text.
    if (value.typeId() == QMetaType::QByteArray)
        return fromEngineText(value.toByteArray().toStdString());
    return value.toString();
}

void TArcaParam::SetAsString(const QString &value)
{
    setTyped(ftString, value);
}

void TArcaParam::SetText(const QString &value)
{
    // Unlike SetAsString this keeps a type already set, so text given to an ftInteger parameter
    // stays under that type.
    SetValue(value);
}

QDateTime TArcaParam::AsDateTime() const
{
    return IsNull() ? QDateTime() : dateTimeOrEpoch(Value());
}

void TArcaParam::SetAsDateTime(const QDateTime &value)
{
    setTyped(ftDateTime, value);
}

void TArcaParam::SetAsDate(const QDate &value)
{
    // Stored as the start of the day, so that a date too can be read back through AsDateTime.
    setTyped(ftDate, value.startOfDay());
}

void TArcaParam::SetAsTime(const QTime &value)
{
    // The fixed day only completes the QDateTime; the native form of a time holds just the
    // milliseconds since midnight.
    setTyped(ftTime, QDateTime(QDate(1899, 12, 30), value));
}

void TArcaParam::SetAsMemo(const QString &value)
{
    setTyped(ftMemo, value);
}

QByteArray TArcaParam::AsBlob() const
{
    if (IsNull())
        return QByteArray();
    const QVariant value = Value();
    // Text is turned into the engine's 8-bit form, the reverse of what AsString does with bytes.
    return value.typeId() == QMetaType::QByteArray
               ? value.toByteArray()
               : QByteArray::fromStdString(toEngineText(value.toString()));
}

void TArcaParam::SetAsBlob(const QByteArray &value)
{
    setTyped(ftBlob, value);
}

void TArcaParam::raiseTypeError(bool unknown) const
{
    raiseComponentError((unknown ? QStringLiteral("Field '%1' is of an unknown type")
                                 : QStringLiteral("Field '%1' is of an unsupported type"))
                            .arg(fName));
}

// Decodes the native form according to the current type. No length comes with the buffer, so it
// must hold the full width of that type, or an end zero for text.
void TArcaParam::SetData(const uint8_t *buffer)
{
    switch (DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
        // SetValue keeps the exact text type, such as ftGuid. The typed setters below may settle
        // on a related one: an ftAutoInc parameter is ftInteger afterwards.
        SetValue(engineString(buffer));
        break;
    case ftSmallint:
        SetAsSmallInt(int16_t(base::getU16(buffer)));
        break;
    case ftInteger:
    case ftAutoInc:
        SetAsInteger(base::getI32(buffer));
        break;
    case ftWord:
        SetAsWord(base::getU16(buffer));
        break;
    case ftBoolean:
        SetAsBoolean(base::getU16(buffer) != 0);
        break;
    case ftFloat:
        SetAsFloat(base::getF64(buffer));
        break;
    case ftCurrency:
        // Rounds to four decimals, which removes the noise of the double: 12.34567 is scaled to
        // 123456.7, rounded to 123457 and becomes 12.3457.
        SetAsCurrency(std::round(base::getF64(buffer) * 10000.0) / 10000.0);
        break;
    case ftBCD: {
        storage::TBcd bcd;
        storage::DecodeBcd(buffer, bcd);
        // The currency value counts ten-thousandths, so 125000 becomes 12.5; digits beyond the
        // fourth decimal are not kept.
        SetAsBCD(double(storage::BcdToCurrency(bcd)) / 10000.0);
        break;
    }
    case ftDate:
        SetAsDate(data::dayToDate(base::getI32(buffer)));
        break;
    case ftTime:
        SetAsTime(QTime::fromMSecsSinceStartOfDay(base::getI32(buffer)));
        break;
    case ftDateTime:
        SetAsDateTime(data::msToDateTime(std::llround(base::getF64(buffer))));
        break;
    case ftBytes:
    case ftVarBytes:
        break;
    case ftBlob:
    case ftGraphic:
        // Stops at the first zero byte. Bytes that may contain zeros have to come in through
        // SetBlobData with their size, as LoadArguments and ReadData do.
        SetAsBlob(zeroTerminated(buffer));
        break;
    case ftMemo:
    case ftWideMemo:
        SetAsMemo(engineString(buffer));
        break;
    case ftLargeint:
        SetAsLargeInt(base::getI64(buffer));
        break;
    case ftUnknown:
        raiseTypeError(true);
    }
}

int TArcaParam::GetDataSize() const
{
    switch (DataType()) {
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
        return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
        return 8;
    case ftBCD:
        return kBcdSize;
    case ftBytes:
    case ftVarBytes:
        return Value().typeId() == QMetaType::QByteArray ? int(Value().toByteArray().size()) : 0;
    case ftBlob:
    case ftGraphic:
    case ftMemo:
    case ftWideMemo:
        return int(AsBlob().size());
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
        // One byte more for the end zero, measured after conversion to engine text: Rome takes 5.
        return int(toEngineText(AsString()).size()) + 1;
    case ftUnknown:
        break;
    }
    // Must not return, as no result follows it.
    raiseTypeError(true);
}

// Writes the native form without being told the buffer's length, so the caller provides the room
// beforehand: 2 bytes for a word, 34 for a BCD value. Nulls are not marked in it; a null number
// comes out as 0.
void TArcaParam::GetData(uint8_t *buffer) const
{
    switch (DataType()) {
    case ftSmallint:
    case ftWord:
        // Keeps the low 16 bits, which suits both types: -1 as a small integer and 65535 as a word
        // give the same two bytes.
        base::putU16(buffer, uint16_t(AsInteger()));
        break;
    case ftBoolean:
        base::putU16(buffer, AsBoolean() ? 1 : 0);
        break;
    case ftInteger:
    case ftAutoInc:
        base::putI32(buffer, AsInteger());
        break;
    case ftDate:
        base::putI32(buffer, int32_t(data::dateToDay(AsDate())));
        break;
    case ftTime:
        base::putI32(buffer, AsTime().msecsSinceStartOfDay());
        break;
    case ftFloat:
    case ftCurrency:
        base::putF64(buffer, AsFloat());
        break;
    case ftDateTime:
        base::putF64(buffer, double(data::dateTimeToMs(AsDateTime())));
        break;
    case ftLargeint:
        base::putI64(buffer, AsLargeInt());
        break;
    case ftBCD: {
        storage::TBcd bcd;
        // Scales to ten-thousandths first, the reverse of SetData: 12.5 becomes 125000 with four
        // decimals.
        storage::CurrencyToBcd(4, bcd, std::llround(AsFloat() * 10000.0));
        storage::EncodeBcd(bcd, buffer);
        break;
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftMemo:
    case ftWideMemo: {
        const QByteArray bytes =
            DataType() == ftBytes || DataType() == ftVarBytes ? Value().toByteArray() : AsBlob();
        std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
        const std::string text = toEngineText(AsString());
        // Copies the end zero as well, which engineString depends on when the value is read back.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        break;
    }
    case ftUnknown:
        raiseTypeError(true);
    }
}

void TArcaParam::Assign(const TArcaParam &source)
{
    // The name goes first, so that reference() below resolves under the new name and type and
    // value land in the declaration that serves it.
    SetName(source.Name());
    reference().fDataType = source.DataType();
    if (source.IsNull())
        Clear();
    else
        reference().fData = source.Value(), reference().fNull = false;
    fBound = source.Bound();
}

void TArcaParam::AssignFieldValue(const TField &field, const QVariant &value)
{
    TFieldType type = field.DataType();
    if (type == ftString && field.Size() > 0)
        type = ftFixedChar;
    // The limit is exclusive: a memo of size 512 stays a memo, one of 513 is passed as ftString.
    if ((type == ftMemo || type == ftWideMemo) && field.Size() > 512)
        type = ftString;
    reference().fDataType = type;
    if (value.isNull())
        Clear();
    else
        reference().fData = value, reference().fNull = false;
    fBound = true;
}

void TArcaParam::AssignField(const TField &field)
{
    AssignFieldValue(field, field.AsVariant());
    SetName(field.FieldName());
}

void TArcaParam::Assign(const QStringList &lines)
{
    QString text;
    // Every line gets an end, the last one too: a and b become a, CR LF, b, CR LF.
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    SetAsMemo(text);
}

void TArcaParam::Assign(TArcaTable &table)
{
    // The whole table goes through memory and becomes the blob value, a snapshot that later
    // changes of the table do not touch.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    table.SaveToStream(stream);
    SetAsBlob(stream.data());
}

void TArcaParam::AssignTo(TField &field) const
{
    if (IsNull())
        field.Clear();
    else
        field.SetAsVariant(Value());
}

void TArcaParam::AssignTo(TArcaTable &table) const
{
    // QBuffer reads this array in place, so it is a named local that outlives the stream.
    QByteArray bytes = AsBlob();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    table.LoadFromStream(stream);
}

void TArcaParam::LoadFromStream(QIODevice &stream, TFieldType blobType)
{
    // Takes the stream from its beginning, whatever its position, and replaces the parameter's
    // type with blobType.
    stream.seek(0);
    setTyped(blobType, stream.readAll());
}

void TArcaParam::SaveToStream(QIODevice &stream) const
{
    // Writes over the stream from its start without shortening it, so a longer old content would
    // keep its tail. A partial write raises like a failed one.
    stream.seek(0);
    const QByteArray bytes = AsBlob();
    if (stream.write(bytes) != bytes.size())
        raiseComponentError(QStringLiteral("Stream write error"));
}

void TArcaParam::LoadFromFile(const QString &fileName, TFieldType blobType)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseComponentError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    LoadFromStream(file, blobType);
}

void TArcaParam::SaveToFile(const QString &fileName) const
{
    QFile file(fileName);
    // Truncate makes up for SaveToStream not shortening what it writes to.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseComponentError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    SaveToStream(file);
}

QString TArcaParam::DisplayName() const
{
    return fName.isEmpty() ? QStringLiteral("TArcaParam") : fName;
}

// ---- The collection

void TArcaParams::CollectionUpdated()
{
    for (const auto &item : fItems)
        item->fParamRef = nullptr;
}

TArcaParam &TArcaParams::CreateParam(TFieldType fldType, const QString &paramName)
{
    // Name and type are set on the new item itself. If the name is in use already, values set
    // through the returned reference go to the earlier parameter.
    fItems.push_back(std::make_unique<TArcaParam>(this));
    TArcaParam &added = *fItems.back();
    added.fName = paramName;
    added.fDataType = fldType;
    CollectionUpdated();
    return added;
}

TArcaParam *TArcaParams::FindParam(const QString &value) const
{
    // Looks at the stored names in order, so the first of several equal ones is found, whatever
    // their case.
    for (const auto &item : fItems)
        if (item->fName.compare(value, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TArcaParam &TArcaParams::ParamByName(const QString &value) const
{
    TArcaParam *found = FindParam(value);
    if (!found)
        raiseComponentError(
            fOwnerName.isEmpty()
                ? QStringLiteral("Parameter '%1' not found").arg(value)
                : QStringLiteral("%1: Parameter '%2' not found").arg(fOwnerName, value));
    return found->reference();
}

void TArcaParams::AssignValues(const TArcaParams &value)
{
    // Parameters missing here are passed over, and those missing in value keep what they have. A
    // match also takes over the source's spelling of the name.
    for (const auto &item : value.fItems)
        if (TArcaParam *target = FindParam(item->Name()))
            target->Assign(*item);
}

bool TArcaParams::IsEqual(const TArcaParams &value) const
{
    if (Count() != value.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TArcaParam &a = *fItems[size_t(i)];
        const TArcaParam &b = *value.fItems[size_t(i)];
        // Type ids are compared first, because QVariant treats numbers of different types as
        // equal: an integer 1 would match a double 1.0.
        if (a.Value().typeId() != b.Value().typeId() ||
            (a.Value().isValid() && a.Value() != b.Value()) || a.Name() != b.Name() ||
            a.DataType() != b.DataType() || a.IsNull() != b.IsNull() || a.Bound() != b.Bound())
            return false;
    }
    return true;
}

QVariant TArcaParams::GetParamValue(const QString &paramName) const
{
    // One name returns the bare value, while several separated by semicolons return a list in the
    // same order. Spaces around the names are dropped only in the second form, and an unknown name
    // raises.
    if (!paramName.contains(QLatin1Char(';')))
        return ParamByName(paramName).Value();
    QVariantList values;
    for (const QString &name : paramName.split(QLatin1Char(';')))
        values << ParamByName(name.trimmed()).Value();
    return values;
}

void TArcaParams::SetParamValue(const QString &paramName, const QVariant &value)
{
    if (!paramName.contains(QLatin1Char(';'))) {
        ParamByName(paramName).SetValue(value);
        return;
    }
    const QStringList names = paramName.split(QLatin1Char(';'));
    // A value that is no list gives an empty one here. Names beyond its end get an invalid
    // QVariant, so A;B;C with the list 1, 2 leaves C null and unbound.
    const QVariantList values = value.toList();
    for (int i = 0; i < names.size(); ++i)
        ParamByName(names[i].trimmed()).SetValue(i < values.size() ? values[i] : QVariant());
}

void TArcaParams::Clear()
{
    // Destroys the items, so references from CreateParam or ParamByName must not be used
    // afterwards.
    fItems.clear();
}

void TArcaParams::Assign(const TArcaParams &source)
{
    // Clear would otherwise destroy the source's items before they are copied.
    if (&source == this)
        return;
    Clear();
    for (const auto &item : source.fItems)
        CreateParam(item->DataType(), item->Name()).Assign(*item);
}

// Definitions lie one after another, each storage::TFieldDefinition::Size bytes long, and each
// gives the offset of its value in the record. Both buffers are read without length checks, so the
// caller vouches for count and offsets.
void TArcaParams::LoadArguments(int count, const uint8_t *definitions, const uint8_t *valueRecord)
{
    Clear();
    for (int i = 0; i < count; ++i) {
        storage::TFieldDefinition definition;
        definition.Decode(definitions + size_t(i) * storage::TFieldDefinition::Size);
        TArcaParam &param =
            CreateParam(FieldTypeFromEngine(definition.DataType, definition.SubType),
                        fromEngineText(definition.FieldName));
        const uint8_t *slot = valueRecord + definition.Offset;
        // The first byte of a slot tells whether there is a value; the value itself starts one
        // byte later.
        if (slot[0] == 0) {
            param.Clear();
            continue;
        }
        if (isBlobKind(param.DataType())) {
            // A size and the address of the bytes.
            const int32_t size = base::getI32(slot + 1);
            uintptr_t address = 0;
            // Copied bytewise, since the address sits five bytes into the slot and need not be
            // aligned for a pointer.
            std::memcpy(&address, slot + 5, sizeof address);
            param.SetBlobData(reinterpret_cast<const char *>(address), std::max(size, 0));
        } else {
            param.SetData(slot + 1);
        }
    }
}

// Reads a count, then for each parameter a name length, name, type byte, value size and value,
// null byte and bound byte. Type 0 has neither size nor value. An ftInteger called Qty takes 4 + 3
// + 1 + 4 + 4 + 1 + 1 = 18 bytes.
void TArcaParams::ReadData(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype size = data.size();
    qsizetype pos = 0;
    auto take = [&](qsizetype bytes) {
        // Every read passes through here. Comparing with what is left, and not adding to pos,
        // cannot overflow, and a negative length from the data is refused.
        if (bytes < 0 || size - pos < bytes)
            raiseComponentError(QStringLiteral("Invalid parameter data"));
        const uint8_t *at = p + pos;
        pos += bytes;
        return at;
    };
    const int32_t count = base::getI32(take(4));
    // Only cleared once the count has been read, so data too short for that leaves the old list. A
    // later error leaves the parameters read up to then.
    Clear();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t nameLength = base::getI32(take(4));
        const uint8_t *name = take(nameLength);
        const uint8_t type = *take(1);
        TArcaParam &param = CreateParam(
            storedFieldType(type),
            fromEngineText(std::string(reinterpret_cast<const char *>(name), size_t(nameLength))));
        if (type != 0) {
            const int32_t valueSize = base::getI32(take(4));
            const uint8_t *value = take(valueSize);
            if (isBlobKind(param.DataType())) {
                param.SetBlobData(reinterpret_cast<const char *>(value), valueSize);
            } else {
                // The native form read within its own bytes only.
                std::vector<uint8_t> copy(value, value + valueSize);
                // SetData does not know the length, so the copy is filled with zeros to at least
                // 35 bytes. That covers the widest fixed type even when the stored size is too
                // small, and the extra byte ends a text: 2 bytes become 35, 100 become 101.
                copy.resize(std::max<size_t>(copy.size() + 1, kBcdSize + 1), 0);
                param.SetData(copy.data());
            }
        }
        // The null byte follows the value, so a value already decoded is dropped again here.
        if (*take(1) != 0)
            param.Clear();
        // Comes last, because decoding the value may have set the bound flag on its own.
        param.SetBound(*take(1) != 0);
    }
}
