// Altering a closed table's properties, fields and indexes with the least
// work the change needs: records that change shape are rewritten into a new
// table swapped in at the end; changed indexes alone are rebuilt in place
// with a copy of the index file to fall back on; anything else only writes
// the new definitions. Records that cannot be carried over go to the
// data-lost callback, whose receiver decides whether to go on.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/cursor/made_tables.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"

#include <cstring>

namespace storage
{

namespace
{

// Key field lists hold these two negative values in place of a field number. They stand for no
// entry in the field definitions, so the code below compares them directly and leaves them
// unmapped; a 0 ends the list.
constexpr int16_t RecordIDField = -1;
constexpr int16_t RecordHashField = -2;

// Finds a definition by its number, not by its place in the array. Null means no field carries the
// number, and the caller has to test for it.
const TFieldDefinition *ByNumber(int16_t Number, uint16_t Count, const TFieldDefinition *Fields)
{
    for (uint16_t i = 0; i < Count; ++i)
        if (Fields[i].FieldNum == Number)
            return &Fields[i];
    return nullptr;
}

bool SameTextIgnoringCase(const std::string &A, const std::string &B)
{
    return CompareTextAnsi(A, B) == 0;
}

// Closes a database of a session when it goes out of scope.
struct TDirectoryHold {
    // Must belong to an open session, since the destructor reaches the session through it.
    TDataDirectory *Directory;
    ~TDirectoryHold() { Directory->DataSession()->CloseDataDirectory(Directory, false); }
};

} // namespace

// The answers of the data-lost receiver over one alter.
struct TDataCursor::TLossAnswers {
    // One instance serves a whole alter. Once StopAsking is set the callback is left alone and the
    // last value of Continue stands for every later loss.
    bool Continue = true;
    bool StopAsking = false;
};

// Tells whether stored records or their checks are affected. The field name is not compared, so a
// mere rename does not force a rewrite. The number is compared, so a field that changed place
// does. Of the subtypes only a plain field turned into an autoincrement one counts.
bool TDataCursor::FieldDefinitionChanged(const TFieldDefinition &Current,
                                         const TFieldDefinition &New)
{
    return Current.FieldNum != New.FieldNum || Current.DataType != New.DataType ||
           Current.DataSize != New.DataSize || Current.DataDecimals != New.DataDecimals ||
           Current.Required != New.Required || Current.CharCase != New.CharCase ||
           Current.Compression != New.Compression ||
           (New.SubType == fstAutoInc && Current.SubType == 0) ||
           !SameTextIgnoringCase(Current.Default, New.Default) ||
           !SameTextIgnoringCase(Current.Minimum, New.Minimum) ||
           !SameTextIgnoringCase(Current.Maximum, New.Maximum);
}

// Current comes from the table and lists its key fields by position; New comes from the caller and
// lists them by field number. It must therefore run before MapKeyFieldsToPositions has touched
// New. A key field number that no definition carries raises ARCA_OUTOFRANGE.
bool TDataCursor::IndexDefinitionChanged(const TIndexDefinition &Current,
                                         const TIndexDefinition &New, uint16_t NumberOfFields,
                                         const TFieldDefinition *FieldDefinitions) const
{
    if (Current.KeySize != New.KeySize || Current.KeyFieldCount != New.KeyFieldCount ||
        Current.KeyCaseInsensitive != New.KeyCaseInsensitive ||
        Current.KeyUnique != New.KeyUnique ||
        Current.KeyCompressionType != New.KeyCompressionType ||
        Current.NoKeyStatistics != New.NoKeyStatistics)
        return true;
    // The key field counts are known to be equal here, so stopping at the first 0 of New is
    // enough.
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && New.KeyFields[i] != 0; ++i) {
        const int16_t Number = New.KeyFields[i];
        if (Current.KeyDescendingFields[i] != New.KeyDescendingFields[i])
            return true;
        if (Number == RecordIDField || Number == RecordHashField) {
            if (Current.KeyFields[i] != Number)
                return true;
            continue;
        }
        const TFieldDefinition *Target = ByNumber(Number, NumberOfFields, FieldDefinitions);
        if (!Target)
            RaiseError(ARCA_OUTOFRANGE, std::to_string(Number));
        // Turns the stored position into a field before comparing. If the current key has -1 here
        // and the new one names field 3, the position is below 1 and the index counts as changed.
        const int16_t Position = Current.KeyFields[i];
        if (Position < 1 || Position > FDataTable->FieldCount())
            return true;
        const TFieldDefinition &Existing = *FDataTable->GetFieldDefinitionByPos(Position);
        if (Existing.FieldNum != Target->FieldNum || FieldDefinitionChanged(Existing, *Target))
            return true;
    }
    return false;
}

