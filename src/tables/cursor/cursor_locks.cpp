// The cursor's side of the table's locks: which it takes or skips, the
// refresh a lock that reveals a change leads to, and the flushes of its
// writes.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

namespace storage
{

namespace
{
constexpr int32_t SemaphoreRange = 1024;
}

TCursorWriteAccess::TCursorWriteAccess(TDataCursor &Cursor) : FCursor(Cursor)
{
    if (FCursor.FDataTable->InTransaction()) {
        FCursor.DetectChanges();
        return;
    }
    FCursor.WriteLockTable();
    FLocked = true;
}

TCursorWriteAccess::~TCursorWriteAccess()
{
    if (!FLocked)
        return;
    try {
        FCursor.WriteUnlockTable();
    } catch (...) {
        // The write's own failure, if any, is the one that counts.
    }
}

void TDataCursor::ReadLockTable()
{
    if (FExclusive || FMarkedReadOnly)
        return;
    bool Changed = false;
    if (!FReadLocked && FWriteLocks == 0) {
        Changed = FDataTable->ReadLockTable(this);
        FReadLocked = true;
    }
    // A callback filter may answer differently at any time, except while
    // it is being asked.
    if (Changed || PerformChangeDetection() ||
        (HasActiveCallbackFilter() && !FRefreshingFilters)) {
        SynchLastUpdateStamps();
        RefreshRangeAndFilters();
        RepositionCurrentRecord();
    }
}

void TDataCursor::ReadUnlockTable()
{
    if (!FDataTable || FExclusive || FMarkedReadOnly || !FReadLocked)
        return;
    FReadLocked = false;
    FDataTable->ReadUnlockTable(this);
}

bool TDataCursor::MayReadOptimistically(int32_t &Stamp) const
{
    return !FExclusive && !FMarkedReadOnly && !FReadLocked && FWriteLocks == 0 &&
           !FFiltersInEffect && !UsesFilterKeys() && !HasActiveCallbackFilter() &&
           FDataTable->OptimisticReadStamp(Stamp);
}

void TDataCursor::AfterTornRead()
{
    // The table's change detection, under the lock, drops every block
    // read since the stamp moved, and the cursor finds its place again by
    // the key of its record as after any change of another process. Its
    // copy of the leaf may be torn, and the index header's stamp that
    // vouches for it can be the same again once a journal is played back.
    FCurrentPageSource = {};
    ReadLockTable();
}

bool TDataCursor::TryReadLockTable()
{
    if (FOptimisticRead)
        return false;
    if (!FDataTable || FExclusive || FMarkedReadOnly || FReadLocked || FWriteLocks > 0)
        return false;
    FReadLocked = true;
    return FDataTable->ReadLockTable(this);
}

void TDataCursor::EnsureOperationReadLock()
{
    if (FOptimisticRead || FExclusive || FMarkedReadOnly || FReadLocked || FWriteLocks > 0)
        return;
    FDataTable->ReadLockTable(this);
    FReadLocked = true;
}

void TDataCursor::WriteLockTable()
{
    if (FExclusive || FMarkedReadOnly)
        return;
    bool Changed = false;
    if (FWriteLocks == 0)
        Changed = FDataTable->WriteLockTable();
    ++FWriteLocks;
    if (Changed || PerformChangeDetection()) {
        SynchLastUpdateStamps();
        RefreshRangeAndFilters();
        RepositionCurrentRecord();
    }
}

void TDataCursor::WriteUnlockTable()
{
    if (FExclusive || FMarkedReadOnly || FWriteLocks == 0)
        return;
    if (--FWriteLocks == 0)
        FDataTable->WriteUnlockTable();
}

void TDataCursor::LockTable()
{
    if (FExclusive || FMarkedReadOnly)
        return;
    if (FDataTable->LockTable() || PerformChangeDetection()) {
        SynchLastUpdateStamps();
        RefreshRangeAndFilters();
        RepositionCurrentRecord();
    }
}

void TDataCursor::UnlockTable()
{
    if (FExclusive || FMarkedReadOnly)
        return;
    FDataTable->UnlockTable();
}

void TDataCursor::LockRecord(int32_t RecordToLock)
{
    if (FExclusive || FMarkedReadOnly)
        return;
    if (RecordToLock == 0)
        RecordToLock = PhysicalRecordNumber();
    const bool Changed = FDataTable->LockRecord(RecordToLock, this);
    // Outside a write the table keeps its read lock after taking the record
    // lock: the operation's end gives it back.
    if (FWriteLocks == 0)
        FReadLocked = true;
    if (Changed || PerformChangeDetection()) {
        SynchLastUpdateStamps();
        RefreshRangeAndFilters();
        RepositionCurrentRecord();
    }
}

void TDataCursor::UnlockRecord(int32_t RecordToUnlock)
{
    if (FExclusive || FMarkedReadOnly)
        return;
    if (RecordToUnlock == 0)
        RecordToUnlock = PhysicalRecordNumber();
    FDataTable->UnlockRecord(RecordToUnlock);
}

bool TDataCursor::RecordIsLocked() const
{
    const int32_t Number = PhysicalRecordNumber();
    return Number != 0 && FDataTable->RecordIsLocked(Number);
}

bool TDataCursor::TableIsLocked() const
{
    return FDataTable->TableIsLocked();
}

bool TDataCursor::LockSemaphore(int32_t SemaphoreToLock)
{
    if (SemaphoreToLock < 1 || SemaphoreToLock > SemaphoreRange)
        return false;
    try {
        return FDataTable->LockSemaphore(SemaphoreToLock);
    } catch (const EArcaEngineError &) {
        return false;
    }
}

bool TDataCursor::UnlockSemaphore(int32_t SemaphoreToUnlock)
{
    if (SemaphoreToUnlock < 1 || SemaphoreToUnlock > SemaphoreRange)
        return false;
    try {
        return FDataTable->UnlockSemaphore(SemaphoreToUnlock);
    } catch (const EArcaEngineError &) {
        return false;
    }
}

void TDataCursor::FlushBuffers(const TFlushRequest &Request)
{
    if (Request.ForceFlush || !FExclusive)
        FDataTable->FlushBuffers(Request.AdjustBuffers, Request.ForceDataHeader,
                                 Request.ForceIndexHeader, Request.ForceBlobHeader,
                                 Request.ForceOSFlush);
    else
        FDataTable->UpdateHeaderStamps(Request.ForceDataHeader, Request.ForceIndexHeader,
                                       Request.ForceBlobHeader);
    SynchLastUpdateStamps();
}

void TDataCursor::FreeBuffers(bool AdjustBuffers, bool ReadHeaders, bool ReadIndexes)
{
    FDataTable->FreeBuffers(AdjustBuffers, ReadHeaders, ReadIndexes);
}

int64_t TDataCursor::TableSize() const
{
    if (!FIsOpen)
        return 0;
    return FDataTable->DataFileSize() + FDataTable->IndexFileSize() + FDataTable->BlobFileSize();
}

} // namespace storage
