// Adding and deleting indexes: an index build visits every record in use,
// with the index file backed up first so that a stopped build leaves the
// table with its previous indexes.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

// Builds and deletes the indexes of a table opened exclusively and for writing. AddIndex checks
// the key, backs up the index file, adds the definition and then visits the records to add their
// keys, purging or reporting duplicates; at the end it drops the backup or restores it. Deletion
// frees the pages of an index before its definition goes. Keys and pages belong to whichever index
// the cursor has loaded, so SwitchIndex and a saved FIndexPos frame the steps, and range, filters
// and position are set up again afterwards.
void TDataCursor::CheckExclusiveWritable() const
{
    if (!FExclusive)
        RaiseError(ARCA_NEEDEXCLACCESS);
    if (FReadOnly)
        RaiseError(ARCA_OSEACCES);
}

void TDataCursor::InternalBackupIndex()
{
    FDataTable->InternalBackupIndex(FDataDirectory);
}

void TDataCursor::InternalRestoreIndex(bool RemoveOnly, bool RemoveBackup)
{
    FDataTable->InternalRestoreIndex(FDataDirectory, RemoveOnly, RemoveBackup);
}

// Takes the record's keys out of indexes 0 to IndexCountToPurge - 1, then puts the record itself
// on the free chain. The index loaded on entry is loaded again at the end.
void TDataCursor::PurgeRecord(int32_t RecordNumber, int IndexCountToPurge)
{
    const uint8_t Saved = FIndexPos;
    TRecord *Record = FetchRecord(RecordNumber);
    // Working on a copy lets the record be put back before the index work, and each index takes
    // its key values from it.
    std::vector<uint8_t> Image(static_cast<size_t>(FRecordSize));
    CopyStoredRecord(Image.data(), Record->Buffer());
    PutRecord(Record);
    TKeyBuffer Key{};
    for (int Pos = 0; Pos < IndexCountToPurge; ++Pos) {
        SwitchIndex(static_cast<uint8_t>(Pos));
        GetKeyValues(Image.data(), Key.data());
        RemoveKey(Key.data());
    }
    EmptyLeavingRecord(Image.data());
    FDataTable->DecRecordCount();
    Record = FetchRecord(RecordNumber);
    if (FDataTable->HasBlobs())
        CopyBlobBlocks(Image.data(), Record->Buffer(), true);
    AddToFreeRecordChain(Record);
    PutRecord(Record);
    SwitchIndex(Saved);
}

// Frees a page and everything below it. Depth is 1 at the root; the limit also stops page links
// that circle.
void TDataCursor::FreeIndexPages(int32_t PageNumber, int Depth)
{
    if (Depth > MaxIndexLevels)
        RaiseIndexCorrupt();
    TPage *Page = FetchPage(PageNumber);
    std::vector<int32_t> Children;
    if (Page->IsBranch())
        for (int n = 1; n <= Page->NumberOfKeys(); ++n)
            Children.push_back(Page->GetRecordNumber(n));
    // The child numbers are copied out and the page is put back before descending, so the
    // recursion keeps no page fetched. The page is fetched again once its children are freed.
    PutPage(Page);
    for (int32_t Child : Children)
        FreeIndexPages(Child, Depth + 1);
    Page = FetchPage(PageNumber);
    AddToFreePageChain(Page);
    PutPage(Page);
}

void TDataCursor::AddPrimaryIndex(TIndexDefinition NewIndexDefinition, bool SuppressKeyViolation,
                                  bool SendProgress, bool SendDataLost)
{
    AddIndex(std::move(NewIndexDefinition), true, SuppressKeyViolation, SendProgress, SendDataLost);
}

void TDataCursor::AddSecondaryIndex(TIndexDefinition NewIndexDefinition, bool SuppressKeyViolation,
                                    bool SendProgress, bool SendDataLost)
{
    AddIndex(std::move(NewIndexDefinition), false, SuppressKeyViolation, SendProgress,
             SendDataLost);
}

