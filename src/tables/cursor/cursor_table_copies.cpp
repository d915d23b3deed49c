// Whole-table copies: optimizing a table into fresh files in the order of
// one of its indexes, copying a table's structure (and records) under
// another name or into another database, and emptying an open table. The
// rebuilt table of an optimize replaces the old one only once every record
// was copied.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/made_tables.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/index_file.h"
#include "tables/storage/values/string_utils.h"

#include <algorithm>
#include <cstring>

namespace storage
{

namespace
{

// Closes a database of a session when it goes out of scope.
class TDirectoryHold
{
public:
    // Takes over the duty of closing Directory, which may be null. Declare the hold before any
    // cursor opened on the directory: locals are destroyed in reverse order, so the cursor then
    // goes first.
    explicit TDirectoryHold(TDataDirectory *Directory) : FDirectory(Directory) {}
    ~TDirectoryHold()
    {
        if (FDirectory)
            FDirectory->DataSession()->CloseDataDirectory(FDirectory, false);
    }
    // Not copyable, because two holds on one directory would close it twice.
    TDirectoryHold(const TDirectoryHold &) = delete;
    TDirectoryHold &operator=(const TDirectoryHold &) = delete;
    TDataDirectory *operator->() const { return FDirectory; }
    TDataDirectory *Get() const { return FDirectory; }

private:
    TDataDirectory *FDirectory;
};

} // namespace

// Closes the cursor and then deletes its table. Errors are swallowed because the callers run this
// inside a catch block and rethrow the first exception afterwards; an error thrown from here would
// replace it.
void DropMadeTable(TDataCursor &Made)
{
    try {
        Made.CloseCursor(false);
        Made.DeleteTable();
    } catch (...) {
    }
}

// Tells whether an index can exist in a table of FieldCount fields. The key list ends at the first
// 0 or after MaxKeyFields entries. With FieldCount 5, keys {2, 5, 0} pass and {2, 6, 0} fail at 6.
// The negative numbers for record ID and record hash pass, since they name no ordinary field.
bool TDataCursor::KeyFieldsWithin(const TIndexDefinition &Index, int FieldCount)
{
    constexpr int16_t RecordIDField = -1;
    constexpr int16_t RecordHashField = -2;
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && Index.KeyFields[i] != 0; ++i) {
        const int16_t Number = Index.KeyFields[i];
        if (Number > FieldCount && Number != RecordIDField && Number != RecordHashField)
            return false;
    }
    return true;
}

// Picks where a rebuilt table is made: the memory database for a memory table, the table's own
// directory when the engine is set that way, otherwise the session's private directory. The caller
// has to close the result, which OptimizeTable leaves to a TDirectoryHold.
TDataDirectory *TDataCursor::OpenTempDataDirectory() const
{
    TDataSession *Session = FDataDirectory->DataSession();
    if (FDataDirectory->InMemory())
        return Session->OpenDataDirectory("Memory", "Temp", false, false, false);
    if (GetDataEngine().TempTablesInDataDirectory)
        return Session->OpenDataDirectory(FDataDirectory->Name(), FDataDirectory->Directory(),
                                          false, false, false);
    const std::string Private = Session->PrivateDirectory();
    return Session->OpenDataDirectory(Private, Private, false, false, false);
}

// Returns the whole value as a byte vector, empty for a BLOB of size 0. The BLOB is opened and
// freed within the call, also when reading throws, so no handle is left behind on the source
// record.
std::vector<uint8_t> TDataCursor::ReadWholeBlob(uint16_t FieldNum, uint8_t *RecordBuffer)
{
    int32_t Size = 0;
    OpenBlob(FieldNum, RecordBuffer, bmRead, false, false, Size);
    std::vector<uint8_t> Bytes(static_cast<size_t>(std::max(Size, 0)));
    try {
        int32_t Got = 0;
        if (Size > 0)
            GetBlob(FieldNum, RecordBuffer, 0, Bytes.data(), Size, Got, false);
        // Only the bytes really read are kept: if 1000 were announced and 900 arrived, the vector
        // shrinks to 900 instead of ending in 100 zeros.
        Bytes.resize(static_cast<size_t>(Got));
    } catch (...) {
        FreeBlob(FieldNum, RecordBuffer, false, false);
        throw;
    }
    FreeBlob(FieldNum, RecordBuffer, false, false);
    return Bytes;
}