// Rewrites the key list in place from field numbers to positions starting at 1, and may run only
// once per definition. With fields numbered 3, 1, 2, a key on field 3 becomes position 1; a second
// run would take that 1 for a field number and turn it into position 2.
void TDataCursor::MapKeyFieldsToPositions(TIndexDefinition &Index, uint16_t NumberOfFields,
                                          const TFieldDefinition *FieldDefinitions)
{
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && Index.KeyFields[i] != 0; ++i) {
        const int16_t Number = Index.KeyFields[i];
        if (Number == RecordIDField || Number == RecordHashField)
            continue;
        for (uint16_t Pos = 0; Pos < NumberOfFields; ++Pos)
            if (FieldDefinitions[Pos].FieldNum == Number) {
                Index.KeyFields[i] = static_cast<int16_t>(Pos + 1);
                break;
            }
    }
}

void TDataCursor::AlterTable(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                             uint16_t NewUserMinorVersion, bool NewEncrypted,
                             const std::string &NewPassword, const std::string &NewDescription,
                             int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
                             int32_t NewLastAutoIncID,
                             const std::vector<std::string> *NewTextIndexStopWords,
                             const TCharSet &NewTextIndexSpaceChars,
                             const TCharSet &NewTextIndexIncludeChars, bool SuppressBackups, bool,
                             bool, uint16_t NumberOfFields, TFieldDefinition *FieldDefinitions,
                             uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions)
{
    // All conditions are tested before anything is opened or changed. The table must be closed on
    // entry, because the alter opens the cursor itself further down.
    CheckTransaction();
    CheckNotOpen();
    CheckExclusive();
    CheckNotReadOnly();
    // Rounded before the checks and the comparisons, so that 4097 is treated as 4104 throughout
    // and a size that rounds to the present one causes no rewrite.
    NewIndexPageSize = RoundUpToMultiple(NewIndexPageSize, 8);
    NewBlobBlockSize = RoundUpToMultiple(NewBlobBlockSize, 8);
    CheckTableDefinitions(NewLocaleID, NewEncrypted, NewPassword, NewIndexPageSize,
                          NewBlobBlockSize, NumberOfFields, FieldDefinitions, NumberOfIndexes,
                          IndexDefinitions, false);
    // Declared ahead of the cursor's guard and so destroyed after it: the cursor closes first,
    // then the temporary directory.
    TDirectoryHold Temp{OpenTempDataDirectory()};
    OpenCursor();
    // Closes the cursor on every way out, also after the rewrite has already closed it. An
    // exception leaving a destructor would end the program, hence the catch.
    struct TClose {
        TDataCursor &Cursor;
        ~TClose()
        {
            try {
                Cursor.CloseCursor(false);
            } catch (...) {
                // The alter's own failure is the one that counts.
            }
        }
    } Close{*this};
    SwitchIndex(PhysicalOrderPos);

    // Loads the table's present text index settings, which the next lines take as defaults. A null
    // stop word list or an empty character set means keep what the table has.
    GetTextIndexParams();
    std::vector<std::string> StopWords =
        NewTextIndexStopWords ? *NewTextIndexStopWords : StopWordList();
    const TCharSet SpaceChars =
        NewTextIndexSpaceChars == TCharSet{} ? FTextSpaceChars : NewTextIndexSpaceChars;
    const TCharSet IncludeChars =
        NewTextIndexIncludeChars == TCharSet{} ? FTextIncludeChars : NewTextIndexIncludeChars;
    // -1 likewise asks to keep the present value.
    if (NewLastAutoIncID == -1)
        NewLastAutoIncID = FDataTable->GetLastAutoIncID();

    // These properties shape the files or the records as a whole, so a difference in one of them
    // sends every record through a new table.
    bool Rewrite =
        NewEncrypted != FDataTable->Encrypted() || NewPassword != FDataTable->PasswordText() ||
        NewIndexPageSize != FDataTable->IndexPageSize() ||
        NewBlobBlockSize != FDataTable->BlobBlockSize() || NewLocaleID != FDataTable->LocaleID() ||
        NumberOfFields != FDataTable->FieldCount();
    // Runs only while the field counts are equal, which keeps each position valid in both the
    // table and the new definitions.
    for (int Pos = 1; !Rewrite && Pos <= NumberOfFields; ++Pos)
        Rewrite = FieldDefinitionChanged(*FDataTable->GetFieldDefinitionByPos(Pos),
                                         FieldDefinitions[Pos - 1]);
    TLossAnswers Answers;
    // The rewrite creates its table with all the new definitions and properties, so nothing below
    // applies to it.
    if (Rewrite) {
        AlterByRewrite(*Temp.Directory, Answers, NewLocaleID, NewUserMajorVersion,
                       NewUserMinorVersion, NewEncrypted, NewPassword, NewDescription,
                       NewIndexPageSize, NewBlobBlockSize, NewLastAutoIncID, StopWords, SpaceChars,
                       IncludeChars, SuppressBackups, NumberOfFields, FieldDefinitions,
                       NumberOfIndexes, IndexDefinitions);
        return;
    }

    // From here on the fields, the locale and the block sizes are known to match the table's. What
    // remains to find out is whether the indexes must be built again.
    const std::vector<std::string> Current = StopWordList();
    bool TextChanged =
        Current.size() != StopWords.size() || !(SpaceChars == FTextSpaceChars) ||
        !(IncludeChars == FTextIncludeChars) ||
        IndexDefinitionChanged(FDataTable->GetIndexDefinition(TextIndexSlot),
                               IndexDefinitions[TextIndexSlot], NumberOfFields, FieldDefinitions);
    // The lists have the same length if this loop runs at all. Words are compared pairwise, so the
    // same words in another order count as a change.
    for (size_t i = 0; !TextChanged && i < Current.size(); ++i)
        TextChanged =
            CompareLocaleStr(NewLocaleID, Current[i].c_str(), StopWords[i].c_str(), true, 0) != 0;
    // A different number of indexes settles it without a comparison, and also keeps the loop from
    // reading slots the table does not have.
    bool Reindex = TextChanged || NumberOfIndexes != IndexCount();
    // Slot 0 is not part of the count: with two indexes, slots 0, 1 and 2 are compared. The text
    // index sits in a slot of its own and was compared above.
    for (int Pos = 0; !Reindex && Pos <= NumberOfIndexes; ++Pos)
        Reindex = IndexDefinitionChanged(FDataTable->GetIndexDefinition(Pos), IndexDefinitions[Pos],
                                         NumberOfFields, FieldDefinitions);
    // Only now may the numbers become positions, since the comparisons above read them as numbers
    // and the calls below store them.
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos)
        MapKeyFieldsToPositions(IndexDefinitions[Pos], NumberOfFields, FieldDefinitions);
    MapKeyFieldsToPositions(IndexDefinitions[TextIndexSlot], NumberOfFields, FieldDefinitions);
    // False means the receiver stopped the alter and the old index file is back, so the new
    // definitions must not be written.
    if (Reindex && !AlterByReindex(*Temp.Directory, Answers, SuppressBackups, StopWords, SpaceChars,
                                   IncludeChars, TextChanged, NumberOfIndexes, IndexDefinitions))
        return;
    // Stored fields are numbered by position, as in a rewritten table. The number is set on a
    // copy, leaving the caller's array alone.
    for (int Pos = 1; Pos <= NumberOfFields; ++Pos) {
        TFieldDefinition Field = FieldDefinitions[Pos - 1];
        Field.FieldNum = static_cast<int16_t>(Pos);
        FDataTable->UpdateFieldDefinitionByPos(Pos, Field);
    }
    FDataTable->SetIndexCount(NumberOfIndexes);
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos)
        FDataTable->UpdateIndexDefinition(Pos, IndexDefinitions[Pos]);
    FDataTable->UpdateIndexDefinition(TextIndexSlot, IndexDefinitions[TextIndexSlot]);
    FDataTable->UpdateDataHeader(NewLocaleID, NewUserMajorVersion, NewUserMinorVersion,
                                 NewEncrypted, NewPassword, NewDescription, NewIndexPageSize,
                                 NewBlobBlockSize, NewLastAutoIncID);
    // Both headers are forced out because the change may consist of definitions alone, with no
    // record written.
    FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true});
}

