// Cached updates: a private copy of a table's records in the in-memory
// database, held by a session of its own, edited instead of the table and
// applied to it later as a stream of changes. Each change the target
// refuses goes to the cache-error callback, whose answer decides.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

// Builds the private copy on the first call and keeps it for later ones, but sets its order and
// refills it every time. The returned pointer stays owned by this cursor and is valid until
// FreeCachedUpdatesCursor.
TDataCursor *TDataCursor::GetCachedUpdatesCursor()
{
    if (!FCacheDataCursor) {
        try {
            if (!FCacheDataSession)
                GetDataEngine().StartDataSession(FCacheDataSession);
            if (!FCacheDataDirectory)
                FCacheDataDirectory =
                    FCacheDataSession->OpenDataDirectory("Memory", "Temp", false, false, false);
            auto Copy = std::make_unique<TDataCursor>(FCacheDataDirectory);
            std::vector<TFieldDefinition> Fields;
            for (int Pos = 1; Pos <= FDataTable->FieldCount(); ++Pos) {
                const TFieldDefinition &Field = *FDataTable->GetFieldDefinitionByPos(Pos);
                // Hidden fields are not handed over as definitions of the copy's own fields.
                if (!Field.Hidden)
                    Fields.push_back(Field);
            }
            std::vector<TIndexDefinition> Indexes(TIndexHeader::SlotCount);
            int Taken = 0;
            for (int Pos = 0; Pos <= IndexCount(); ++Pos) {
                const TIndexDefinition &Index = FDataTable->GetIndexDefinition(Pos);
                // Indexes that fail this test are dropped and the rest packed without gaps, so a
                // position in the copy can differ from the one in the table. That is why the order
                // is chosen by name further down.
                if (KeyFieldsWithin(Index, FDataTable->FieldCount()))
                    Indexes[static_cast<size_t>(Taken++)] = Index;
            }
            // The text index has a fixed slot and is copied there, outside the packing.
            Indexes[TextIndexSlot] = FDataTable->GetIndexDefinition(TextIndexSlot);
            Copy->SetTableName(
                RemoveFileExt(FCacheDataDirectory->GetTempDataTableName(),
                              GetDataEngine().DataExtension));
            Copy->SetErrorTableName(ProperTableName());
            Copy->SetCachedUpdates(true);
            Copy->SetTemporary(true);
            Copy->SetExclusive(true);
            Copy->SetSuppressTriggers(true);
            const std::vector<std::string> StopWords = StopWordList();
            // The index count passed leaves out the one in slot 0: with 3 definitions taken it is
            // 2, and it never falls below 0.
            Copy->CreateTable(FDataTable->LocaleID(), FDataTable->UserMajorVersion(),
                              FDataTable->UserMinorVersion(), false, {},
                              FDataTable->Description(), FDataTable->IndexPageSize(),
                              FDataTable->BlobBlockSize(), FDataTable->GetLastAutoIncID(),
                              &StopWords, FTextSpaceChars, FTextIncludeChars, true,
                              static_cast<uint16_t>(Fields.size()), Fields.data(),
                              static_cast<uint8_t>(std::max(Taken - 1, 0)), Indexes.data(),
                              true);
            // A query result shows its own fields over the table's: so does
            // its copy.
            if (FResultSet && FSourceTable) {
                std::vector<TFieldDefinition> Mapping;
                for (int Pos = 1; Pos <= FFieldCount; ++Pos)
                    Mapping.push_back(*GetFieldDefinitionByPos(Pos));
                Copy->SetFieldMapping(static_cast<uint16_t>(Mapping.size()), Mapping.data());
            }
            // The copy becomes a member only when it is complete, so a failure before this point
            // destroys it on leaving the block, before the handler closes its directory and
            // session.
            FCacheDataCursor = std::move(Copy);
        } catch (...) {
            FreeCachedUpdatesCursor();
            throw;
        }
    }
    // An index the copy does not have falls back to position 0, and physical order is carried over
    // as such.
    if (IsPhysicalNavigation() || !FCacheDataCursor->DataTable()->IndexExists(FIndexName))
        FCacheDataCursor->SetIndexPos(IsPhysicalNavigation() ? PhysicalOrderPos : 0);
    else
        FCacheDataCursor->SetIndexName(FIndexName);
    PopulateCachedUpdates();
    return FCacheDataCursor.get();
}

