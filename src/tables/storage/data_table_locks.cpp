// The locks, the change detection and the transaction part of a shared
// open table.

#include <atomic>
#include <chrono>
#include <thread>

#include "tables/storage/data_directory.h"
#include "tables/storage/data_directory_locks.h"
#include "tables/storage/data_session.h"
#include "tables/storage/data_table.h"
#include "tables/storage/engine.h"

namespace storage
{

namespace
{

void Wait(uint16_t Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

bool BitIn(const TDataBitmap &Bitmap, int32_t Number)
{
    return Number >= 1 && Number <= Bitmap.BitCount() && Bitmap.BitSet(Number);
}

} // namespace

// True means that change detection freed buffers, not that the lock was obtained. Under a held
// table lock nothing is locked or checked.
bool TDataTable::ReadLockTable(const void *Holder)
{
    if (FDataTableLocks && !FTableLock && FDataTableLocks->ReadLock(Holder))
        return PerformChangeDetection();
    return false;
}

void TDataTable::ReadUnlockTable(const void *Holder)
{
    if (FDataTableLocks && !FTableLock)
        FDataTableLocks->ReadUnlock(Holder);
}

// WriteUnlockTable passes the same flag, so FInTransaction must not change between the two calls.
bool TDataTable::WriteLockTable()
{
    if (FDataTableLocks && !FTableLock && FDataTableLocks->WriteLock(!FInTransaction))
        return PerformChangeDetection();
    return false;
}

void TDataTable::WriteUnlockTable()
{
    if (FDataTableLocks && !FTableLock)
        FDataTableLocks->WriteUnlock(!FInTransaction);
}

// Call it with a lock held. True means buffers were freed, so the caller must not rely on blocks
// it read earlier.
bool TDataTable::PerformChangeDetection()
{
    if (!FDataFile.IsOpen())
        return false;
    // A writer that died half way left its journal; holding the lock now
    // means it is not at work any more. Every change moves the data
    // header's stamp on disk before it writes anything else, so a journal
    // can only have been left since the last look when the stamp moved, or
    // when a change of this table's own could not be undone.
    const bool StampMoved = FDataFile.StoredStampMoved();
    if (!StampMoved && !FJournalMayBeLeft)
        return false;
    if (!FReadOnly && !FJournal.Active()) {
        const bool RolledBack = RollBackLeftJournal();
        // Cleared only once the call has returned: if the rollback throws, the next detection
        // tries again.
        FJournalMayBeLeft = false;
        if (RolledBack) {
            FreeBuffers(false, true, false);
            return true;
        }
    }
    if (!StampMoved || !FDataFile.CheckForChanges())
        return false;
    FDataFile.FreeBuffers();
    if (FIndexFile.IsOpen()) {
        FIndexFile.ReadHeader();
        FIndexFile.FreeBuffers();
    }
    if (HasBlobs() && FBlobFile.IsOpen()) {
        FBlobFile.ReadHeader();
        FBlobFile.FreeBuffers();
    }
    return true;
}

// Lets a caller read without a lock: take the stamp, read the blocks, then ask StampStill about
// the same stamp. Stamp may be used only when the result is true. Own locks, a transaction,
// exclusive use or an unfinished change rule this way out.
bool TDataTable::OptimisticReadStamp(int32_t &Stamp)
{
    if (!FDataTableLocks || FTableLock || FTransactionTableLock || FInTransaction || FExclusive ||
        FJournal.Active() || FJournalMayBeLeft || FWriteFailed || !FDataFile.IsOpen() ||
        !FDataTableLocks->LockStates().Empty() || StrictChangeDetection())
        return false;
    // The stored stamp must equal the last one this table saw; otherwise its buffered blocks may
    // be older than the disk.
    if (!FDataFile.MappedStoredStamp(Stamp) || TDataFile::StampMarksChange(Stamp) ||
        Stamp != FDataFile.LastUpdateStamp())
        return false;
    // The stamp is read before any block of the read that relies on it.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

// False means that what was read since the stamp was taken must be thrown away. A stamp of 40 at
// the start and 41 now, for example, gives false.
bool TDataTable::StampStill(int32_t Stamp)
{
    // ...and again after the last one.
    std::atomic_thread_fence(std::memory_order_acquire);
    int32_t Now = 0;
    return FDataFile.MappedStoredStamp(Now) && Now == Stamp;
}

bool TDataTable::CheckForRecordLock(int32_t RecordNum) const
{
    return BitIn(FRecordLocks, RecordNum);
}

// These records were unlocked during a transaction, but their lock in the file is kept until it
// ends.
bool TDataTable::CheckForTransactionRecordLock(int32_t RecordNum) const
{
    return BitIn(FTransactionRecordLocks, RecordNum);
}

bool TDataTable::RecordIsLocked(int32_t RecordNum) const
{
    return RecordNum != 0 && CheckForRecordLock(RecordNum);
}

// Failure to lock raises an error; the result only tells whether change detection freed buffers.
// On success the read lock taken for Holder is not released here.
bool TDataTable::LockRecord(int32_t RecordToLock, const void *Holder)
{
    if (FTableLock || FTransactionTableLock)
        return false;
    if (RecordToLock <= 0 || CheckForRecordLock(RecordToLock))
        RaiseError(ARCA_RECLOCKFAILED);
    bool Result = false;
    // A record unlocked earlier in the same transaction still has its file lock, so only the bits
    // need to change.
    if (!CheckForTransactionRecordLock(RecordToLock)) {
        const TDataSession &Session = *DataSession();
        if (!Session.StrictChangeDetection())
            Result = ReadLockTable(Holder);
        for (int Failed = 0;; ++Failed) {
            if (FDataFile.LockRecord(RecordToLock))
                break;
            // The read lock is given up before waiting, so that it does not hold back a writer
            // meanwhile. With LockRetries at 3, Failed runs through 0, 1 and 2 with a wait each,
            // and the fourth failure raises.
            ReadUnlockTable(Holder);
            if (Failed >= Session.LockRetries())
                RaiseError(ARCA_RECLOCKFAILED);
            Wait(Session.LockWait());
            // The call stands before Result so that the short circuit cannot skip it, and a change
            // found on an earlier attempt is still reported.
            Result = ReadLockTable(Holder) || Result;
        }
    }
    if (RecordToLock > FRecordLocks.BitCount()) {
        FRecordLocks.SetBitCount(RecordToLock);
        FTransactionRecordLocks.SetBitCount(RecordToLock);
    }
    FRecordLocks.SetBit(RecordToLock);
    FTransactionRecordLocks.ClearBit(RecordToLock);
    return Result;
}

void TDataTable::UnlockRecord(int32_t RecordToUnlock)
{
    if (FTableLock || FTransactionTableLock)
        return;
    if (RecordToUnlock <= 0 ||
        (!CheckForRecordLock(RecordToUnlock) && !CheckForTransactionRecordLock(RecordToUnlock)))
        RaiseError(ARCA_UNLOCKFAILED);
    if (FInTransaction) {
        // The byte stays locked until the transaction ends.
        FTransactionRecordLocks.SetBit(RecordToUnlock);
    } else {
        if (!FDataFile.UnlockRecord(RecordToUnlock))
            RaiseError(ARCA_UNLOCKFAILED);
        FTransactionRecordLocks.ClearBit(RecordToUnlock);
    }
    FRecordLocks.ClearBit(RecordToUnlock);
}

// With TransactionLocks true, FInTransaction must already be false; otherwise UnlockRecord and
// UnlockTable would only mark the locks as kept and release nothing.
void TDataTable::UnlockAll(bool TransactionLocks)
{
    const TDataBitmap &Bitmap = TransactionLocks ? FTransactionRecordLocks : FRecordLocks;
    int32_t Record = 0;
    while (Bitmap.NextBitSet(Record))
        UnlockRecord(Record);
    if (TransactionLocks ? FTransactionTableLock : FTableLock)
        UnlockTable();
}

// Table lock and record locks exclude each other: this raises while a record bit is set, and
// LockRecord does nothing while the table is locked.
bool TDataTable::LockTable()
{
    if (FTableLock || FRecordLocks.TotalBitsSet() > 0 || FTransactionRecordLocks.TotalBitsSet() > 0)
        RaiseError(ARCA_LOCKED);
    bool Result = false;
    if (!FTransactionTableLock) {
        const TDataSession &Session = *DataSession();
        for (int Failed = 0; !FDataFile.LockTable(); ++Failed) {
            if (Failed >= Session.LockRetries())
                RaiseError(ARCA_LOCKED);
            Wait(Session.LockWait());
        }
        // Changes must be looked for now, because ReadLockTable and WriteLockTable skip detection
        // once FTableLock is set.
        if (FDataTableLocks && FDataTableLocks->LockStates().Empty())
            Result = PerformChangeDetection();
    }
    FTableLock = true;
    FTransactionTableLock = false;
    return Result;
}

void TDataTable::UnlockTable()
{
    if (!FTableLock && !FTransactionTableLock)
        RaiseError(ARCA_UNLOCKFAILED);
    // Inside a transaction the file lock stays and passes to FTransactionTableLock, to be released
    // by UnlockAll(true) at the end.
    if (FInTransaction) {
        FTransactionTableLock = true;
    } else {
        if (!FDataFile.UnlockTable())
            RaiseError(ARCA_UNLOCKFAILED);
        FTransactionTableLock = false;
    }
    FTableLock = false;
}

// Unlike LockRecord, running out of retries returns false instead of raising.
bool TDataTable::LockSemaphore(int32_t SemaphoreToLock)
{
    if (SemaphoreToLock < 1 || SemaphoreToLock > FSemaphoreLocks.BitCount())
        return false;
    const TDataSession &Session = *DataSession();
    for (int Failed = 0; !FDataFile.LockSemaphore(SemaphoreToLock); ++Failed) {
        if (Failed >= Session.LockRetries())
            return false;
        Wait(Session.LockWait());
    }
    FSemaphoreLocks.SetBit(SemaphoreToLock);
    return true;
}

bool TDataTable::UnlockSemaphore(int32_t SemaphoreToUnlock)
{
    if (SemaphoreToUnlock < 1 || SemaphoreToUnlock > FSemaphoreLocks.BitCount() ||
        !FDataFile.UnlockSemaphore(SemaphoreToUnlock))
        return false;
    FSemaphoreLocks.ClearBit(SemaphoreToUnlock);
    return true;
}

void TDataTable::UnlockAllSemaphores()
{
    int32_t Semaphore = 0;
    while (FSemaphoreLocks.NextBitSet(Semaphore))
        UnlockSemaphore(Semaphore);
}

// ---- Transactions

void TDataTable::StartTransaction()
{
    if (FReadOnly || FInTransaction)
        return;
    // Earlier changes are written out first, as RollbackTransaction frees the buffers.
    if (FExclusive)
        FlushBuffers(false, false, false, false, false);
    if (FDataTableLocks) {
        if (FDataDirectory->RestrictedTransaction()) {
            if (FDataTableLocks->TransLock())
                PerformChangeDetection();
        } else {
            FDataTableLocks->LockStates().Include(lsTransLocked);
            PerformChangeDetection();
        }
    }
    FInTransaction = true;
}

void TDataTable::CommitTransaction(bool ForceFlush, bool ReleaseLocks)
{
    if (FReadOnly || !FInTransaction)
        return;
    // Cleared early so that UnlockAll really releases the locks. With ReleaseLocks false it is set
    // again at the end, and the transaction goes on with its locks.
    FInTransaction = false;
    const bool Restricted = FDataDirectory->RestrictedTransaction() && FDataTableLocks;
    try {
        if (Restricted) {
            FDataTableLocks->WriteLock(false);
            try {
                FlushBuffers(ReleaseLocks, false, false, false, ForceFlush);
            } catch (...) {
                FDataTableLocks->WriteUnlock(false);
                throw;
            }
            FDataTableLocks->WriteUnlock(false);
            if (ReleaseLocks)
                FDataTableLocks->TransUnlock();
        } else {
            FlushBuffers(ReleaseLocks, false, false, false, ForceFlush);
        }
    } catch (...) {
        // A failed flush puts the table back into the transaction with its record locks kept, so
        // the caller can still roll back.
        FInTransaction = true;
        throw;
    }
    if (ReleaseLocks)
        UnlockAll(true);
    else
        FInTransaction = true;
}

void TDataTable::RollbackTransaction()
{
    if (FReadOnly || !FInTransaction)
        return;
    FInTransaction = false;
    // The buffers are freed while the record locks are still held, before another user can lock
    // those records.
    FreeBuffers(true, true, false);
    UnlockAll(true);
    if (FDataTableLocks && FDataDirectory->RestrictedTransaction())
        FDataTableLocks->TransUnlock();
}

} // namespace storage
