#pragma once
// The lock file of a database directory and the lock protocol on it. The
// file lists every table that any process ever opened there, in the order
// they first came, and the position of a table in that list (its table ID)
// selects the table's bytes inside the lock regions of the engine's layout.
// Readers, writers and transactions of every process meet on those bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/storage/engine_file.h"

namespace storage
{

class TDataDirectory;
class TDataDirectoryLocks;

enum TLockState : uint8_t { lsReadLocked = 1, lsWriteLocked = 2, lsTransLocked = 4 };

class TLockStates
{
public:
    bool Contains(TLockState State) const { return (FBits & State) != 0; }
    bool Empty() const { return FBits == 0; }
    void Include(TLockState State) { FBits = static_cast<uint8_t>(FBits | State); }
    void Exclude(TLockState State) { FBits = static_cast<uint8_t>(FBits & ~State); }
    bool operator==(const TLockStates &) const = default;

private:
    uint8_t FBits = 0;
};

// The contents of a lock file: the update count and the table names, each
// stored as a length byte and at most 255 characters.
struct TLockFileContents {
    int32_t UpdateCount = 0;
    std::vector<std::string> TableNames;
};
std::vector<uint8_t> EncodeLockFile(const TLockFileContents &Contents);
// Decodes the block that follows the update count and the block size;
// false when an entry runs past the block.
bool DecodeLockFileEntries(const uint8_t *Block, size_t BlockSize,
                           std::vector<std::string> &TableNames);
constexpr int32_t LockFileHeaderSize = 8;
constexpr size_t MaxLockFileNameLength = 255;

// The byte offsets of the lock protocol for table ID TableID (1-based).
struct TTableLockRegions {
    int64_t ReadSlotBase; // the byte of read slot s is ReadSlotBase + s - 1
    int64_t WriteOffset;  // the write range
    int64_t WriteLength;
    int64_t TransOffset; // the transaction byte
};
TTableLockRegions TableLockRegions(int32_t TableID);

class TDataTableLocks
{
public:
    explicit TDataTableLocks(TDataDirectoryLocks *Owner);

    // Takes the name from one entry; the bytes consumed.
    size_t Read(const uint8_t *Buffer);
    // Writes the entry; the bytes written.
    size_t Write(uint8_t *Buffer) const;
    size_t EntrySize() const;

    // The read lock is shared by its holders in this process (the cursors
    // of the table, the table while it opens): the first takes it from the
    // file and the last gives it back, so no holder loses it while it still
    // reads. True when the lock was taken from the file now; false when it
    // was held already (the holder joins it) or the table is write-locked
    // (nothing to do).
    bool ReadLock(const void *Holder);
    // A holder that holds nothing gives up nothing.
    void ReadUnlock(const void *Holder);
    // Gives the lock back whoever holds it (the table closes).
    void ReadUnlockAll();
    bool WriteLock(bool TransLock);
    void WriteUnlock(bool TransUnlock);
    bool TransLock();
    void TransUnlock();

    TDataDirectoryLocks *DataDirectoryLocks() const { return FDataDirectoryLocks; }
    int32_t TableID() const { return FTableID; }
    void SetTableID(int32_t Value) { FTableID = Value; }
    const std::string &TableName() const { return FTableName; }
    void SetTableName(const std::string &Value);
    TLockStates &LockStates() { return FLockStates; }
    const TLockStates &LockStates() const { return FLockStates; }
    uint16_t ReadLockSlot() const { return FReadLockSlot; }
    std::string ProperDataDirectoryName() const;

private:
    [[noreturn]] void RaiseError(uint16_t ErrorCode) const;

    TDataDirectoryLocks *FDataDirectoryLocks;
    int32_t FTableID = 0;
    std::string FTableName;
    TLockStates FLockStates;
    uint16_t FReadLockSlot = 0;
    std::vector<const void *> FReadHolders;
};

class TDataDirectoryLocks
{
public:
    // How long Open keeps trying to create or open the lock file.
    struct TOpenTiming {
        int32_t Attempts;
        uint32_t WaitTime;
    };
    static constexpr TOpenTiming DiskOpenTiming{10, 100};
    static constexpr TOpenTiming MemoryOpenTiming{32768, 5};
    // The lock file's own locks do not follow the engine settings.
    static constexpr int32_t LockFileRetries = 32768;
    static constexpr uint32_t LockFileWaitTime = 3;

    explicit TDataDirectoryLocks(TDataDirectory *Owner);
    ~TDataDirectoryLocks();
    TDataDirectoryLocks(const TDataDirectoryLocks &) = delete;
    TDataDirectoryLocks &operator=(const TDataDirectoryLocks &) = delete;

    // Creates the lock file when it is missing, opens it and reads its
    // list. Never fails: a lock file that cannot be used switches locking
    // off (ReadOnly).
    void Open();
    TDataTableLocks *AddDataTable(const std::string &TableName);
    // 0-based position of the entry, -1 when none.
    int FindDataTable(const std::string &TableName) const;
    void CheckTableLimit() const;

    void TransLockDataDirectory();
    void TransUnlockDataDirectory();
    void TransWriteLockDataDirectory();
    void TransWriteUnlockDataDirectory();

    // The retrying primitives of the protocol (public for the table entries).
    bool LockRegionWithRetries(int32_t Retries, uint32_t WaitTime, int64_t LockLength,
                               int64_t Offset);
    bool UnlockRegion(int64_t LockLength, int64_t Offset);
    bool LockReadSlot(uint16_t &Slot, int32_t Retries, uint32_t WaitTime, int64_t Base);
    bool UnlockReadSlot(uint16_t Slot, int64_t Base);

    TDataDirectory *DataDirectory() const { return FDataDirectory; }
    TEngineFile &LockFile() { return *FLockFile; }
    const std::vector<std::unique_ptr<TDataTableLocks>> &DataTableLocksList() const
    {
        return FDataTableLocksList;
    }
    bool ReadOnly() const { return FReadOnly; }
    // Locking works but this user may only read the lock file: its locks
    // are shared ones, which keep writers out but not each other.
    bool ReadOnlyAccess() const { return FReadOnly || FLockFile->ReadOnly(); }
    int32_t UpdateCount() const { return FUpdateCount; }
    std::string ProperDataDirectoryName() const;
    [[noreturn]] void RaiseError(uint16_t ErrorCode, const std::string &TableName = {}) const;

private:
    void ReadLockLockFile();
    void ReadUnlockLockFile();
    void WriteLockLockFile();
    void WriteUnlockLockFile();
    void LoadLockFile();
    void SaveLockFile();
    void InitDataTableLocks();
    void ClearDataTableLocks();
    TDataTableLocks *AppendEntry(const std::string &TableName);
    TLockFileContents Contents() const;
    // Step 2 of Open: the whole file at once, true when this object made it.
    bool CreateLockFile();
    void ApplyToEntries(TLockState State, bool Include);

    TDataDirectory *FDataDirectory;
    std::unique_ptr<TEngineFile> FLockFile;
    std::vector<uint8_t> FLockFileBuffer;
    int32_t FUpdateCount = 0;
    uint16_t FLockSlot = 0;
    std::vector<std::unique_ptr<TDataTableLocks>> FDataTableLocksList;
    bool FReadOnly = false;
};

} // namespace storage