void TDataCursor::AddIndex(TIndexDefinition Definition, bool Primary, bool SuppressKeyViolation,
                           bool SendProgress, bool SendDataLost)
{
    CheckExclusiveWritable();
    const std::string ShownName = Primary ? std::string("Primary") : Definition.IndexName;
    int Fields = 0;
    int Size = 0;
    // The key ends at the first zero field number or after MaxKeyFields fields.
    for (; Fields < TIndexDefinition::MaxKeyFields &&
           Definition.KeyFields[static_cast<size_t>(Fields)] != 0;
         ++Fields) {
        const TFieldDefinition *Field =
            FDataTable->GetFieldDefinitionByPos(Definition.KeyFields[static_cast<size_t>(Fields)]);
        if (!Field)
            RaiseError(ARCA_INVALIDKEY, {}, ShownName);
        // Each field takes one byte besides its key size. Fields of 4 and 20 bytes make 5 + 21 =
        // 26, and the KeySize becomes 30 if the index is not unique.
        Size += GetFieldKeySize(*Field) + 1;
    }
    // A primary index may have no key fields, a secondary one may not.
    if (Size > MaxKeyLength || Size > IndexPageBufferSize() / 3 || (!Primary && Size == 0))
        RaiseError(ARCA_INVALIDKEY, {}, ShownName);
    // Must come before KeySize is worked out, so that a primary key gets no extra four bytes.
    if (Primary)
        Definition.KeyUnique = true;
    Definition.KeySize = static_cast<uint16_t>(Size + (Definition.KeyUnique ? 0 : 4));
    Definition.KeyFieldCount = static_cast<uint8_t>(Fields);

    // Has to precede the first change to index pages, as the restore below relies on it.
    InternalBackupIndex();
    const uint8_t Saved = FIndexPos;
    bool Completed = false;
    try {
        // The pages of the automatic primary index go with it.
        if (Primary && FDataTable->AutoPrimaryIndex() && FDataTable->GetRootPageNumber(0) != 0) {
            SwitchIndex(0);
            FreeIndexPages(FDataTable->GetRootPageNumber(0), 1);
        }
        if (Primary)
            FDataTable->AddPrimaryIndex(Definition);
        else
            FDataTable->AddSecondaryIndex(Definition);
        // The primary index is at 0 and the secondary ones at 1 to IndexCount(), so a new
        // secondary index has the last position.
        const int NewPos = Primary ? 0 : IndexCount();
        // The definition now in the slot is another object: reload it.
        FIndexPos = NoIndexLoadedPos;
        SwitchIndex(static_cast<uint8_t>(NewPos));
        const bool Unique = FKeyUnique;
        // The highest record number to visit; free records among them are told apart by their
        // status.
        const int32_t Used = FDataTable->PhysicalRecordsUsed();
        TProgressPacer Pacer(ProgressPercent(), [&](uint16_t Percent) {
            if (SendProgress)
                DoProgress(Percent);
        });
        bool Continue = true;
        bool StopAsking = false;
        TKeyBuffer Key{};
        for (int32_t Number = 1; Number <= Used && Continue; ++Number) {
            TRecord *Record = FetchRecord(Number);
            const bool InUse = Record->Status() != rsFree;
            if (InUse)
                GetKeyValues(Record->Buffer(), Key.data());
            // The key is in its own buffer by now, and PurgeRecord fetches the record for itself.
            PutRecord(Record);
            if (InUse) {
                try {
                    // With SuppressKeyViolation a duplicate is purged without notice. Otherwise it
                    // is raised, and the handler below either passes it on or, with SendDataLost,
                    // asks through DoDataLost.
                    if (Unique && KeyExists(Key.data())) {
                        if (!SuppressKeyViolation)
                            RaiseDuplicateKey();
                        // The count leaves out the new index, where this record has no key: for a
                        // new index at 3, keys go from 0, 1 and 2.
                        PurgeRecord(Number, NewPos);
                    } else {
                        AddKey(Key.data(), Number);
                    }
                } catch (const EArcaEngineError &E) {
                    if (!SendDataLost)
                        throw;
                    if (E.ErrorCode() == ARCA_KEYVIOL) {
                        // Once StopAsking is set and Continue left true, later duplicates are
                        // purged without a question.
                        if (!StopAsking)
                            DoDataLost(dlKeyViolation, E.ErrorIndexName(), Continue, StopAsking);
                        if (Continue)
                            PurgeRecord(Number, NewPos);
                    } else {
                        DoDataLost(dlUnknown, {}, Continue, StopAsking);
                    }
                }
            }
            Pacer.Done(Number, Used);
        }
        // A stop asked for through DoDataLost is no exception; it leaves Completed false, and the
        // backup is restored further down.
        Completed = Continue;
        if (Completed)
            Pacer.Finish();
    } catch (...) {
        InternalRestoreIndex(false, true);
        // The buffers still hold pages of the abandoned build, which do not match the restored
        // file.
        FreeBuffers(true, true, true);
        FIndexPos = NoIndexLoadedPos;
        SwitchIndex(Saved == NoIndexLoadedPos ? 0 : Saved);
        throw;
    }
    if (Completed) {
        // The backup goes only after the new index has been flushed; until then it is the way
        // back.
        FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true});
        InternalRestoreIndex(true, true);
    } else {
        InternalRestoreIndex(false, true);
        FreeBuffers(true, true, true);
    }
    ClearRange();
    FIndexPos = NoIndexLoadedPos;
    // Returns to the earlier index if its position still exists, or to physical order, and
    // otherwise to the primary index.
    SwitchIndex(Saved <= IndexCount() || Saved == PhysicalOrderPos ? Saved : 0);
    RefreshRangeAndFilters();
    SetToBegin();
}