// Replaces the BLOB's content and leaves it open. CopyRecordsInto frees it with FreeAllBlobs once
// the record is appended; freeing it here would drop the buffer before the record is written.
void TDataCursor::WriteWholeBlob(uint16_t FieldNum, uint8_t *RecordBuffer, const uint8_t *Bytes,
                                 int32_t Size)
{
    int32_t Ignored = 0;
    OpenBlob(FieldNum, RecordBuffer, bmReadWrite, false, false, Ignored);
    // Cut to length 0 first, so that a shorter value keeps no tail of a longer one, and so that a
    // Size of 0 still leaves an empty BLOB.
    TruncateBlob(FieldNum, RecordBuffer, 0, false);
    if (Size > 0)
        PutBlob(FieldNum, RecordBuffer, 0, Bytes, Size, false);
}

// Decides whether CopyRecordsInto may read straight from the index leaves and the data file. That
// path goes round GetNextRecord, so anything applied during navigation, such as a range, a filter
// or a computed field, rules it out. It also needs a real index to walk, a table held exclusively
// so that the order cannot change meanwhile, and file blocks exactly one record long, since a run
// is cut up by that size.
bool TDataCursor::ReadsInIndexRuns() const
{
    return FExclusive && !FRangeInEffect && !FFiltersInEffect && !FHasExpressionFields &&
           !FCachedUpdates && !FDataTable->HasBlobs() && FIndexPos != PhysicalOrderPos && FIndexPos != TextIndexSlot &&
           FDataTable->DataFile()->IOBlockSize() == FDataTable->RecordSize();
}

// Returns the record numbers in the order of the active index without touching the records: down
// to the leftmost leaf, then right along the leaves. An index without a root page gives an empty
// list. Read access is held for the whole walk.
std::vector<int32_t> TDataCursor::IndexOrderRecordNumbers()
{
    TCursorReadAccess Access(*this);
    std::vector<int32_t> Numbers;
    int32_t PageNumber = GetRootPageNumber();
    if (PageNumber == 0)
        return Numbers;
    // Down the first entries to the leftmost leaf.
    for (int Depth = 0;; ++Depth) {
        // A sound tree reaches a leaf within MaxIndexLevels steps; the limit stops a descent
        // through damaged pages that lead back to each other.
        if (Depth > MaxIndexLevels)
            RaiseIndexCorrupt();
        // What is needed from the page is copied out before PutPage gives it back, and the checks
        // come after that, so raising an error leaves no page fetched.
        TPage *Page = FetchPage(PageNumber);
        const bool Leaf = Page->IsLeaf();
        const int32_t Child = Page->NumberOfKeys() > 0 ? Page->GetRecordNumber(1) : 0;
        PutPage(Page);
        if (Leaf)
            break;
        if (Child == 0)
            RaiseIndexCorrupt();
        PageNumber = Child;
    }
    // Along the leaves, each of which must point back at the one before: a
    // chain that does not has been damaged, and may circle.
    const int32_t PageCount = FDataTable->IndexFile().IOBlocksUsed();
    // Starts at 0 because the leftmost leaf must have no left neighbour. From then on it holds the
    // page just left: going from leaf 7 to leaf 12, leaf 12 must name 7 as its left page.
    int32_t Prior = 0;
    for (int32_t Visited = 0; PageNumber != 0; ++Visited) {
        TPage *Page = FetchPage(PageNumber);
        if (Visited > PageCount || !Page->IsLeaf() || Page->LeftNumber() != Prior) {
            PutPage(Page);
            RaiseIndexCorrupt();
        }
        for (int n = 1; n <= Page->NumberOfKeys(); ++n)
            Numbers.push_back(Page->GetRecordNumber(n));
        Prior = PageNumber;
        // A leaf without keys ends the walk, as in an index with no entries.
        PageNumber = Page->NumberOfKeys() > 0 ? Page->RightNumber() : 0;
        PutPage(Page);
    }
    return Numbers;
}

