// Field values inside record buffers and the cursor's field definitions.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage
{

// Finds field definitions by 1-based position or by name and moves values between record buffers
// and the caller's memory. An ordinary field is a flag byte at its Offset, 0 for blank, followed
// by the value. PutField stores through WriteFieldValue and then has CalculateExpressionFields
// work out the dependent fields from the same buffer and store them the same way.
TFieldDefinition *TDataCursor::GetFieldDefinitionByPos(int FieldIndex) const
{
    if (FieldIndex < 1 || FieldIndex > FFieldCount)
        RaiseError(ARCA_OUTOFRANGE, std::to_string(FieldIndex));
    return FFieldDefinitions[static_cast<size_t>(FieldIndex - 1)].get();
}

// Raises an error for an unknown name; FieldPosByName answers 0 and FieldExists false instead.
TFieldDefinition *TDataCursor::GetFieldDefinitionByName(const std::string &NameOfField) const
{
    for (const auto &Field : FFieldDefinitions)
        if (CompareTableName(Field->FieldName, NameOfField) == 0)
            return Field.get();
    RaiseError(ARCA_OUTOFRANGE, NameOfField);
}

int TDataCursor::FieldPosByName(const std::string &NameOfField) const
{
    for (size_t i = 0; i < FFieldDefinitions.size(); ++i)
        if (CompareTableName(FFieldDefinitions[i]->FieldName, NameOfField) == 0)
            return static_cast<int>(i + 1);
    return 0;
}

bool TDataCursor::FieldExists(const std::string &NameOfField) const
{
    for (const auto &Field : FFieldDefinitions)
        if (CompareTableName(Field->FieldName, NameOfField) == 0)
            return true;
    return false;
}

// Counts positions in the table's own field list, not in the cursor's FFieldDefinitions.
const TFieldDefinition &TDataCursor::PhysicalField(int Pos) const
{
    const TFieldDefinition *Field = FDataTable->GetFieldDefinitionByPos(Pos);
    if (!Field)
        RaiseError(ARCA_OUTOFRANGE, std::to_string(Pos));
    return *Field;
}

namespace
{

bool IsPseudoField(const TFieldDefinition &Field)
{
    return Field.FieldNum < 0;
}

// A BLOB moves 4 bytes between record and caller, whatever its DataSize.
int ValueSize(const TFieldDefinition &Field)
{
    return Field.DataType == ftBlob ? 4 : Field.DataSize;
}

} // namespace

// FieldNum is a position in the cursor's list, not the FieldNum of a definition. A null
// FieldBuffer only asks whether the field is blank; otherwise the bytes are copied even for a
// blank field.
bool TDataCursor::GetField(int FieldNum, const uint8_t *RecordBuffer, bool &IsBlank,
                           void *FieldBuffer) const
{
    const TFieldDefinition &Field = *GetFieldDefinitionByPos(FieldNum);
    // Fields with negative numbers have no flag byte: their value starts at Offset itself and is
    // never blank.
    if (IsPseudoField(Field)) {
        IsBlank = false;
        if (FieldBuffer)
            std::memcpy(FieldBuffer, RecordBuffer + Field.Offset, Field.DataSize);
        return true;
    }
    IsBlank = RecordBuffer[Field.Offset] == 0;
    if (FieldBuffer)
        std::memcpy(FieldBuffer, RecordBuffer + Field.Offset + 1,
                    static_cast<size_t>(ValueSize(Field)));
    return !IsBlank;
}

void TDataCursor::PutField(int FieldNum, uint8_t *RecordBuffer, const void *FieldBuffer,
                           bool BlobEmpty, bool WriteToExpressions)
{
    const TFieldDefinition &Field = *GetFieldDefinitionByPos(FieldNum);
    // Writes to these fields are dropped without an error.
    if (IsPseudoField(Field) || (Field.ExpressionField && !WriteToExpressions))
        return;
    WriteFieldValue(Field, RecordBuffer, FieldBuffer, BlobEmpty);
    if (!Field.ExpressionField)
        CalculateExpressionFields(RecordBuffer);
}

void TDataCursor::WriteFieldValue(const TFieldDefinition &Field, uint8_t *RecordBuffer,
                                  const void *FieldBuffer, bool BlobEmpty) const
{
    uint8_t *Flag = RecordBuffer + Field.Offset;
    uint8_t *Value = Flag + 1;
    if (!FieldBuffer) {
        // A blank BLOB loses only its flag; its 4 bytes stay as they are.
        if (Field.DataType != ftBlob)
            std::memset(Value, 0, Field.DataSize);
        *Flag = 0;
        return;
    }
    switch (Field.DataType) {
    case ftString: {
        const auto *Text = static_cast<const char *>(FieldBuffer);
        // Leaves room for a closing zero: with DataSize 21 at most 20 characters are taken.
        std::string Stored(Text, strnlen(Text, Field.DataSize > 0 ? Field.DataSize - 1u : 0u));
        // A text of spaces alone becomes empty here and is stored as blank, except in a
        // fixed-length field.
        if (Field.SubType != fstFixedChar)
            while (!Stored.empty() && Stored.back() == ' ')
                Stored.pop_back();
        if (Field.CharCase == 1)
            LocaleLowerCase(FLocaleID, Stored);
        else if (Field.CharCase == 2)
            LocaleUpperCase(FLocaleID, Stored);
        // Clears the whole value first, or the tail of a longer old text would stay behind the new
        // one.
        std::memset(Value, 0, Field.DataSize);
        std::memcpy(Value, Stored.data(), Stored.size());
        *Flag = Stored.empty() ? 0 : 1;
        break;
    }
    case ftBlob: {
        std::memcpy(Value, FieldBuffer, 4);
        // Only a negative value changes the flag, and only then does BlobEmpty matter.
        if (base::getI32(Value) < 0)
            *Flag = BlobEmpty ? 0 : 1;
        break;
    }
    case ftBoolean: {
        // Any nonzero input is stored as 1.
        base::putU16(Value, base::getU16(static_cast<const uint8_t *>(FieldBuffer)) != 0);
        *Flag = 1;
        break;
    }
    default:
        std::memcpy(Value, FieldBuffer, Field.DataSize);
        *Flag = 1;
        break;
    }
}

// Goes through the fields by position, so an expression that reads another expression field sees
// its new value only if that field comes earlier. FCalculatingFields stops a second run while
// ExpressionFieldValue is reading.
void TDataCursor::CalculateExpressionFields(uint8_t *RecordBuffer)
{
    if (!FHasExpressionFields || FCalculatingFields)
        return;
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        const TFieldDefinition &Field = *GetFieldDefinitionByPos(Pos);
        if (!Field.ExpressionField || !Field.ExpressionTokens)
            continue;
        // The tree is the mapping's; evaluating it only fills its values.
        auto &Expression =
            *static_cast<cursor::TExpToken *>(const_cast<void *>(Field.ExpressionTokens.get()));
        cursor::EvaluateExpression(Expression, RecordBuffer, this, ExpressionFieldValue, FLocaleID,
                                   FilterTextSearch);
        if (Expression.IsNull) {
            WriteFieldValue(Field, RecordBuffer, nullptr, false);
            continue;
        }
        // A result shorter than the field is widened with zero bytes.
        std::vector<uint8_t> Value(
            static_cast<size_t>(std::max<int32_t>(ValueSize(Field) + 1, Expression.DataSize())));
        // A 4-byte result for an 8-byte field gets a 9-byte buffer: 4 bytes copied, 5 left zero.
        // The copy never reads past the token's own buffer.
        std::memcpy(Value.data(), Expression.Value(),
                    static_cast<size_t>(
                        std::min<int32_t>(Expression.DataSize(), Expression.ValueBufferSize())));
        WriteFieldValue(Field, RecordBuffer, Value.data(), false);
    }
}

// Clears the part behind the stored record, so fields kept there start out blank. FRecordSize must
// not be smaller than the table's record size, or the unsigned subtraction wraps.
void TDataCursor::CopyStoredRecord(uint8_t *Into, const uint8_t *Stored) const
{
    const size_t StoredSize = static_cast<size_t>(FDataTable->RecordSize());
    std::memcpy(Into, Stored, StoredSize);
    std::memset(Into + StoredSize, 0, static_cast<size_t>(FRecordSize) - StoredSize);
}

} // namespace storage
