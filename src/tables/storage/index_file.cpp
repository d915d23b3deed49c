/*
 * Keeps the header and the index definitions of a table's index file in memory and moves them to
 * and from disk, on top of the page buffers of TBufferedFile. The 512-byte header is followed by
 * one area of definitions: slot 0 is the primary index, slots 1 to IndexCount the secondaries and
 * TextIndexSlot the text index. Setters change memory and mark FHeader.IsDirty or
 * FIndexesAreDirty; WriteHeader and WriteIndexDefinitions store what is marked. The header also
 * holds a root page number per slot, 0 meaning no tree. Key sizes depend on the field definitions
 * of the table's data file.
 */
#include "tables/storage/index_file.h"

#include "tables/storage/data_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

#include <algorithm>
#include <cstring>

namespace storage
{

const char *const TextIndexName = "Sys Text";

namespace
{

constexpr int MaxIndexNameLength = 60;
constexpr int TextIndexKeySize = 68;
// Bytes a non-unique key has on top of its fields: a key of one 10-byte field takes 11 bytes when
// unique and 15 when not.
constexpr int NonUniqueTail = 4;
constexpr const char *PrimaryIndexName = "Primary";

// Counts the field numbers up to the first 0, which ends the list. KeyFieldCount is stored
// separately, and VerifyHeader compares the two.
int KeyFieldEntries(const TIndexDefinition &Definition)
{
    int count = 0;
    while (count < TIndexDefinition::MaxKeyFields && Definition.KeyFields[count] != 0)
        ++count;
    return count;
}

// Moves the later fields down together with their descending flags, as both arrays share one
// position. Removing At 1 from fields 3, 7, 9 leaves 3, 9, 0. KeySize and KeyFieldCount are not
// changed here.
void RemoveKeyField(TIndexDefinition &Definition, int At)
{
    for (int i = At; i + 1 < TIndexDefinition::MaxKeyFields; ++i) {
        Definition.KeyFields[i] = Definition.KeyFields[i + 1];
        Definition.KeyDescendingFields[i] = Definition.KeyDescendingFields[i + 1];
    }
    Definition.KeyFields[TIndexDefinition::MaxKeyFields - 1] = 0;
    Definition.KeyDescendingFields[TIndexDefinition::MaxKeyFields - 1] = false;
}

} // namespace

TIndexFile::TIndexFile(TDataEngine &Engine, StorageTable *DataTable)
    : TBufferedFile(Engine, DataTable)
{
}

// Field number -1 in first place marks this index, which is how AddPrimaryIndex knows it may be
// replaced. KeySize 5 must equal what KeyFieldsSize gives for -1, without a tail because the index
// is unique; otherwise VerifyHeader reports it.
TIndexDefinition TIndexFile::AutomaticPrimaryIndex()
{
    TIndexDefinition definition;
    definition.KeySize = 5;
    definition.KeyUnique = true;
    definition.KeyFieldCount = 1;
    definition.KeyFields[0] = -1;
    return definition;
}

std::unique_ptr<TBuffer> TIndexFile::CreateBuffer()
{
    return std::make_unique<TPage>(this);
}

void TIndexFile::RaiseBuffersCorrupt() const
{
    RaiseError(ARCA_INDEXCORRUPT);
}

void TIndexFile::RaiseIndexError(uint16_t ErrorCode, const std::string &IndexName,
                                 const std::string &FieldName) const
{
    FDataEngine.RaiseError(ErrorCode, {}, {}, GetProperDataDirectoryName(), GetProperFileName(),
                           FieldName, IndexName);
}

void TIndexFile::CheckMaximumSize()
{
    if (FileSize() > FDataEngine.MaximumFileSize())
        RaiseError(ARCA_TABLEFULL);
}

void TIndexFile::IncIOBlocksUsed()
{
    ++FHeader.NextEndingPage;
    FHeader.IsDirty = true;
}

int32_t TIndexFile::GetMaxBuffers() const
{
    return MaxBuffersFor(FDataEngine.MaxIndexBufferSize, FDataEngine.MaxIndexBufferCount);
}

const TFieldDefinition *TIndexFile::TableField(int FieldNum) const
{
    TDataFile *data = FDataTable ? FDataTable->DataFile() : nullptr;
    return data ? data->GetFieldDefinitionByNumber(FieldNum) : nullptr;
}

// The page size comes from the data file, so that file's header has to be read first; without a
// data file, 0 is passed to CheckedBlockSize.
void TIndexFile::TakeIndexPageSize()
{
    TDataFile *data = FDataTable ? FDataTable->DataFile() : nullptr;
    FIndexPageSize =
        CheckedBlockSize(data ? data->IndexPageSize() : 0, MinIndexPageSize, MaxIndexPageSize);
}

void TIndexFile::CreateFile()
{
    TakeIndexPageSize();
    TBufferedFile::CreateFile();
    FHeader = TIndexHeader{};
    FIndexDefinitions.fill(TIndexDefinition{});
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.FileSignature = FDataEngine.SignatureDigest();
    // Page numbers start at 1, because 0 stands for no page.
    FHeader.NextEndingPage = 1;
    FHeader.IsDirty = true;
    InitializeBuffers();
}

// The header comes before the definitions, since IndexCount decides how many are decoded, and the
// buffers come last, once page size and header are known. If a step raises, the file is closed and
// the header reset before the error goes on.
void TIndexFile::OpenFile()
{
    TBufferedFile::OpenFile();
    try {
        TakeIndexPageSize();
        FHeader = TIndexHeader{};
        FIndexDefinitions.fill(TIndexDefinition{});
        ReadHeader();
        TakeVersionAndSignature(FHeader);
        if (FHeader.IndexCount > MaxSecondaryIndexes)
            RaiseError(ARCA_HEADERCORRUPT);
        ReadIndexDefinitions();
        InitializeBuffers();
    } catch (...) {
        TBufferedFile::CloseFile();
        FHeader = TIndexHeader{};
        throw;
    }
}

void TIndexFile::CloseFile()
{
    FIndexDefinitions.fill(TIndexDefinition{});
    TBufferedFile::CloseFile();
}

void TIndexFile::ReadHeader()
{
    // A cut index file is a missing one: the table rebuilds it from the
    // records.
    ReadHeaderRecord(FHeader, true, ARCA_READERR);
    // The table reads its headers again after opening: the mend stays.
    if (SignatureMended())
        TakeVersionAndSignature(FHeader);
}

bool TIndexFile::WriteHeader(bool ForceHeader)
{
    return WriteHeaderRecord(FHeader, ForceHeader, true);
}

void TIndexFile::UpdateHeaderStamp()
{
    AdvanceHeaderStamp(FHeader);
}

// Drops the roots and the free page and starts again at page 1. IndexCount and the definitions are
// not touched here, so the indexes stay defined but have no trees.
void TIndexFile::ClearHeader()
{
    TBufferedFile::ClearHeader();
    FHeader.VersionNum = CurrentVersionNum;
    FHeader.UpdateStamp = 0;
    FHeader.NextEndingPage = 1;
    FHeader.NextFreePage = 0;
    FHeader.RootPages.fill(0);
    FHeader.DataRootPages.fill(0);
    FHeader.IsDirty = true;
}

// The area is read whole because it is decrypted as one unit. Slot n starts n * 768 bytes into it,
// so slot 2 lies at 1,536, which is 2,048 in the file. Slots above IndexCount, other than the text
// slot, are not decoded and keep what they hold.
void TIndexFile::ReadIndexDefinitions()
{
    std::vector<uint8_t> area(IndexDefinitionsSize);
    {
        TFileSectionGuard guard(*this);
        Seek(0, TIndexHeader::Size);
        if (Read(area.data(), IndexDefinitionsSize, true) != IndexDefinitionsSize)
            RaiseError(ARCA_READERR);
    }
    DecryptUnit(area.data(), IndexDefinitionsSize);
    // The header can be read again after the open, without OpenFile's check of the count, so it is
    // capped before it serves as a slot number.
    const int count = std::min<int>(FHeader.IndexCount, MaxSecondaryIndexes);
    for (int slot = 0; slot <= count; ++slot)
        FIndexDefinitions[slot].Decode(area.data() + slot * TIndexDefinition::Size);
    FIndexDefinitions[TextIndexSlot].Decode(area.data() + TextIndexSlot * TIndexDefinition::Size);
    FIndexesAreDirty = false;
}

// Builds the area from zeros, so unused slots are stored as zeros and a deleted index leaves
// nothing behind. Returns true when something was written. The dirty flag is cleared last and
// stays set when a step raises.
bool TIndexFile::WriteIndexDefinitions(bool Force)
{
    if (!Force && !FIndexesAreDirty)
        return false;
    std::vector<uint8_t> area(IndexDefinitionsSize, 0);
    const int count = std::min<int>(FHeader.IndexCount, MaxSecondaryIndexes);
    for (int slot = 0; slot <= count; ++slot)
        FIndexDefinitions[slot].Encode(area.data() + slot * TIndexDefinition::Size);
    FIndexDefinitions[TextIndexSlot].Encode(area.data() + TextIndexSlot * TIndexDefinition::Size);
    EncryptUnit(area.data(), IndexDefinitionsSize);
    WriteArea(TIndexHeader::Size, area.data(), IndexDefinitionsSize);
    if (ForceBufferFlush())
        Flush();
    FIndexesAreDirty = false;
    return true;
}

int32_t TIndexFile::GetRootPageNumber(int Pos) const
{
    return Pos >= 0 && Pos < TIndexHeader::SlotCount ? FHeader.RootPages[Pos] : 0;
}

void TIndexFile::SetRootPageNumber(int Pos, int32_t Value)
{
    if (Pos >= 0 && Pos < TIndexHeader::SlotCount && FHeader.RootPages[Pos] != Value) {
        FHeader.RootPages[Pos] = Value;
        FHeader.IsDirty = true;
    }
}

int32_t TIndexFile::GetDataRootPageNumber(int Pos) const
{
    return Pos >= 0 && Pos < TIndexHeader::SlotCount ? FHeader.DataRootPages[Pos] : 0;
}

void TIndexFile::SetDataRootPageNumber(int Pos, int32_t Value)
{
    if (Pos >= 0 && Pos < TIndexHeader::SlotCount && FHeader.DataRootPages[Pos] != Value) {
        FHeader.DataRootPages[Pos] = Value;
        FHeader.IsDirty = true;
    }
}

// Freed pages go before growth: with NextFreePage 4 and NextEndingPage 9 the answer is 4, with
// NextFreePage 0 it is 9. Neither number is moved here.
int32_t TIndexFile::GetNextFreePageNumber() const
{
    return FHeader.NextFreePage != 0 ? FHeader.NextFreePage : FHeader.NextEndingPage;
}

void TIndexFile::SetNextFreePageNumber(int32_t Value)
{
    if (FHeader.NextFreePage != Value) {
        FHeader.NextFreePage = Value;
        FHeader.IsDirty = true;
    }
}

void TIndexFile::SetIndexCount(int Value)
{
    // Clamped before the cast to one byte, where 300 would become 44.
    FHeader.IndexCount = static_cast<uint8_t>(std::clamp(Value, 0, MaxSecondaryIndexes));
    FHeader.IsDirty = true;
}

// A position outside the slots is clamped: -1 gives the primary, 40 the last slot. The reference
// points into the live array, so it shows later changes such as the shifts of DeleteIndex.
const TIndexDefinition &TIndexFile::GetIndexDefinition(int Pos) const
{
    return FIndexDefinitions[static_cast<size_t>(std::clamp(Pos, 0, TIndexHeader::SlotCount - 1))];
}

// Sets the root page to 0, as a tree built for the old key would not fit the new one. The data
// root page is left to the callers, and the slot's KeyForeign members keep their values.
void TIndexFile::SetIndexDefinition(int Pos, const TIndexDefinition &Definition)
{
    if (Pos < 0 || Pos >= TIndexHeader::SlotCount)
        return;
    TIndexDefinition &slot = FIndexDefinitions[static_cast<size_t>(Pos)];
    slot.IndexName = Definition.IndexName;
    slot.KeySize = Definition.KeySize;
    slot.KeyDescending = Definition.KeyDescending;
    slot.KeyCaseInsensitive = Definition.KeyCaseInsensitive;
    slot.KeyUnique = Definition.KeyUnique;
    slot.KeyCompressionType = Definition.KeyCompressionType;
    slot.NoKeyStatistics = Definition.NoKeyStatistics;
    slot.KeyFieldCount = Definition.KeyFieldCount;
    slot.KeyFields = Definition.KeyFields;
    slot.KeyDescendingFields = Definition.KeyDescendingFields;
    slot.IndexChanged = false;
    slot.RemoveIndex = false;
    SetRootPageNumber(Pos, 0);
    FIndexesAreDirty = true;
    FHeader.IsDirty = true;
}

// Unlike SetIndexDefinition this keeps the root page, KeySize and KeyFieldCount, so the new field
// numbers and flags must describe the same keys the tree already holds.
void TIndexFile::UpdateIndexDefinition(int Pos, const TIndexDefinition &Definition)
{
    if (Pos < 0 || Pos >= TIndexHeader::SlotCount)
        return;
    TIndexDefinition &slot = FIndexDefinitions[static_cast<size_t>(Pos)];
    slot.IndexName = Definition.IndexName;
    slot.KeyFields = Definition.KeyFields;
    slot.KeyDescendingFields = Definition.KeyDescendingFields;
    FIndexesAreDirty = true;
}

// The count is tested first because it bounds the walk over an array of 128. A number without a
// field definition passes; only a known BLOB field is refused.
void TIndexFile::CheckKeyFields(const TIndexDefinition &Definition,
                                const std::string &IndexName) const
{
    if (Definition.KeyFieldCount > TIndexDefinition::MaxKeyFields)
        RaiseIndexError(ARCA_INDEXLIMIT, IndexName);
    for (int i = 0; i < Definition.KeyFieldCount; ++i) {
        const TFieldDefinition *field = TableField(Definition.KeyFields[i]);
        if (field && field->DataType == ftBlob)
            RaiseIndexError(ARCA_SEARCHCOLREQD, IndexName, field->FieldName);
    }
}

void TIndexFile::AddPrimaryIndex(const TIndexDefinition &Definition)
{
    const TIndexDefinition &current = FIndexDefinitions[0];
    // The slot may be filled when it is blank (KeySize 0) or holds the automatic index (first
    // field -1). Another primary must be deleted first, which puts the automatic one back.
    if (current.KeySize != 0 && current.KeyFields[0] != -1)
        RaiseIndexError(ARCA_PRIMARYKEYREDEFINE, PrimaryIndexName);
    CheckKeyFields(Definition, PrimaryIndexName);
    TIndexDefinition primary = Definition;
    primary.IndexName.clear();
    primary.KeyUnique = true;
    SetIndexDefinition(0, primary);
    SetRootPageNumber(0, 0);
    SetDataRootPageNumber(0, 0);
}

// All checks come before the first change, so a refusal leaves count and slots as they were. With
// IndexCount 2 the new index goes to slot 3, with no tree yet.
void TIndexFile::AddSecondaryIndex(const TIndexDefinition &Definition)
{
    if (FHeader.IndexCount >= MaxSecondaryIndexes)
        RaiseIndexError(ARCA_INDEXLIMIT, Definition.IndexName);
    if (Definition.KeyFieldCount > TIndexDefinition::MaxKeyFields)
        RaiseIndexError(ARCA_INDEXLIMIT, Definition.IndexName);
    const std::string name = TrimText(Definition.IndexName);
    if (name.empty())
        RaiseIndexError(ARCA_INDEXNAMEREQUIRED, Definition.IndexName);
    if (!IsIdentStartChar(name[0]))
        RaiseIndexError(ARCA_INVALIDINDEXNAME, Definition.IndexName);
    for (int slot = 1; slot <= FHeader.IndexCount; ++slot)
        if (CompareTableName(FIndexDefinitions[static_cast<size_t>(slot)].IndexName, name) == 0)
            RaiseIndexError(ARCA_INDEXEXISTS, Definition.IndexName);
    CheckKeyFields(Definition, Definition.IndexName);
    const int slot = FHeader.IndexCount + 1;
    FHeader.IndexCount = static_cast<uint8_t>(slot);
    SetIndexDefinition(slot, Definition);
    SetRootPageNumber(slot, 0);
    SetDataRootPageNumber(slot, 0);
}

// With adjustment, a secondary's definition and both page numbers are overwritten by those above
// it, so slots 1 to IndexCount stay without gaps. Deleting slot 1 of 3 moves 2 to 1 and 3 to 2 and
// leaves IndexCount 2; a slot number above Pos held by a caller is then off by one. The pages of
// the tree are not freed here.
void TIndexFile::DeleteIndex(int Pos, bool AdjustIndexDefinitions)
{
    if (Pos < 0 || Pos >= TIndexHeader::SlotCount)
        return;
    if (Pos >= 1 && Pos <= MaxSecondaryIndexes && AdjustIndexDefinitions) {
        for (int slot = Pos; slot < MaxSecondaryIndexes; ++slot) {
            FIndexDefinitions[static_cast<size_t>(slot)] =
                FIndexDefinitions[static_cast<size_t>(slot + 1)];
            FHeader.RootPages[slot] = FHeader.RootPages[slot + 1];
            FHeader.DataRootPages[slot] = FHeader.DataRootPages[slot + 1];
        }
        FIndexDefinitions[MaxSecondaryIndexes] = TIndexDefinition{};
        FHeader.RootPages[MaxSecondaryIndexes] = 0;
        FHeader.DataRootPages[MaxSecondaryIndexes] = 0;
        if (FHeader.IndexCount > 0)
            --FHeader.IndexCount;
    } else if (!(Pos == 0 && AutoPrimaryIndex())) {
        FHeader.RootPages[Pos] = 0;
        // Only the primary slot falls back to the automatic index; a
        // secondary keeps its definition and loses its tree.
        if (Pos == 0)
            FIndexDefinitions[0] = AutomaticPrimaryIndex();
    }
    FHeader.IsDirty = true;
    FIndexesAreDirty = true;
}

// The primary has no name, as AddPrimaryIndex clears it, so an empty Name matches slot 0.
bool TIndexFile::IndexExists(const std::string &Name) const
{
    for (int slot = 0; slot <= FHeader.IndexCount && slot <= MaxSecondaryIndexes; ++slot)
        if (CompareTextAnsi(FIndexDefinitions[static_cast<size_t>(slot)].IndexName, Name) == 0)
            return true;
    return false;
}

// Adds 5 bytes for field number -1, 17 for -2 and the key size plus 1 for a table field, so -1
// with a 10-byte field makes 5 + 11 = 16. No fields give 0 and an unknown field gives -1. The tail
// of a non-unique key is not included.
int TIndexFile::KeyFieldsSize(const TIndexDefinition &Definition) const
{
    int size = 0;
    for (int i = 0; i < KeyFieldEntries(Definition); ++i) {
        const int number = Definition.KeyFields[i];
        if (number == -1) {
            size += 5;
        } else if (number == -2) {
            size += 17;
        } else {
            const TFieldDefinition *field = TableField(number);
            if (!field)
                return -1;
            size += GetFieldKeySize(*field) + 1;
        }
    }
    return size;
}

// 0 is valid and means no page. With 8 blocks in use, 1 to 8 pass and 9 does not.
bool TIndexFile::ValidPage(int32_t Page) const
{
    return Page == 0 || (Page >= 1 && Page <= std::max(IOBlocksUsed(), 0));
}

void TIndexFile::CheckHeader()
{
    VerifyHeader(nullptr, true);
}

bool TIndexFile::RepairHeader(StorageCursor *Cursor, bool VerifyOnly)
{
    return VerifyHeader(Cursor, VerifyOnly);
}

// Checks the definitions against the table's fields and, when repairing, mends them in memory.
// Each finding hands its message and its mend, a lambda, to THeaderFindings; the message is built
// first and so shows the old value. Within a slot the fields are cleaned up first, because key
// size and field count are then worked out from what is left.
bool TIndexFile::VerifyHeader(StorageCursor *Cursor, bool VerifyOnly)
{
    THeaderFindings findings(*this, Cursor, VerifyOnly);
    const bool repairing = findings.Repairing();
    auto finding = [&](const std::string &Message, const char *Ending, auto Mend) {
        findings.Report(Message, Ending, Mend);
    };
    const char *fixed = THeaderFindings::Fixed;
    const char *fieldRemoved = ", error fixed and field removed from index";
    auto nothing = [] {};
    const int dataArea = FIndexPageSize - TPageHeader::Size;

    if (!ValidPage(FHeader.NextFreePage))
        finding("Invalid free index page pointer", fixed, nothing);

    const int count = std::min<int>(FHeader.IndexCount, MaxSecondaryIndexes);
    for (int slot = 0; slot <= count; ++slot) {
        TIndexDefinition &index = FIndexDefinitions[static_cast<size_t>(slot)];
        // A mark left from an earlier run would get the index deleted at the end, so a repair
        // starts unmarked.
        if (repairing)
            index.RemoveIndex = false;
        if (slot > 0) {
            if (index.IndexName.empty() || !IsIdentStartChar(index.IndexName[0]))
                finding("Invalid index name for index " + index.IndexName, fixed, [&] {
                    index.IndexName = ("_" + index.IndexName).substr(0, MaxIndexNameLength);
                });
            if (index.IndexName.size() > MaxIndexNameLength)
                finding("Invalid index name (too long) for index " + index.IndexName, fixed,
                        [&] { index.IndexName.resize(MaxIndexNameLength); });
            // Only lower slots are compared, so of two equal names the first is kept and the later
            // one changed.
            for (int other = 1; other < slot; ++other) {
                if (CompareTableName(FIndexDefinitions[static_cast<size_t>(other)].IndexName,
                                     index.IndexName) == 0) {
                    finding("Duplicate index name for index " + index.IndexName, fixed,
                            [&] { index.IndexName = "_" + index.IndexName; });
                    break;
                }
            }
        } else if (!index.IndexName.empty() || !index.KeyUnique || index.KeyFields[0] == 0) {
            finding("Invalid primary index definition", fixed, [&] {
                index.IndexName.clear();
                index.KeyUnique = true;
                if (index.KeyFields[0] == 0)
                    index = AutomaticPrimaryIndex();
            });
        }
        // Key fields: a run of known, non-BLOB fields ended by 0.
        for (int i = 0; i < TIndexDefinition::MaxKeyFields; ++i) {
            const int number = index.KeyFields[i];
            if (number == 0) {
                // A 0 ends the list only if nothing but zeros follow. In 3, 0, 5 it is a gap and
                // is removed like a bad field, leaving 3, 5.
                bool gap = false;
                for (int j = i + 1; j < TIndexDefinition::MaxKeyFields; ++j)
                    gap = gap || index.KeyFields[j] != 0;
                if (!gap)
                    break;
            } else if (number == -1 || number == -2) {
                continue;
            } else {
                const TFieldDefinition *field = TableField(number);
                if (field && field->DataType != ftBlob)
                    continue;
            }
            finding("Invalid field number " + std::to_string(number) + " in index " +
                        index.IndexName,
                    fieldRemoved, [&] { RemoveKeyField(index, i); });
            // The removal moved the next field into place i, so that place is looked at again.
            // When only verifying, nothing has moved and the scan of this index stops.
            if (repairing)
                --i;
            else
                break;
        }
        const int entries = KeyFieldEntries(index);
        const int sum = KeyFieldsSize(index);
        // A key may fill at most a third of the page after its 13-byte header: with 4,096-byte
        // pages, 4,083 / 3 = 1,361 bytes. The index is only marked here, as deleting it now would
        // shift slots under the loop.
        if (sum < 1 || sum > MaxKeyLength || sum > dataArea / 3) {
            finding("Invalid key size of " + std::to_string(sum) + " for index " + index.IndexName,
                    ", error fixed and index removed", [&] { index.RemoveIndex = true; });
        } else {
            const int keySize = sum + (index.KeyUnique ? 0 : NonUniqueTail);
            if (index.KeySize != keySize)
                finding("Invalid key size of " + std::to_string(index.KeySize) + " for index " +
                            index.IndexName,
                        fixed, [&] { index.KeySize = static_cast<uint16_t>(keySize); });
        }
        // An index without fields already failed the size check, so its count is not reported too.
        if (index.KeyFieldCount != entries && entries >= 1)
            finding("Invalid key field count of " + std::to_string(index.KeyFieldCount) +
                        " for index " + index.IndexName,
                    fixed, [&] { index.KeyFieldCount = static_cast<uint8_t>(entries); });
        if (!ValidPage(FHeader.RootPages[slot]))
            finding("Invalid root page pointer for index " + index.IndexName, fixed, nothing);
        if (!ValidPage(FHeader.DataRootPages[slot]))
            finding("Invalid data root page pointer for index " + index.IndexName, fixed, nothing);
    }

    // The text index lies outside the run of secondaries and is checked on its own. Its key size
    // is a constant, not a sum over its fields.
    TIndexDefinition &text = FIndexDefinitions[TextIndexSlot];
    if (text.IndexName != TextIndexName || text.KeySize != TextIndexKeySize ||
        text.KeyCompressionType != kcFull || !text.NoKeyStatistics ||
        text.KeyFieldCount > TIndexDefinition::MaxKeyFields)
        finding("Invalid index definition for index " + text.IndexName, fixed, [&] {
            text.IndexName = TextIndexName;
            text.KeySize = TextIndexKeySize;
            text.KeyCompressionType = kcFull;
            text.NoKeyStatistics = true;
        });
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && text.KeyFields[i] != 0; ++i) {
        const TFieldDefinition *field = TableField(text.KeyFields[i]);
        const bool usable = field && (field->DataType == ftString ||
                                      (field->DataType == ftBlob && field->SubType == fstMemo));
        if (usable)
            continue;
        const std::string type = field ? DataTypeToSQLName(field->DataType, field->SubType,
                                                           field->DataSize, field->Decimals)
                                       : std::to_string(text.KeyFields[i]);
        finding("Invalid field type " + type + " in index " + text.IndexName, fieldRemoved,
                [&] { RemoveKeyField(text, i); });
        if (repairing)
            --i;
        else
            break;
    }
    if (!ValidPage(FHeader.RootPages[TextIndexSlot]))
        finding("Invalid root page pointer for index " + text.IndexName, fixed, nothing);
    if (!ValidPage(FHeader.DataRootPages[TextIndexSlot]))
        finding("Invalid data root page pointer for index " + text.IndexName, fixed, nothing);

    if (repairing) {
        // Goes from the highest slot down because DeleteIndex moves higher slots down. Going up
        // with 1 and 2 marked, deleting 1 would put 2 into slot 1, behind the loop.
        for (int slot = count; slot >= 0; --slot)
            if (FIndexDefinitions[static_cast<size_t>(slot)].RemoveIndex)
                DeleteIndex(slot, true);
        FHeader.VersionNum = CurrentVersionNum;
        // Marked even if nothing was found, so a repair has both header and definitions stored at
        // the next write.
        FHeader.IsDirty = true;
        FIndexesAreDirty = true;
        FreeBuffers();
    }
    return findings.Clean();
}

} // namespace storage