// Expects key fields already mapped to positions. Returns false when the receiver chose to stop,
// after putting the saved index file back; the caller then writes no definitions.
bool TDataCursor::AlterByReindex(TDataDirectory &Temp, TLossAnswers &Lost, bool SuppressBackups,
                                 const std::vector<std::string> &StopWords,
                                 const TCharSet &SpaceChars, const TCharSet &IncludeChars,
                                 bool TextChanged, uint8_t NumberOfIndexes,
                                 const TIndexDefinition *IndexDefinitions)
{
    // Has to precede every change to the index, as this copy is what a stopped alter returns to.
    FDataTable->InternalBackupIndex(&Temp);
    // Every index is built afresh from the new definitions: one pass over
    // the records, whatever changed.
    FDataTable->SetIndexCount(NumberOfIndexes);
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos)
        FDataTable->SetIndexDefinition(Pos, IndexDefinitions[Pos]);
    FDataTable->SetIndexDefinition(TextIndexSlot, IndexDefinitions[TextIndexSlot]);
    FDataTable->EmptyIndex();
    // Whatever index the cursor had loaded went with the emptied file, so that state is dropped
    // before physical order is selected.
    FIndexPos = NoIndexLoadedPos;
    SwitchIndex(PhysicalOrderPos);
    if (TextChanged)
        SetTextIndexParams(&StopWords, SpaceChars, IncludeChars);
    // Set even if the text settings are the same, because the index has just been emptied.
    FTextParamsDirty = true;

    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    TKeyBuffer Key{};
    const int32_t Used = FDataTable->PhysicalRecordsUsed();
    bool Stopped = false;
    for (int32_t Number = 1; Number <= Used && !Stopped; ++Number) {
        // Works on a private copy and hands the buffer back at once, so no record stays held while
        // indexing or purging goes on.
        TRecord *Stored = FetchRecord(Number);
        std::memcpy(Record.data(), Stored->Buffer(), Record.size());
        PutRecord(Stored);
        // A record in use is known by its physical number, as every read
        // of the cursor gives it.
        if (GetRecordStatus(Record.data()) != rsFree)
            PutRecordNo(Number, Record.data());
        if (GetRecordStatus(Record.data()) == rsFree)
            continue;
        try {
            AddRecordToIndexes(Record.data(), Key.data(), Number);
        } catch (const EArcaEngineError &E) {
            // Only a key violation has an index to name; other failures are reported with an empty
            // context.
            const bool Duplicate = E.ErrorCode() == ARCA_KEYVIOL;
            if (!Lost.StopAsking)
                DoDataLost(Duplicate ? dlKeyViolation : dlUnknown,
                           Duplicate ? GetDataEngine().LastErrorIndexName() : std::string(),
                           Lost.Continue, Lost.StopAsking);
            Stopped = !Lost.Continue;
            // If records 4 and 9 share a unique key, 4 is indexed first and 9 fails. When the
            // receiver goes on, 9 is purged so that the data holds no record the unique index
            // refused. Purging is done in physical order, and not at all once the receiver stops.
            if (Duplicate && !Stopped) {
                SwitchIndex(PhysicalOrderPos);
                PurgeRecord(Number, 0);
            }
        }
        // Adding keys can leave another index selected; the next record is again fetched by
        // physical number.
        SwitchIndex(PhysicalOrderPos);
        Pacer.Done(Number, Used);
    }
    // Besides the file, everything cached from the new index must go: its buffers, the text
    // settings and the loaded index position. Otherwise the cursor would use them against the
    // restored file.
    if (Stopped) {
        FDataTable->InternalRestoreIndex(&Temp, false, true);
        FDataTable->FreeBuffers(false, true, true);
        FTextParamsRead = FTextParamsDirty = false;
        FIndexPos = NoIndexLoadedPos;
        return false;
    }
    FDataTable->InternalRestoreIndex(&Temp, true, SuppressBackups);
    Pacer.Finish();
    return true;
}

