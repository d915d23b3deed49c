// The current index: selecting it by position or name, its key
// description, keys built from record buffers and their partial forms, and
// the rebuild of the primary index of a table whose index file was lost.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include <algorithm>
#include <cstring>

namespace storage
{

int TDataCursor::IndexCount() const
{
    return FDataTable->IndexCount();
}

// Copies the description of the index at FIndexPos into the cursor's own fields, which the key
// building below reads. Physical order and the not-loaded state leave an empty description with a
// key size of 0.
void TDataCursor::LoadIndexInfo()
{
    // Cleared first because the loop below may stop early, and no slot may keep a field of the
    // previous index.
    FKeyFields.fill(0);
    FKeyFieldDefinitions.fill(nullptr);
    FKeyDescendingFields.fill(false);
    if (FIndexPos == PhysicalOrderPos || FIndexPos == NoIndexLoadedPos) {
        FIndexName.clear();
        FKeySize = 0;
        FKeyFieldCount = 0;
        FKeyCompressionType = 0;
        FKeyDescending = FKeyUnique = FKeyCaseInsensitive = FNoKeyStatistics = false;
        FKeyAllAscending = false;
        return;
    }
    const TIndexDefinition &Definition = FDataTable->GetIndexDefinition(FIndexPos);
    FIndexName = Definition.IndexName;
    FKeySize = Definition.KeySize;
    FKeyCompressionType = Definition.KeyCompressionType;
    FKeyDescending = Definition.KeyDescending;
    FKeyUnique = Definition.KeyUnique;
    FKeyCaseInsensitive = Definition.KeyCaseInsensitive;
    FNoKeyStatistics = Definition.NoKeyStatistics;
    FKeyFieldCount = 0;
    // Text-index keys are built whole and compare as plain bytes.
    const int FieldsOfKey = FIndexPos == TextIndexSlot ? 0 : Definition.KeyFieldCount;
    for (int i = 0; i < std::min<int>(FieldsOfKey, TIndexDefinition::MaxKeyFields); ++i) {
        const int16_t Number = Definition.KeyFields[static_cast<size_t>(i)];
        const TFieldDefinition *Field = FDataTable->GetFieldDefinitionByPos(Number);
        // A field number of 0, or one without a definition, ends the key's field list.
        if (Number == 0 || !Field)
            break;
        FKeyFields[static_cast<size_t>(i)] = Number;
        FKeyFieldDefinitions[static_cast<size_t>(i)] = Field;
        FKeyDescendingFields[static_cast<size_t>(i)] =
            Definition.KeyDescendingFields[static_cast<size_t>(i)];
        ++FKeyFieldCount;
    }
    FKeyAllAscending =
        !FKeyDescending && std::none_of(FKeyDescendingFields.begin(), FKeyDescendingFields.end(),
                                        [](bool Descending) { return Descending; });
    // A key longer than the buffers could hold comes from a damaged file.
    if (FKeySize > KeyBufferSize)
        RaiseIndexCorrupt();
}

// FIndexPos must change before LoadIndexInfo(), which reads it. The page copy is emptied, so the
// cursor has no valid position until the caller refreshes the range and repositions.
void TDataCursor::SwitchIndex(uint8_t Position)
{
    if (Position == FIndexPos)
        return;
    FIndexPos = Position;
    LoadIndexInfo();
    UpdateFiltersInEffect();
    FCurrentPage->Initialize(Position == PhysicalOrderPos ? -1 : Position);
    FCurrentPageSource = {};
}

void TDataCursor::SetIndexPos(uint8_t Value)
{
    if (Value == FIndexPos)
        return;
    if (Value != PhysicalOrderPos && Value > IndexCount())
        RaiseError(ARCA_INVALIDINDEXNAME, {}, std::to_string(Value));
    TCursorReadAccess Access(*this);
    // The range goes before the switch, as its bounds are keys laid out for the old index.
    // FCurrentRecord keeps its contents, so RepositionCurrentRecord() can build the new index's
    // key from it.
    ClearRange();
    SwitchIndex(Value);
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

void TDataCursor::SetIndexName(const std::string &Value)
{
    // FIndexName is empty in physical order, so an empty Value would match there without an index
    // being current; hence the second test.
    if (CompareTableName(Value, FIndexName) == 0 && !IsPhysicalNavigation())
        return;
    int Found = -1;
    for (int Pos = 0; Pos <= IndexCount() && Found < 0; ++Pos)
        if (CompareTableName(FDataTable->GetIndexDefinition(Pos).IndexName, Value) == 0)
            Found = Pos;
    if (Found < 0)
        RaiseError(ARCA_INVALIDINDEXNAME, {}, Value);
    TCursorReadAccess Access(*this);
    ClearRange();
    SwitchIndex(static_cast<uint8_t>(Found));
    RefreshRangeAndFilters();
    RepositionCurrentRecord();
}

// ---- Keys

void TDataCursor::GetKeyValues(const uint8_t *RecordBuffer, uint8_t *KeyBuffer) const
{
    std::memset(KeyBuffer, 0, FKeySize);
    int p = 0;
    for (int i = 0; i < FKeyFieldCount; ++i) {
        const TFieldDefinition &Field = *FKeyFieldDefinitions[static_cast<size_t>(i)];
        const int Part = GetFieldKeySize(Field) + 1;
        // The record ID and hash have no value flag: they always count.
        const bool Pseudo = Field.FieldNum < 0;
        const uint8_t *Value = RecordBuffer + Field.Offset + (Pseudo ? 0 : 1);
        if (Pseudo || RecordBuffer[Field.Offset] != 0) {
            KeyBuffer[p] = 1;
            FieldToKey(Field, Value, KeyBuffer + p + 1, FLocaleID, FKeyCaseInsensitive);
        }
        p += Part;
    }
    if (!FKeyUnique && p + 4 <= FKeySize)
        IntegerToKeyBytes(GetRecordID(RecordBuffer), KeyBuffer + p);
}

// Counts FieldCount whole fields, then PartialLength bytes of the next one with its flag byte. One
// whole field of 4 bytes and 3 bytes of the next give 5 + 4 = 9. The result never exceeds the key
// size.
int TDataCursor::PartialKeyLength(int FieldCount, uint16_t PartialLength) const
{
    int Length = 0;
    for (int i = 0; i < std::min<int>(FieldCount, FKeyFieldCount); ++i)
        Length += GetFieldKeySize(*FKeyFieldDefinitions[static_cast<size_t>(i)]) + 1;
    if (PartialLength != 0)
        Length += PartialLength + 1;
    return std::min<int>(Length, FKeySize);
}

// Completes a partial key from byte Length on, making it the lowest or highest key with that
// beginning. A descending field takes the opposite extreme.
void TDataCursor::FillKey(uint8_t *Key, int Length, bool Highest) const
{
    const TLocaleCharMap *CharMap =
        FLocaleID != 0 ? &GetDataEngine().GetLocaleCharMap(FLocaleID) : nullptr;
    int p = 0;
    for (int i = 0; i < FKeyFieldCount; ++i) {
        const TFieldDefinition &Field = *FKeyFieldDefinitions[static_cast<size_t>(i)];
        const int Part = GetFieldKeySize(Field) + 1;
        const bool High = Highest != KeyDescendingField(i);
        uint8_t Fill = High ? 255 : 0;
        for (int b = std::max(p, Length); b < p + Part && b < FKeySize; ++b) {
            // The flag byte takes the plain extreme; string bytes that of the
            // locale's collation.
            const bool TextByte = b > p && Field.DataType == ftString && CharMap;
            Key[b] = TextByte ? (*CharMap)[High ? 255 : 0] : Fill;
        }
        p += Part;
    }
    // What follows the fields, such as the record ID, belongs to no field and ignores their
    // direction.
    for (int b = std::max(p, Length); b < FKeySize; ++b)
        Key[b] = Highest ? 255 : 0;
}

// ---- The primary index of a lost index file

void TDataCursor::RebuildAutomaticPrimaryIndex()
{
    const uint8_t Saved = FIndexPos;
    SwitchIndex(0);
    // The count starts again from zero and grows with each record found in use.
    FDataTable->SetRecordCount(0);
    TKeyBuffer Key{};
    const int32_t Used = FDataTable->PhysicalRecordsUsed();
    for (int32_t Number = 1; Number <= Used; ++Number) {
        TRecord *Record = FetchRecord(Number);
        const bool InUse = Record->Status() != rsFree;
        // The key is built before PutRecord() gives the record back, since its buffer is only ours
        // until then.
        if (InUse)
            GetKeyValues(Record->Buffer(), Key.data());
        PutRecord(Record);
        if (InUse) {
            FDataTable->IncRecordCount();
            AddKey(Key.data(), Number);
        }
    }
    SwitchIndex(Saved);
}

void TDataCursor::RebuildPrimaryIndex()
{
    TCursorWriteAccess Access(*this);
    RebuildAutomaticPrimaryIndex();
    // Marked before the flush, which forces the index header out. The write access ends after
    // both.
    FDataTable->IndexFile().MarkIndexesRebuilt();
    FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true});
}

} // namespace storage