void TDataCursor::DeleteIndexByPos(int CurIndexPos, bool AddPrimaryIfNeeded,
                                   bool AdjustIndexDefinitions)
{
    // Read before DeleteIndex changes the definitions, as it is needed again at the end.
    const bool WasAutomatic = FDataTable->AutoPrimaryIndex();
    const uint8_t Saved = FIndexPos;
    if (!(CurIndexPos == 0 && WasAutomatic)) {
        SwitchIndex(static_cast<uint8_t>(CurIndexPos));
        // A root page number of 0 means that the index has no pages to free.
        if (GetRootPageNumber() != 0)
            FreeIndexPages(GetRootPageNumber(), 1);
        SwitchIndex(Saved);
    }
    FDataTable->DeleteIndex(CurIndexPos, AdjustIndexDefinitions);
    // The slots may have moved: the key description is loaded again.
    FIndexPos = NoIndexLoadedPos;
    SwitchIndex(Saved <= IndexCount() || Saved == PhysicalOrderPos ? Saved : 0);
    // Removing a primary index that was not automatic would leave the table without one, so an
    // automatic one is built if the caller wants it.
    if (CurIndexPos == 0 && !WasAutomatic && AddPrimaryIfNeeded)
        RebuildAutomaticPrimaryIndex();
}

void TDataCursor::DeleteIndex(const std::string &DeleteIndexName)
{
    CheckExclusiveWritable();
    const std::string Wanted = TrimText(DeleteIndexName);
    int Found = -1;
    // The bound is inclusive because IndexCount() does not count the primary index at 0. The first
    // match ends the search.
    for (int Pos = 0; Pos <= IndexCount() && Found < 0; ++Pos)
        if (CompareTableName(TrimText(FDataTable->GetIndexDefinition(Pos).IndexName), Wanted) == 0)
            Found = Pos;
    if (Found < 0)
        RaiseError(ARCA_INVALIDINDEXNAME, {}, DeleteIndexName);
    ClearRange();
    DeleteIndexByPos(Found, true, true);
    FIndexPos = NoIndexLoadedPos;
    SwitchIndex(0);
    FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true});
    RefreshRangeAndFilters();
    SetToBegin();
}

void TDataCursor::DeleteAllIndexes()
{
    CheckExclusiveWritable();
    ClearRange();
    // Goes from the last position down, so that slots moving after a deletion do not disturb those
    // still to come: 2, 1, 0 with two secondary indexes.
    for (int Pos = IndexCount(); Pos >= 0; --Pos)
        DeleteIndexByPos(Pos, true, true);
    FIndexPos = NoIndexLoadedPos;
    SwitchIndex(0);
    FlushBuffers({.ForceFlush = true, .ForceDataHeader = true, .ForceIndexHeader = true});
    RefreshRangeAndFilters();
    SetToBegin();
}

} // namespace storage