// Copies record by record into a table in the temporary directory and swaps it in only after a
// full pass, so a stop or an error leaves the old table in place. The caller's arrays are changed:
// fields are renumbered and key fields become positions.
void TDataCursor::AlterByRewrite(
    TDataDirectory &Temp, TLossAnswers &Lost, int32_t NewLocaleID, uint16_t NewUserMajorVersion,
    uint16_t NewUserMinorVersion, bool NewEncrypted, const std::string &NewPassword,
    const std::string &NewDescription, int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
    int32_t NewLastAutoIncID, const std::vector<std::string> &StopWords, const TCharSet &SpaceChars,
    const TCharSet &IncludeChars, bool SuppressBackups, uint16_t NumberOfFields,
    TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions)
{
    TDataSession *Session = FDataDirectory->DataSession();
    // Remembers whether the password was lent for this alter only. One the session already had
    // must survive it, so the guard below removes just the one added here.
    const bool AddedPassword = NewEncrypted && !Session->CheckForPassword(NewPassword);
    struct TPassword {
        TDataSession *Session;
        const std::string &Password;
        bool Added;
        ~TPassword()
        {
            if (Added)
                Session->DeletePassword(Password);
        }
    } Password{Session, NewPassword, AddedPassword};
    if (AddedPassword)
        Session->AddPassword(NewPassword);

    // The new table numbers its fields by position from the start: its BLOB
    // buffers and its text index find a field by its number. The numbers
    // given match the old fields to the new ones.
    std::vector<int16_t> MatchNumbers(NumberOfFields);
    // The order of these three loops matters: save the numbers, map the keys by them, then
    // overwrite them. With new fields given as 3, 1, MatchNumbers keeps {3, 1}, a key on field 3
    // becomes position 1, and the fields are renumbered 1, 2. An old field 2 then finds no match
    // and counts as deleted.
    for (uint16_t i = 0; i < NumberOfFields; ++i)
        MatchNumbers[i] = FieldDefinitions[i].FieldNum;
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos)
        MapKeyFieldsToPositions(IndexDefinitions[Pos], NumberOfFields, FieldDefinitions);
    MapKeyFieldsToPositions(IndexDefinitions[TextIndexSlot], NumberOfFields, FieldDefinitions);
    for (uint16_t i = 0; i < NumberOfFields; ++i)
        FieldDefinitions[i].FieldNum = static_cast<int16_t>(i + 1);

    auto New = std::make_unique<TDataCursor>(&Temp);
    New->SetTableName(Temp.GetTempDataTableName());
    // Errors raised on the temporary table then carry the name of the table the user knows.
    New->SetErrorTableName(ProperTableName());
    New->SetExclusive(true);
    New->CreateTable(NewLocaleID, NewUserMajorVersion, NewUserMinorVersion, NewEncrypted,
                     NewPassword, NewDescription, NewIndexPageSize, NewBlobBlockSize,
                     NewLastAutoIncID, &StopWords, SpaceChars, IncludeChars, true, NumberOfFields,
                     FieldDefinitions, NumberOfIndexes, IndexDefinitions, true);
    bool Stopped = false;
    try {
        // The records being copied already have their IDs, put into the target below, and copying
        // them is no insertion that triggers should see.
        New->SetSuppressRecordIDs(true);
        New->SetSuppressTriggers(true);
        New->SetIndexPos(PhysicalOrderPos);
        // Sets Stopped, which both loops test, so a report from deep inside a field ends the field
        // loop and then the record loop.
        const auto Report = [&](uint8_t Cause, const std::string &Context) {
            if (!Lost.StopAsking)
                DoDataLost(Cause, Context, Lost.Continue, Lost.StopAsking);
            Stopped = !Lost.Continue;
            return !Stopped;
        };
        TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
        std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
        std::vector<uint8_t> Target(static_cast<size_t>(New->RecordSize()));
        const int32_t Used = FDataTable->PhysicalRecordsUsed();
        for (int32_t Number = 1; Number <= Used && !Stopped; ++Number) {
            TRecord *Stored = FetchRecord(Number);
            std::memcpy(Record.data(), Stored->Buffer(), Record.size());
            PutRecord(Stored);
            if (GetRecordStatus(Record.data()) == rsFree)
                continue;
            PutRecordNo(Number, Record.data());
            // Clears away the preceding record. A field that no old value reaches keeps what this
            // call put there.
            New->InitRecord(Target.data());
            PutRecordID(GetRecordID(Record.data()), Target.data());
            for (int Pos = 1; Pos <= FDataTable->FieldCount() && !Stopped; ++Pos) {
                const TFieldDefinition &Old = PhysicalField(Pos);
                if (Old.Hidden)
                    continue;
                // Matches by the caller's original numbers, since the new table's own numbers are
                // positions by now.
                int NewPos = 0;
                for (uint16_t i = 0; i < NumberOfFields; ++i)
                    if (MatchNumbers[i] == Old.FieldNum)
                        NewPos = i + 1;
                // Comes before the test for null, so a deleted field is reported for each record
                // in use, even one with no value in it, until the receiver stops asking.
                if (NewPos == 0) {
                    Report(dlFieldDeletion, Old.FieldName);
                    continue;
                }
                const TFieldDefinition &Field = *New->GetFieldDefinitionByPos(NewPos);
                uint8_t *Slot = Target.data() + Field.Offset;
                // The first byte of a slot is the value flag. Null is carried over explicitly,
                // over anything InitRecord put there; a field of size 20 clears 21 bytes, flag
                // included.
                if (Record[Old.Offset] == 0) {
                    std::memset(Slot, 0, Field.DataSize + 1u);
                    continue;
                }
                if (Old.DataType == ftBlob) {
                    std::vector<uint8_t> Bytes;
                    // An unreadable BLOB costs this one value, if the receiver agrees, and not the
                    // whole alter.
                    try {
                        Bytes = ReadWholeBlob(static_cast<uint16_t>(Pos), Record.data());
                    } catch (const EArcaEngineError &) {
                        Report(dlFieldConversion, Old.FieldName);
                        continue;
                    }
                    if (Field.DataType == ftBlob) {
                        New->WriteWholeBlob(static_cast<uint16_t>(NewPos), Target.data(),
                                            Bytes.data(), static_cast<int32_t>(Bytes.size()));
                    } else if (Field.DataType == ftString && Old.SubType == fstMemo) {
                        // Keeps at least one zero byte at the end. A memo of 600 bytes going into
                        // a string field of size 21 is cut to 20 bytes, and no more than 512 are
                        // ever copied.
                        std::memset(Slot, 0, Field.DataSize + 1u);
                        Slot[0] = 1;
                        std::memcpy(Slot + 1, Bytes.data(),
                                    std::min<size_t>({Bytes.size(), 512, Field.DataSize - 1u}));
                    } else {
                        Report(dlFieldConversion, Old.FieldName);
                    }
                    continue;
                }
                const uint8_t *Value = Record.data() + Old.Offset + 1;
                if (Field.DataType == ftBlob) {
                    // A string gives its text up to the terminator, with the field size as limit
                    // in case there is none. Other types give their raw bytes at full size.
                    const size_t Size =
                        Old.DataType == ftString
                            ? strnlen(reinterpret_cast<const char *>(Value), Old.DataSize)
                            : Old.DataSize;
                    New->WriteWholeBlob(static_cast<uint16_t>(NewPos), Target.data(), Value,
                                        static_cast<int32_t>(Size));
                    continue;
                }
                // The conversion works in place, so the buffer must hold the larger of the two
                // forms: from size 10 to size 30 it takes 31 bytes, the spare one zero.
                std::vector<uint8_t> Buffer(std::max(Old.DataSize, Field.DataSize) + 1u, 0);
                std::memcpy(Buffer.data(), Value, Old.DataSize);
                if (!cursor::ConvertFieldValue(Old.DataType, Old.DataSize, Old.DataDecimals,
                                               Field.DataType, Field.DataSize, Field.DataDecimals,
                                               Buffer.data())) {
                    Report(dlFieldConversion, Old.FieldName);
                    continue;
                }
                // The flag is set only after a successful conversion, so a failed one never marks
                // the slot as filled by it.
                Slot[0] = 1;
                std::memcpy(Slot + 1, Buffer.data(), Field.DataSize);
            }
            // A record whose copying was broken off by a stop is not appended.
            if (!Stopped) {
                try {
                    New->AppendRecord(Target.data(), false);
                } catch (const EArcaEngineError &E) {
                    // A refused record is simply left out of the new table. The error code picks
                    // the cause to report and whether an index or a field is named with it.
                    New->FreeAllBlobs(true);
                    const uint16_t Code = E.ErrorCode();
                    if (Code == ARCA_KEYVIOL)
                        Report(dlKeyViolation, GetDataEngine().LastErrorIndexName());
                    else if (Code == ARCA_MINVALERR || Code == ARCA_MAXVALERR ||
                             Code == ARCA_REQDERR)
                        Report(dlValidityCheckFail, GetDataEngine().LastErrorFieldName());
                    else
                        Report(dlUnknown, {});
                }
            }
            // BLOBs opened for this record are released on both cursors before the next one, or
            // they would pile up over the table.
            New->FreeAllBlobs(true);
            FreeAllBlobs(false);
            Pacer.Done(Number, Used);
        }
        if (!Stopped) {
            // Raises the counter but never lowers it: with the new table at 80, a requested 50
            // leaves 80, while 100 is taken.
            if (New->DataTable()->GetLastAutoIncID() < NewLastAutoIncID)
                New->DataTable()->SetLastAutoIncID(NewLastAutoIncID);
            // Record IDs were copied, not handed out, so the old counter comes along; otherwise
            // new records could receive IDs already in use.
            New->DataTable()->SetLastRecordID(FDataTable->GetLastRecordID());
            // On the disk itself before the swap, which may drop the old files.
            New->FlushBuffers({.ForceFlush = true,
                               .ForceDataHeader = true,
                               .ForceIndexHeader = true,
                               .ForceBlobHeader = New->DataTable()->HasBlobs(),
                               .ForceOSFlush = true});
        }
        // Both tables must be closed before one is deleted or swapped for the other.
        New->CloseCursor(false);
        CloseCursor(false);
        Pacer.Finish();
    } catch (...) {
        // Removes the half-made table and lets the original error through; the swap has not
        // happened yet.
        DropMadeTable(*New);
        throw;
    }
    if (Stopped) {
        New->DeleteTable();
        return;
    }
    // A backup of the old files is asked for only when the table is on disk and the caller did not
    // suppress backups.
    FDataDirectory->SwapInRebuiltTable(New->DataDirectory(), New->TableName(), FTableName,
                                       !FDataDirectory->InMemory() && !SuppressBackups);
}

} // namespace storage