// Calls Each once for each record that is not free, in the order of Numbers, with the record's
// image in Record. The buffer is overwritten by the next record, so Each must take what it needs
// before it returns.
void TDataCursor::ReadRecordsInRuns(const std::vector<int32_t> &Numbers, uint8_t *Record,
                                    const std::function<void()> &Each)
{
    // The numbers are taken a slice at a time; a slice whose records lie
    // close together in the file is read in one transfer, the records of
    // any other one by one through the cache.
    constexpr size_t Slice = 4096;
    // The span allowed is four times the slice, 16384 numbers. A slice running from record 100 to
    // 5000 spans 4900 and is read as one run of 4901 records; one from 100 to 90000 would mostly
    // transfer records nobody asked for.
    constexpr int64_t Window = 4 * int64_t(Slice);
    TBufferedFile &File = *FDataTable->DataFile();
    const size_t ImageSize = static_cast<size_t>(File.IOBlockSize());
    std::vector<uint8_t> Run;
    for (size_t From = 0; From < Numbers.size(); From += Slice) {
        const size_t To = std::min(From + Slice, Numbers.size());
        const auto [Low, High] = std::minmax_element(Numbers.begin() + static_cast<long>(From),
                                                     Numbers.begin() + static_cast<long>(To));
        // Stays 0 when the slice is too scattered, which sends each of its records down the
        // single-record path below.
        int32_t Got = 0;
        if (int64_t(*High) - *Low < Window) {
            TCursorReadAccess Access(*this);
            Got = File.ReadUncached(*Low, *High - *Low + 1, Run);
        }
        for (size_t i = From; i < To; ++i) {
            const int32_t Number = Numbers[i];
            // The transfer may return fewer records than requested. With Low 100 and Got 50,
            // records 100 to 149 come from the run and the others are fetched through the cache.
            if (Number >= *Low && Number < *Low + Got) {
                CopyStoredRecord(Record, Run.data() + static_cast<size_t>(Number - *Low) * ImageSize);
            } else {
                TCursorReadAccess Access(*this);
                TRecord *Stored = FetchRecord(Number);
                CopyStoredRecord(Record, Stored->Buffer());
                PutRecord(Stored);
            }
            // The first byte of a record is its status; a free slot holds no record and is passed
            // over.
            if (Record[0] != rsFree)
                Each();
        }
    }
}

// Tells whether new records can be written as one block at the end of the data file. Keys must be
// added later, because AppendRecordBatch adds none, and BLOBs and text indexes need work record by
// record. The last condition means that no freed slot is waiting for reuse, so that a batch gets
// consecutive numbers.
bool TDataCursor::AppendsInBatches() const
{
    return FKeysAddedLater && !FDataTable->HasBlobs() && !HasTextIndex() && !FCachedUpdates &&
           !FResultSet && FDataTable->RecordSize() == FRecordSize &&
           FDataTable->DataFile()->IOBlockSize() == FRecordSize &&
           FDataTable->GetNextFreeRecordNumber() == FDataTable->PhysicalRecordsUsed() + 1;
}

// Finishes Count record images in place and writes them in one transfer. Validity is checked on
// the whole batch before anything is written, so one bad record keeps all of its batch out of the
// file. The images must lie FRecordSize bytes apart.
void TDataCursor::AppendRecordBatch(uint8_t *Images, size_t Count, bool SetRecordHash,
                                    const TStoredRecords &Stored)
{
    CheckNotReadOnly();
    TCursorWriteAccess Access(*this);
    const size_t Size = static_cast<size_t>(FRecordSize);
    // Read before the append moves the end of the file: with 2048 records in use, the batch starts
    // at 2049 and its record i gets number 2049 + i.
    const int32_t First = FDataTable->PhysicalRecordsUsed() + 1;
    for (size_t i = 0; i < Count; ++i) {
        uint8_t *Image = Images + i * Size;
        PutRecordStatus(rsActive, Image);
        PutRecordNo(0, Image);
        if (FHasValidityChecks)
            CheckRecordValidity(Image);
    }
    if (SetRecordHash) {
        std::vector<TMD5Digest> Digests(Count);
        // The digest covers the record behind its header only. Consecutive digests start a full
        // record size apart, while each spans the record size less the header.
        MD5DigestsOfBuffers(Images + RecordHeaderSize, Size, Size - RecordHeaderSize, Count,
                            Digests.data());
        for (size_t i = 0; i < Count; ++i)
            PutRecordHash(Digests[i], Images + i * Size);
    }
    for (size_t i = 0; i < Count; ++i) {
        SetAutoIncFields(Images + i * Size, true);
        SetRecordID(Images + i * Size, true);
    }
    // The callback sees the images with their auto-increment fields and record IDs already set, so
    // keys gathered from them match what is stored. It runs before the write, so an exception from
    // it leaves the batch unwritten.
    if (Stored)
        Stored(Images, Count, First);
    FDataTable->DataFile()->AppendUncached(Images, static_cast<int32_t>(Count));
    for (size_t i = 0; i < Count; ++i)
        FDataTable->IncRecordCount();
}