void TDataCursor::PopulateCachedUpdates()
{
    TDataCursor &Copy = *FCacheDataCursor;
    // The destructor puts cached updates back on whether the fill succeeds or throws. It must not
    // let an exception out, as one thrown while another is under way would end the program.
    struct TRestore {
        TDataCursor &Copy;
        ~TRestore()
        {
            Copy.SetCachedUpdates(true);
            try {
                Copy.ForceRefresh();
            } catch (...) {
                // The fill's own failure is the one that counts.
            }
        }
    } Restore{Copy};
    // Emptying and loading run with cached updates off, so the fill is not handled like edits made
    // by the user of the copy.
    Copy.SetCachedUpdates(false);
    std::vector<uint8_t> Stream;
    SaveToStream(Stream, smPhysical, false);
    // The copy may still hold records of an earlier fill. They are removed first, together with
    // any edits in them that were not applied.
    Copy.EmptyTable();
    Copy.LoadFromStream(Stream.data(), static_cast<int64_t>(Stream.size()), smPhysical, false,
                        false);
    // Set after the load, so new records in the copy continue from the table's last number.
    Copy.SetLastAutoIncID(FDataTable->GetLastAutoIncID());
}

void TDataCursor::ApplyCachedUpdatesToCursor(TDataCursor &DestCursor, bool SendErrors)
{
    // Called on the cursor that holds the edits, with the target as DestCursor; a cursor without
    // cached updates does nothing.
    if (!FCachedUpdates)
        return;
    std::vector<uint8_t> Stream;
    SaveToStream(Stream, smChanges, false);
    DestCursor.LoadFromStream(Stream.data(), static_cast<int64_t>(Stream.size()), smChanges, false,
                              SendErrors);
}

void TDataCursor::SetCacheErrorCallback(void *ClientData, pCacheErrorCallback Callback)
{
    FCacheErrorClientData = ClientData;
    FCacheErrorCallback = Callback;
}

void TDataCursor::CacheError(int32_t RecordNumber, uint8_t *RecordBuffer,
                             uint8_t *OldRecordBuffer, const std::exception_ptr &E,
                             uint8_t OperationType, bool Retrying, uint8_t &Response)
{
    // The answer is preset to 0, which is what the caller gets when no callback is set or the
    // callback leaves it alone.
    Response = 0;
    if (!FCacheErrorCallback)
        return;
    // The old record's blob buffers are released after the callback, even if it throws. Without a
    // callback this point is not reached and they stay as they are.
    struct TRelease {
        TDataCursor &Cursor;
        uint8_t *Old;
        ~TRelease()
        {
            if (Cursor.FDataTable && Cursor.FDataTable->HasBlobs())
                Cursor.ReleaseBlobBuffers(Old, true);
        }
    } Release{*this, OldRecordBuffer};
    FCacheErrorCallback(FCacheErrorClientData, RecordNumber, FRecordSize, RecordBuffer,
                        OldRecordBuffer, E, OperationType, Retrying, Response);
}

void TDataCursor::FreeCachedUpdatesCursor()
{
    // The order matters: the cursor lives in the directory and the directory belongs to the
    // session, so they are closed from the inside out. Each step tests its pointer, because the
    // handler in GetCachedUpdatesCursor calls this with only part of them set up.
    if (FCacheDataCursor) {
        try {
            FCacheDataCursor->CloseCursor(true);
        } catch (...) {
            // The copy is given up whatever its close says.
        }
        FCacheDataCursor.reset();
    }
    if (FCacheDataDirectory && FCacheDataSession)
        FCacheDataSession->CloseDataDirectory(FCacheDataDirectory, false);
    FCacheDataDirectory = nullptr;
    if (FCacheDataSession)
        GetDataEngine().CloseDataSession(FCacheDataSession);
    FCacheDataSession = nullptr;
}

} // namespace storage