// Copies the records this cursor would deliver into Dest and returns how many there were. KeepHash
// carries the source's record hashes over instead of having them computed anew. Stored, if given,
// receives the stored images with the number of the first: whole batches when Dest can append in
// batches, otherwise one record at a time.
int32_t TDataCursor::CopyRecordsInto(TDataCursor &Dest, bool KeepHash,
                                     const TStoredRecords &Stored)
{
    // The destination's fields are found by name: a copy leaves hidden
    // fields out and stores computed ones.
    std::vector<std::pair<int, int>> Pairs;
    for (int Pos = 1; Pos <= Dest.FieldCount(); ++Pos)
        if (const int SourcePos = FieldPosByName(Dest.GetFieldDefinitionByPos(Pos)->FieldName))
            Pairs.emplace_back(SourcePos, Pos);
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    const size_t CopySize = static_cast<size_t>(Dest.RecordSize());
    const bool Batched = Dest.AppendsInBatches();
    constexpr size_t BatchRecords = 1024;
    std::vector<uint8_t> Copies(CopySize * (Batched ? BatchRecords : 1));
    size_t InBatch = 0;
    const auto AppendBatch = [&] {
        Dest.AppendRecordBatch(Copies.data(), InBatch, !KeepHash, Stored);
        InBatch = 0;
    };
    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    const int32_t Total = RecordCount();
    int32_t Done = 0;
    // Builds the copy in the next free place of Copies. Without batching InBatch stays 0, so the
    // same single image is used again for each record.
    const auto CopyOne = [&] {
        uint8_t *Copy = Copies.data() + InBatch * CopySize;
        Dest.ClearRecord(Copy);
        // The record keeps its source ID, so the callers suppress the assigning of new IDs in the
        // destination.
        PutRecordID(GetRecordID(Record.data()), Copy);
        if (KeepHash)
            PutRecordHash(GetRecordHash(Record.data()), Copy);
        try {
            for (const auto &[SourcePos, TargetPos] : Pairs) {
                const TFieldDefinition *Source = GetFieldDefinitionByPos(SourcePos);
                const TFieldDefinition *Target = Dest.GetFieldDefinitionByPos(TargetPos);
                // The byte at the field's offset tells whether it holds a value. A null field is
                // skipped and stays null from ClearRecord.
                if (Record[Source->Offset] == 0)
                    continue;
                if (Source->DataType == ftBlob) {
                    const std::vector<uint8_t> Bytes =
                        ReadWholeBlob(static_cast<uint16_t>(SourcePos), Record.data());
                    Dest.WriteWholeBlob(static_cast<uint16_t>(TargetPos), Copy, Bytes.data(),
                                        static_cast<int32_t>(Bytes.size()));
                    continue;
                }
                // One byte more than the data is copied, for the leading byte that marks the field
                // as filled: a 4-byte field moves 5 bytes. The smaller of the two sizes keeps the
                // copy inside both records.
                std::memcpy(Copy + Target->Offset, Record.data() + Source->Offset,
                            std::min(Source->DataSize, Target->DataSize) + 1u);
            }
            if (Batched) {
                // Counted only after the fields are filled. With 2500 records, two full batches of
                // 1024 go out from here and the last 452 after the loop.
                if (++InBatch == BatchRecords)
                    AppendBatch();
            } else {
                Dest.AppendRecord(Copy, false, !KeepHash, true, true);
                if (Stored)
                    Stored(Dest.FCurrentRecord->Buffer(), 1, Dest.FCurRecordNumber);
            }
        } catch (...) {
            // BLOB buffers of both cursors are released before the exception goes on, so that
            // neither keeps handles for a record that was given up.
            Dest.FreeAllBlobs(true);
            FreeAllBlobs(false);
            throw;
        }
        // The copy's BLOB buffers are written with its record: kept, they
        // would fill the cursor's handles after a few hundred records.
        Dest.FreeAllBlobs(true);
        FreeAllBlobs(false);
        Pacer.Done(++Done, Total);
    };
    if (ReadsInIndexRuns()) {
        ReadRecordsInRuns(IndexOrderRecordNumbers(), Record.data(), CopyOne);
    } else {
        SetToBegin();
        while (GetNextRecord(Record.data()) == ARCA_NONE)
            CopyOne();
    }
    // Writes the last, partly filled batch; without this its records would be lost.
    if (InBatch > 0)
        AppendBatch();
    Pacer.Finish();
    return Done;
}

namespace
{

// The definitions a new table takes from an open one.
struct TTableShape {
    std::vector<TFieldDefinition> Fields;
    // Sized for every slot from the start, because the text index is put at its own fixed slot,
    // TextIndexSlot, and not behind the last ordinary index.
    std::vector<TIndexDefinition> Indexes = std::vector<TIndexDefinition>(TIndexHeader::SlotCount);
    // Leaves out the index at position 0, which each table has besides its secondary ones.
    uint8_t SecondaryCount = 0;
};

} // namespace

// Rebuilds the table in a temporary place and swaps it in, returning the number of records copied.
// The cursor must be closed on entry, is opened for the copy, and is closed again after success as
// well as after a failed rebuild. The unnamed last parameter has no effect.
int32_t TDataCursor::OptimizeTable(const std::string &OptimizeIndexName, bool SuppressBackups,
                                   bool)
{
    CheckTransaction();
    CheckNotOpen();
    CheckExclusive();
    CheckNotReadOnly();
    // Declared before New, so that the rebuilt table's cursor is gone before its directory closes,
    // on each way out.
    TDirectoryHold Temp(OpenTempDataDirectory());
    OpenCursor();
    int32_t Copied = 0;
    std::unique_ptr<TDataCursor> New;
    bool Swapping = false;
    try {
        // The active index sets the order in which CopyRecordsInto reads, and with it the physical
        // order of the new file.
        SetIndexName(OptimizeIndexName);
        TTableShape Shape;
        for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos)
            Shape.Fields.push_back(*FDataTable->GetFieldDefinitionByPos(Pos));
        for (int Pos = 0; Pos <= IndexCount(); ++Pos)
            Shape.Indexes[static_cast<size_t>(Pos)] = FDataTable->GetIndexDefinition(Pos);
        Shape.Indexes[TextIndexSlot] = FDataTable->GetIndexDefinition(TextIndexSlot);
        // Loads the stop words and character sets, which the lines below hand to CreateTable.
        GetTextIndexParams();
        const std::vector<std::string> StopWords = StopWordList();

        New = std::make_unique<TDataCursor>(Temp.Get());
        New->SetTableName(Temp->GetTempDataTableName());
        New->SetErrorTableName(ProperTableName());
        New->SetExclusive(true);
        New->CreateTable(FDataTable->LocaleID(), FDataTable->UserMajorVersion(),
                         FDataTable->UserMinorVersion(), FDataTable->Encrypted(),
                         FDataTable->PasswordText(), FDataTable->Description(),
                         FDataTable->IndexPageSize(), FDataTable->BlobBlockSize(),
                         FDataTable->GetLastAutoIncID(), &StopWords, FTextSpaceChars,
                         FTextIncludeChars, true, static_cast<uint16_t>(Shape.Fields.size()),
                         Shape.Fields.data(), static_cast<uint8_t>(IndexCount()),
                         Shape.Indexes.data(), true);
        New->SetSuppressRecordIDs(true);
        New->SetSuppressTriggers(true);
        New->SetIndexPos(0);
        // The records are stored alone, in the order of the chosen index;
        // the keys of every index are gathered from them as they are
        // stored, a batch at a time, and each index built afterwards from
        // its sorted keys.
        New->SetKeysAddedLater(true);
        // Position 0 is an index too: a table with 3 secondary indexes gathers keys for 4.
        const int Indexes = New->IndexCount() + 1;
        const size_t RecordBytes = static_cast<size_t>(New->RecordSize());
        constexpr size_t BatchRecords = 1024;
        const size_t Expected = static_cast<size_t>(RecordCount());
        std::vector<TGatheredKeys> Gathered(static_cast<size_t>(Indexes));
        const auto GatherFrom = [&](const uint8_t *Records, size_t Count, int32_t First) {
            for (int Pos = 0; Pos < Indexes; ++Pos)
                New->GatherKeys(static_cast<uint8_t>(Pos), Records, Count, First, Expected,
                                Gathered[static_cast<size_t>(Pos)]);
        };
        // Records stored one at a time wait in a batch of numbers that
        // follow each other, so that each index is switched to once a batch.
        std::vector<uint8_t> Batch;
        int32_t BatchFirst = 0;
        const auto GatherBatch = [&] {
            GatherFrom(Batch.data(), Batch.size() / RecordBytes, BatchFirst);
            Batch.clear();
        };
        const auto Stored = [&](const uint8_t *Records, size_t Count, int32_t First) {
            // A batch already has consecutive numbers and is gathered at once. A batch of a single
            // record takes the waiting path below, which handles it just as well.
            if (Count > 1) {
                GatherFrom(Records, Count, First);
                return;
            }
            const auto Waiting = static_cast<int32_t>(Batch.size() / RecordBytes);
            // The waiting records are gathered when the new number does not follow on. With
            // BatchFirst 10 and 3 waiting, the next must be 13; if 20 comes, the three go out and
            // a new batch starts at 20.
            if (Waiting > 0 && First != BatchFirst + Waiting)
                GatherBatch();
            if (Batch.empty())
                BatchFirst = First;
            Batch.insert(Batch.end(), Records, Records + RecordBytes);
            if (Batch.size() == BatchRecords * RecordBytes)
                GatherBatch();
        };
        Copied = CopyRecordsInto(*New, false, Stored);
        New->SetKeysAddedLater(false);
        // Picks up the records still waiting. It has to come before the indexes are built, or
        // these records would have no keys.
        GatherBatch();
        for (int Pos = 0; Pos < Indexes; ++Pos)
            New->BuildIndexFromSortedKeys(static_cast<uint8_t>(Pos),
                                          std::move(Gathered[static_cast<size_t>(Pos)]));
        // The counters are taken from the old table and not from the copied records, so that
        // numbering goes on where it stood even if the last records had been deleted.
        New->DataTable()->SetLastAutoIncID(FDataTable->GetLastAutoIncID());
        New->DataTable()->SetLastRecordID(FDataTable->GetLastRecordID());
        // The rebuilt files reach the disk itself before the swap begins:
        // once it has, the old files may go.
        New->FlushBuffers({.ForceFlush = true,
                           .ForceDataHeader = true,
                           .ForceIndexHeader = true,
                           .ForceBlobHeader = New->DataTable()->HasBlobs(),
                           .ForceOSFlush = true});
        // Both cursors let go of their files before the swap moves them.
        New->CloseCursor(false);
        CloseCursor(false);
        // Set before the call, not after: if the swap fails part way, the rebuilt files may be the
        // only complete ones, so the handler must no longer delete them.
        Swapping = true;
        FDataDirectory->SwapInRebuiltTable(New->DataDirectory(), New->TableName(), FTableName,
                                           !SuppressBackups);
        New.reset();
    } catch (...) {
        // A rebuilt table that did not begin to take the old one's place
        // goes, so that no half copy stays in the temporary folder.
        if (New && !Swapping)
            DropMadeTable(*New);
        New.reset();
        CloseCursor(false);
        throw;
    }
    return Copied;
}

// Creates the new table from this cursor's field and index definitions and, with CopyData, fills
// it with the records the cursor delivers, so an active range or filter limits the copy. An empty
// directory name means the same database. The unnamed parameter has no effect.
void TDataCursor::CopyTable(const std::string &NewDataDirectoryName,
                            const std::string &NewTableName, bool CopyIndexes, bool,
                            bool CopyData)
{
    CheckTransaction();
    ReadLockTable();
    // Releases the read lock on each way out, exceptions included. Being declared first, it is
    // destroyed last, after the new table's cursor and directory.
    struct TUnlock {
        TDataCursor *Cursor;
        ~TUnlock() { Cursor->ReadUnlockTable(); }
    } Unlock{this};

    std::string Target = TrimTrailingBackslashes(TrimText(NewDataDirectoryName));
    // A memory database is reached by its name, one on disk by its directory.
    if (Target.empty())
        Target = FDataDirectory->InMemory() ? FDataDirectory->Name() : FDataDirectory->Directory();
    TDataSession *Session = FDataDirectory->DataSession();
    TDirectoryHold Directory(IsMemoryDirectory(Target)
                                 ? Session->OpenDataDirectory("Memory", "Temp", false, false, false)
                                 : Session->OpenDataDirectory(Target, Target, false, false, false));

    TTableShape Shape;
    for (int Pos = 1; Pos <= FFieldCount; ++Pos) {
        TFieldDefinition Field = *GetFieldDefinitionByPos(Pos);
        if (Field.Hidden)
            continue;
        // In the copy a computed field becomes an ordinary one that stores the value it had, so
        // its expression is dropped.
        Field.ExpressionField = false;
        Field.ExpressionTokens.reset();
        Shape.Fields.push_back(Field);
    }
    int Taken = 0;
    if (CopyIndexes) {
        for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
            const TIndexDefinition &Index = FDataTable->GetIndexDefinition(Pos);
            // Accepted indexes are packed without gaps: if the one at position 2 is refused, the
            // one at position 3 moves to slot 2.
            if (KeyFieldsWithin(Index, FFieldCount))
                Shape.Indexes[static_cast<size_t>(Taken++)] = Index;
        }
        Shape.Indexes[TextIndexSlot] = FDataTable->GetIndexDefinition(TextIndexSlot);
    }
    // Taken includes the index in slot 0: 3 taken give 2 secondary ones. The lower bound keeps 0
    // taken from becoming -1, which would turn into 255 in a uint8_t.
    Shape.SecondaryCount = static_cast<uint8_t>(std::max(Taken - 1, 0));
    GetTextIndexParams();
    const std::vector<std::string> StopWords = StopWordList();

    TDataCursor New(Directory.Get());
    New.SetTableName(NewTableName);
    New.SetErrorTableName(ProperTableName());
    New.SetExclusive(true);
    New.CreateTable(FDataTable->LocaleID(), FDataTable->UserMajorVersion(),
                    FDataTable->UserMinorVersion(), FDataTable->Encrypted(),
                    FDataTable->PasswordText(), FDataTable->Description(),
                    FDataTable->IndexPageSize(), FDataTable->BlobBlockSize(),
                    FDataTable->GetLastAutoIncID(), &StopWords, FTextSpaceChars,
                    FTextIncludeChars, true, static_cast<uint16_t>(Shape.Fields.size()),
                    Shape.Fields.data(), Shape.SecondaryCount, Shape.Indexes.data(), CopyData);
    if (!CopyData)
        return;
    try {
        New.SetSuppressRecordIDs(true);
        New.SetSuppressTriggers(true);
        New.SetIndexPos(PhysicalOrderPos);
        // Keys are not deferred here, so AppendsInBatches is false and each record goes through
        // AppendRecord. The record hashes are kept from the source.
        CopyRecordsInto(New, true);
        New.DataTable()->SetLastAutoIncID(FDataTable->GetLastAutoIncID());
        New.DataTable()->SetLastRecordID(FDataTable->GetLastRecordID());
        New.FlushBuffers({.ForceFlush = true, .ForceDataHeader = true});
    } catch (...) {
        // A copy that stopped half way would pass for the whole table.
        DropMadeTable(New);
        throw;
    }
    New.CloseCursor(false);
}

// Removes the records and keeps the open table's structure. The cursor must hold the table
// exclusively and stays open, standing at the beginning afterwards.
void TDataCursor::EmptyTable()
{
    CheckTransaction();
    CheckExclusive();
    CheckNotReadOnly();
    // The stop words and character sets are read now, so that they are
    // written back into the emptied index file.
    GetTextIndexParams();
    FDataTable->EmptyTable();
    // Marks the parameters just loaded as changed, so that the flush below writes them out again.
    FTextParamsDirty = true;
    FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true,
                  .ForceBlobHeader = FDataTable->HasBlobs()});
    // Range and filters stay in effect, but what they were worked out from is gone, so they are
    // refreshed before the cursor is positioned.
    RefreshRangeAndFilters();
    SetToBegin();
}

void TDataCursor::EmptyIndex()
{
    FDataTable->EmptyIndex();
}

} // namespace storage
