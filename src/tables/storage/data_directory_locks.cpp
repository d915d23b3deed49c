/*
 * Coordinates processes that share a directory of tables through one lock file, which holds the
 * list of tables and also carries the byte-range locks. A table's position in the list gives its
 * ID, and the ID gives the bytes that stand for its locks, so all processes must see the same
 * names in the same order. Open creates or reads the file first; AddDataTable then rereads the
 * list under the file's write lock, appends and saves. The per-table objects keep flags for what
 * they hold and send their requests through the directory object. While FReadOnly is set, lock and
 * unlock requests succeed without touching the file.
 */
#include "tables/storage/data_directory_locks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "base/little_endian.h"
#include "tables/storage/data_directory.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/exclusive_files.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"

namespace storage
{

namespace
{

void SleepMilliseconds(uint32_t Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

std::string StoredName(const std::string &Name)
{
    // The length is stored in a single byte, so MaxLockFileNameLength must not exceed 255. Names
    // are cut the same way when stored and when looked up, or a long name would never be found
    // again.
    return Name.substr(0, std::min(Name.size(), MaxLockFileNameLength));
}

// Bounds the list when it is built, when a table is added and when a block is read from the file.
constexpr size_t MaxLockFileEntries = 4096;

} // namespace

// ---- The file's bytes

std::vector<uint8_t> EncodeLockFile(const TLockFileContents &Contents)
{
    // The layout is the update count, the block size, then for each name a length byte and its
    // characters. For "abc" and "de" the entries take 4 + 3 = 7 bytes.
    size_t EntriesSize = 0;
    for (const std::string &Name : Contents.TableNames)
        EntriesSize += 1 + StoredName(Name).size();
    std::vector<uint8_t> Bytes(LockFileHeaderSize + EntriesSize);
    base::putI32(Bytes.data(), Contents.UpdateCount);
    // The block size counts its own four bytes: 7 bytes of entries are stored as 11. LoadLockFile
    // subtracts the 4 again.
    base::putI32(Bytes.data() + 4, static_cast<int32_t>(4 + EntriesSize));
    uint8_t *p = Bytes.data() + LockFileHeaderSize;
    for (const std::string &Name : Contents.TableNames) {
        const std::string Stored = StoredName(Name);
        *p++ = static_cast<uint8_t>(Stored.size());
        std::copy(Stored.begin(), Stored.end(), p);
        p += Stored.size();
    }
    return Bytes;
}

// An empty block is valid and gives no names. On false, TableNames still holds the entries read
// before the bad one, so the caller must not use it.
bool DecodeLockFileEntries(const uint8_t *Block, size_t BlockSize,
                           std::vector<std::string> &TableNames)
{
    TableNames.clear();
    size_t At = 0;
    while (At < BlockSize) {
        const size_t Length = Block[At];
        // Keeps a damaged length from reading past the block. With three bytes left and a length
        // byte of 3, the entry would need four, and decoding stops.
        if (At + 1 + Length > BlockSize)
            return false;
        TableNames.emplace_back(reinterpret_cast<const char *>(Block + At + 1), Length);
        // The length byte alone moves the position on, so the loop ends even with empty names.
        At += 1 + Length;
    }
    return true;
}

// Each table's regions lie below the engine's base bytes, one step further down per ID. With a
// write base of 1000 and a range of 10, table 1 gets bytes 990 to 999 and table 2 gets 980 to 989.
// IDs start at 1; an ID of 0 would begin on the base byte itself.
TTableLockRegions TableLockRegions(int32_t TableID)
{
    const TDataEngine &Engine = GetDataEngine();
    TTableLockRegions Regions;
    Regions.ReadSlotBase = Engine.ReadLockByte() - TableID * Engine.ReadLockRange();
    Regions.WriteOffset = Engine.WriteLockByte() - TableID * Engine.WriteLockRange();
    Regions.WriteLength = Engine.WriteLockRange();
    Regions.TransOffset = Engine.TransLockByte() - TableID;
    return Regions;
}

// ---- TDataTableLocks

TDataTableLocks::TDataTableLocks(TDataDirectoryLocks *Owner) : FDataDirectoryLocks(Owner) {}

void TDataTableLocks::SetTableName(const std::string &Value)
{
    // Cut to the stored length so that the name in memory equals the one other processes read from
    // the file.
    FTableName = StoredName(Value);
}

// Returns the number of bytes consumed. No buffer size is passed, so the caller must make sure
// that the length byte and all the characters it announces are there.
size_t TDataTableLocks::Read(const uint8_t *Buffer)
{
    const size_t Length = Buffer[0];
    FTableName.assign(reinterpret_cast<const char *>(Buffer + 1), Length);
    return 1 + Length;
}

size_t TDataTableLocks::EntrySize() const
{
    return 1 + FTableName.size();
}

// The buffer must have room for EntrySize() bytes. The length fits its byte because SetTableName
// cuts the name.
size_t TDataTableLocks::Write(uint8_t *Buffer) const
{
    Buffer[0] = static_cast<uint8_t>(FTableName.size());
    std::copy(FTableName.begin(), FTableName.end(), Buffer + 1);
    return EntrySize();
}

std::string TDataTableLocks::ProperDataDirectoryName() const
{
    return FDataDirectoryLocks->ProperDataDirectoryName();
}

void TDataTableLocks::RaiseError(uint16_t ErrorCode) const
{
    FDataDirectoryLocks->RaiseError(ErrorCode, FTableName);
}

// Holders share one lock on the file. If A and then B ask, A's call locks and answers true, B's is
// only recorded and answers false; the lock goes when both have called ReadUnlock. Asking twice
// with the same holder counts once.
bool TDataTableLocks::ReadLock(const void *Holder)
{
    if (FLockStates.Contains(lsReadLocked)) {
        if (std::find(FReadHolders.begin(), FReadHolders.end(), Holder) == FReadHolders.end())
            FReadHolders.push_back(Holder);
        return false;
    }
    // Under a write or transaction lock no read slot is taken and the holder is not recorded, so
    // its later ReadUnlock does nothing.
    if (!FLockStates.Empty())
        return false;
    const TDataEngine &Engine = GetDataEngine();
    if (!FDataDirectoryLocks->LockReadSlot(FReadLockSlot, Engine.ReadLockRetries,
                                           Engine.ReadLockWaitTime,
                                           TableLockRegions(FTableID).ReadSlotBase))
        RaiseError(ARCA_READLOCK);
    // Set only once the slot is locked; RaiseError above leaves the flags as they were.
    FLockStates.Include(lsReadLocked);
    FReadHolders.assign(1, Holder);
    return true;
}

void TDataTableLocks::ReadUnlock(const void *Holder)
{
    const auto Found = std::find(FReadHolders.begin(), FReadHolders.end(), Holder);
    // An unknown holder is ignored, which covers those that ReadLock did not record.
    if (Found == FReadHolders.end())
        return;
    FReadHolders.erase(Found);
    if (FReadHolders.empty())
        ReadUnlockAll();
}

// Drops the lock whoever holds it. If the unlock fails the flag stays set, so another call tries
// again.
void TDataTableLocks::ReadUnlockAll()
{
    FReadHolders.clear();
    if (!FLockStates.Contains(lsReadLocked))
        return;
    if (!FDataDirectoryLocks->UnlockReadSlot(FReadLockSlot,
                                             TableLockRegions(FTableID).ReadSlotBase))
        RaiseError(ARCA_READUNLOCK);
    FLockStates.Exclude(lsReadLocked);
}

// The result does not tell whether the write lock was taken, as failure raises. It is true only
// when this call also took the transaction byte, and false if that byte was not asked for or was
// already held.
bool TDataTableLocks::WriteLock(bool TransLock)
{
    if (FLockStates.Contains(lsWriteLocked))
        return false;
    const TDataEngine &Engine = GetDataEngine();
    const TTableLockRegions Regions = TableLockRegions(FTableID);
    bool Result = false;
    bool TookTransByte = false;
    // The transaction byte is taken before the write region and given back below only if this call
    // took it, so that one held from an earlier TransLock survives a failed write lock.
    if (TransLock && !FLockStates.Contains(lsTransLocked)) {
        if (!FDataDirectoryLocks->LockRegionWithRetries(
                Engine.WriteLockRetries, Engine.WriteLockWaitTime, 1, Regions.TransOffset))
            RaiseError(ARCA_WRITELOCK);
        FLockStates.Include(lsTransLocked);
        TookTransByte = true;
        Result = true;
    }
    if (FDataDirectoryLocks->LockRegionWithRetries(Engine.WriteLockRetries,
                                                   Engine.WriteLockWaitTime, Regions.WriteLength,
                                                   Regions.WriteOffset)) {
        FLockStates.Include(lsWriteLocked);
        return Result;
    }
    // A failed write never leaves the table blocked for the others.
    if (TookTransByte) {
        FDataDirectoryLocks->UnlockRegion(1, Regions.TransOffset);
        FLockStates.Exclude(lsTransLocked);
    }
    RaiseError(ARCA_WRITELOCK);
}

// Releases the write region first and then, on request, the transaction byte. Without a write lock
// it does nothing, even when TransUnlock is set; the byte is then left to the TransUnlock method.
void TDataTableLocks::WriteUnlock(bool TransUnlock)
{
    if (!FLockStates.Contains(lsWriteLocked))
        return;
    const TTableLockRegions Regions = TableLockRegions(FTableID);
    if (!FDataDirectoryLocks->UnlockRegion(Regions.WriteLength, Regions.WriteOffset))
        RaiseError(ARCA_WRITEUNLOCK);
    FLockStates.Exclude(lsWriteLocked);
    if (TransUnlock && FLockStates.Contains(lsTransLocked)) {
        if (!FDataDirectoryLocks->UnlockRegion(1, Regions.TransOffset))
            RaiseError(ARCA_WRITEUNLOCK);
        FLockStates.Exclude(lsTransLocked);
    }
}

// Answers true only when this call took the byte. False means that it was already held, by this
// table or through a lock on the whole directory.
bool TDataTableLocks::TransLock()
{
    if (FLockStates.Contains(lsTransLocked))
        return false;
    const TDataEngine &Engine = GetDataEngine();
    if (!FDataDirectoryLocks->LockRegionWithRetries(Engine.TransLockRetries,
                                                    Engine.TransLockWaitTime, 1,
                                                    TableLockRegions(FTableID).TransOffset))
        RaiseError(ARCA_TRANSLOCK);
    FLockStates.Include(lsTransLocked);
    return true;
}

void TDataTableLocks::TransUnlock()
{
    if (!FLockStates.Contains(lsTransLocked))
        return;
    if (!FDataDirectoryLocks->UnlockRegion(1, TableLockRegions(FTableID).TransOffset))
        RaiseError(ARCA_TRANSUNLOCK);
    FLockStates.Exclude(lsTransLocked);
}

// ---- TDataDirectoryLocks

TDataDirectoryLocks::TDataDirectoryLocks(TDataDirectory *Owner)
    : FDataDirectory(Owner), FLockFile(std::make_unique<TEngineFile>(GetDataEngine()))
{
}

// The entries go first. An exception leaving a destructor would end the program, so a failing
// close is swallowed.
TDataDirectoryLocks::~TDataDirectoryLocks()
{
    ClearDataTableLocks();
    if (FLockFile->IsOpen()) {
        try {
            FLockFile->CloseFile();
        } catch (...) {
            // Closing cannot be reported from here; the locks go with it.
        }
    }
}

std::string TDataDirectoryLocks::ProperDataDirectoryName() const
{
    return FDataDirectory->ProperDataDirectoryName();
}

void TDataDirectoryLocks::RaiseError(uint16_t ErrorCode, const std::string &TableName) const
{
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ProperDataDirectoryName(), TableName);
}

// Retries counts the attempts after the first: 2 means up to three attempts with two waits between
// them, 0 a single attempt. There is no wait after the last failure.
bool TDataDirectoryLocks::LockRegionWithRetries(int32_t Retries, uint32_t WaitTime,
                                                int64_t LockLength, int64_t Offset)
{
    if (FReadOnly)
        return true;
    for (int32_t Failed = 0;; ++Failed) {
        if (FLockFile->LockRegion(true, LockLength, Offset))
            return true;
        if (Failed >= Retries)
            return false;
        SleepMilliseconds(WaitTime);
    }
}

bool TDataDirectoryLocks::UnlockRegion(int64_t LockLength, int64_t Offset)
{
    // LockRegion both locks and unlocks; its first argument chooses which.
    return FReadOnly || FLockFile->LockRegion(false, LockLength, Offset);
}

// A reader locks one randomly chosen byte of a region, so several readers can be in it together.
// Slot receives the choice and has to be kept for UnlockReadSlot.
bool TDataDirectoryLocks::LockReadSlot(uint16_t &Slot, int32_t Retries, uint32_t WaitTime,
                                       int64_t Base)
{
    TDataEngine &Engine = GetDataEngine();
    const auto PickSlot = [&] {
        // Slot 0 is ruled out because Base + Slot - 1 would then fall one byte below the region.
        // With a base of 1000, slot 1 is byte 1000 and slot 5 is byte 1004.
        Slot = static_cast<uint16_t>(std::max<uint32_t>(1, Engine.Random(65535)));
    };
    // Chosen before the read-only test, so Slot has a valid value on that path too.
    PickSlot();
    if (FReadOnly)
        return true;
    for (int32_t Failed = 0;; ++Failed) {
        if (FLockFile->LockRegion(true, 1, Base + Slot - 1))
            return true;
        if (Failed >= Retries)
            return false;
        // The byte may be held by another reader who drew the same slot, so each retry draws again
        // rather than waiting for that one.
        PickSlot();
        SleepMilliseconds(WaitTime);
    }
}

bool TDataDirectoryLocks::UnlockReadSlot(uint16_t Slot, int64_t Base)
{
    return FReadOnly || FLockFile->LockRegion(false, 1, Base + Slot - 1);
}

// Locks a single byte of the range that WriteLockLockFile takes whole. Readers of the list can
// therefore overlap, while a writer has to wait for all of them.
void TDataDirectoryLocks::ReadLockLockFile()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!LockReadSlot(FLockSlot, LockFileRetries, LockFileWaitTime,
                      Engine.FileLockByte() - Engine.FileLockRange()))
        RaiseError(ARCA_LOCKREADLOCK);
}

void TDataDirectoryLocks::ReadUnlockLockFile()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!UnlockReadSlot(FLockSlot, Engine.FileLockByte() - Engine.FileLockRange()))
        RaiseError(ARCA_LOCKREADUNLOCK);
}

void TDataDirectoryLocks::WriteLockLockFile()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!LockRegionWithRetries(LockFileRetries, LockFileWaitTime, Engine.FileLockRange(),
                               Engine.FileLockByte() - Engine.FileLockRange()))
        RaiseError(ARCA_LOCKWRITELOCK);
}

void TDataDirectoryLocks::WriteUnlockLockFile()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!UnlockRegion(Engine.FileLockRange(), Engine.FileLockByte() - Engine.FileLockRange()))
        RaiseError(ARCA_LOCKWRITEUNLOCK);
}

TLockFileContents TDataDirectoryLocks::Contents() const
{
    TLockFileContents Result;
    Result.UpdateCount = FUpdateCount;
    // The order must be kept, since a name's place in the file gives its table ID in every
    // process.
    for (const auto &Entry : FDataTableLocksList)
        Result.TableNames.push_back(Entry->TableName());
    return Result;
}

// Brings the list up to date with the file. On a shared file the caller holds the lock file's read
// or write lock, so the count and the entries belong to the same save.
void TDataDirectoryLocks::LoadLockFile()
{
    if (FReadOnly)
        return;
    TFileSectionGuard Guard(*FLockFile);
    uint8_t Header[LockFileHeaderSize];
    FLockFile->Seek(0, 0);
    FLockFile->Read(Header, 4);
    const int32_t Count = base::getI32(Header);
    // An unchanged count means an unchanged list, and the rest need not be read. The test is for
    // equality, not order, because IncWrap lets the count wrap round.
    if (Count == FUpdateCount)
        return;
    FLockFile->Read(Header + 4, 4);
    const int32_t BlockSize = base::getI32(Header + 4);
    // A block larger than 4,096 entries of the longest name can only come
    // from a damaged file.
    if (BlockSize < 4 || static_cast<size_t>(BlockSize - 4) > MaxLockFileEntries * 256)
        RaiseError(ARCA_FILECORRUPT);
    FLockFileBuffer.resize(static_cast<size_t>(BlockSize - 4));
    if (!FLockFileBuffer.empty())
        FLockFile->Read(FLockFileBuffer.data(), static_cast<int32_t>(FLockFileBuffer.size()));
    std::vector<std::string> Names;
    if (!DecodeLockFileEntries(FLockFileBuffer.data(), FLockFileBuffer.size(), Names))
        RaiseError(ARCA_FILECORRUPT);
    // Only names beyond the known ones are added, so existing entries keep their IDs, flags and
    // addresses. With three known and five in the file, the last two become IDs 4 and 5. This
    // relies on the file's list only growing at its end.
    for (size_t k = FDataTableLocksList.size(); k < Names.size(); ++k)
        AppendEntry(Names[k]);
    // Taken over last: if reading or decoding fails, the next call reads the file again.
    FUpdateCount = Count;
}

// Rewrites the whole list. On a shared file the caller must hold the write lock and have called
// LoadLockFile under it, or names added by other processes would be overwritten.
void TDataDirectoryLocks::SaveLockFile()
{
    if (FReadOnly)
        return;
    TFileSectionGuard Guard(*FLockFile);
    // Raised before encoding, so the file and this object carry the same count: others see a
    // change, this object does not reread its own save.
    FUpdateCount = IncWrap(FUpdateCount);
    FLockFileBuffer = EncodeLockFile(Contents());
    FLockFile->Seek(0, 0);
    FLockFile->Write(FLockFileBuffer.data(), static_cast<int32_t>(FLockFileBuffer.size()));
    // Other processes read the list through the system's cache and under
    // byte-range locks, so it reaches the disk only when the session forces
    // its writes there, as the tables' buffers do: a list of open tables is
    // worthless after a crash, and forcing it on every open and close of a
    // table cost a disk round trip each time.
    if (FDataDirectory->DataSession()->ForceBufferFlush())
        FLockFile->Flush();
}

TDataTableLocks *TDataDirectoryLocks::AppendEntry(const std::string &TableName)
{
    auto Entry = std::make_unique<TDataTableLocks>(this);
    Entry->SetTableName(TableName);
    // The ID is the position counted from 1 and is fixed before the entry joins the list.
    Entry->SetTableID(static_cast<int32_t>(FDataTableLocksList.size() + 1));
    FDataTableLocksList.push_back(std::move(Entry));
    // The list owns the entry through a pointer of its own, so this address stays valid when the
    // vector grows, until the entry is removed.
    return FDataTableLocksList.back().get();
}

void TDataDirectoryLocks::InitDataTableLocks()
{
    ClearDataTableLocks();
    std::vector<std::string> Names;
    FDataDirectory->ListTableNames(Names, false);
    // Table IDs beyond the regions reserved for tables would lock bytes of
    // other regions: surplus tables get their entries only as room allows.
    if (Names.size() > MaxLockFileEntries)
        Names.resize(MaxLockFileEntries);
    for (const std::string &Name : Names)
        AppendEntry(Name);
}

void TDataDirectoryLocks::ClearDataTableLocks()
{
    // Destroys the entries, so pointers handed out by AddDataTable are no longer valid after this.
    FDataTableLocksList.clear();
}

// Fills the list from the tables in the directory and writes it, leaving the file closed for Open
// to open. On disk a failure answers false with the reason in errno; in memory it is thrown.
bool TDataDirectoryLocks::CreateLockFile()
{
    FUpdateCount = 0;
    InitDataTableLocks();
    if (FLockFile->InMemory()) {
        FLockFile->CreateFile();
        try {
            SaveLockFile();
        } catch (...) {
            FLockFile->CloseFile();
            throw;
        }
        FLockFile->CloseFile();
        return true;
    }
    // On disk the file appears complete or not at all: another process that
    // finds it always reads a whole list.
    FUpdateCount = IncWrap(FUpdateCount);
    const int Error = CreateCompleteDiskFile(FLockFile->FileName(), EncodeLockFile(Contents()));
    if (Error != 0) {
        FUpdateCount = 0;
        ClearDataTableLocks();
        // Set last, since clearing the list could change errno, and Open tells EEXIST from other
        // failures by it.
        errno = Error;
        return false;
    }
    return true;
}

// Works in two stages, first creating the file if it is missing, then opening it and reading the
// list. Engine errors are retried rather than passed on; if the file cannot be opened at all, the
// object ends up in the read-only state, in which locks succeed without a file.
void TDataDirectoryLocks::Open()
{
    const TOpenTiming Timing = FDataDirectory->InMemory() ? MemoryOpenTiming : DiskOpenTiming;
    FLockFile->SetFileName(FDataDirectory->Directory() + GetDataEngine().LockFileName);
    FLockFile->SetInMemory(FDataDirectory->InMemory());
    FLockFile->SetHidden(true);
    FLockFile->SetExclusive(false);

    bool Built = false;
    // The bound is inclusive: an Attempts of 3 allows four tries.
    for (int32_t Attempt = 0; Attempt <= Timing.Attempts && !FLockFile->Exists(); ++Attempt) {
        // Cleared so that an EEXIST left by an earlier call is not taken for this attempt's result
        // when CreateLockFile throws.
        errno = 0;
        try {
            Built = CreateLockFile();
        } catch (const EArcaEngineError &) {
            Built = false;
        }
        if (Built)
            break;
        if (errno == EEXIST)
            break; // another process made it: read it
        // Somebody else is creating it, or the folder refuses it for now.
        FUpdateCount = 0;
        ClearDataTableLocks();
        SleepMilliseconds(Timing.WaitTime);
    }

    bool Opened = false;
    for (int32_t Attempt = 0; Attempt <= Timing.Attempts && FLockFile->Exists(); ++Attempt) {
        try {
            FLockFile->OpenFile();
            // Only the attribute switches locking off: a lock file this user
            // may only read still takes its (shared) locks, so readers here
            // and writers elsewhere keep out of each other.
            FReadOnly = FLockFile->MarkedReadOnly();
            // A list just built here already matches what was written. Names that others add
            // meanwhile change the count and come in with the next LoadLockFile.
            if (!Built) {
                ReadLockLockFile();
                try {
                    LoadLockFile();
                } catch (...) {
                    ReadUnlockLockFile();
                    throw;
                }
                ReadUnlockLockFile();
            }
            Opened = true;
            break;
        } catch (const EArcaEngineError &) {
            // The next attempt opens the file again, so it has to start from a closed one with
            // locking switched on.
            if (FLockFile->IsOpen())
                FLockFile->CloseFile();
            FReadOnly = false;
            SleepMilliseconds(Timing.WaitTime);
        }
    }
    if (!Opened)
        FReadOnly = true;
}

// Returns the position in the list, which is one less than the table ID, or -1 if the name is not
// there.
int TDataDirectoryLocks::FindDataTable(const std::string &TableName) const
{
    for (size_t i = 0; i < FDataTableLocksList.size(); ++i)
        if (CompareTextAnsi(FDataTableLocksList[i]->TableName(), StoredName(TableName)) == 0)
            return static_cast<int>(i);
    return -1;
}

void TDataDirectoryLocks::CheckTableLimit() const
{
    if (FDataTableLocksList.size() >= MaxLockFileEntries)
        RaiseError(ARCA_DATABASEFULL);
}

// The write lock spans reading, searching and saving, so two processes cannot give the same ID to
// different tables. A table already listed gets its existing entry and the file is not written.
TDataTableLocks *TDataDirectoryLocks::AddDataTable(const std::string &TableName)
{
    WriteLockLockFile();
    try {
        LoadLockFile();
        TDataTableLocks *Result = nullptr;
        const int Found = FindDataTable(TableName);
        if (Found >= 0) {
            Result = FDataTableLocksList[static_cast<size_t>(Found)].get();
        } else {
            CheckTableLimit();
            Result = AppendEntry(TableName);
            try {
                SaveLockFile();
            } catch (...) {
                // The name never reached the file, so its ID may go to another table elsewhere;
                // keeping the entry would make this process lock the wrong bytes.
                FDataTableLocksList.pop_back();
                throw;
            }
        }
        WriteUnlockLockFile();
        return Result;
    } catch (...) {
        try {
            WriteUnlockLockFile();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
}

// Changes flags only, not bytes in the file. With the flag set, an entry's own TransLock or
// WriteLock returns at once instead of asking for bytes the directory lock covers.
void TDataDirectoryLocks::ApplyToEntries(TLockState State, bool Include)
{
    for (const auto &Entry : FDataTableLocksList) {
        if (Include)
            Entry->LockStates().Include(State);
        else
            Entry->LockStates().Exclude(State);
    }
}

// Locks the transaction bytes of the tables in one piece. With a base of 1000 and a range of 100
// that is bytes 900 to 999, where table 1 has byte 999 and table 2 byte 998, so it conflicts with
// any of them held by another process.
void TDataDirectoryLocks::TransLockDataDirectory()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!LockRegionWithRetries(Engine.TransLockRetries, Engine.TransLockWaitTime,
                               Engine.TransLockRange(),
                               Engine.TransLockByte() - Engine.TransLockRange()))
        RaiseError(ARCA_TRANSLOCK);
    ApplyToEntries(lsTransLocked, true);
}

void TDataDirectoryLocks::TransUnlockDataDirectory()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!UnlockRegion(Engine.TransLockRange(), Engine.TransLockByte() - Engine.TransLockRange()))
        RaiseError(ARCA_TRANSUNLOCK);
    ApplyToEntries(lsTransLocked, false);
}

// The region ends just below the write base, where the tables' own write regions begin with table
// 1, so it collides with their writers. Restore takes it after the transaction lock and releases
// it before that one.
void TDataDirectoryLocks::TransWriteLockDataDirectory()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!LockRegionWithRetries(Engine.WriteLockRetries, Engine.WriteLockWaitTime,
                               Engine.TransWriteLockRange(),
                               Engine.WriteLockByte() - Engine.TransWriteLockRange()))
        RaiseError(ARCA_TRANSLOCK);
    ApplyToEntries(lsWriteLocked, true);
}

void TDataDirectoryLocks::TransWriteUnlockDataDirectory()
{
    const TDataEngine &Engine = GetDataEngine();
    if (!UnlockRegion(Engine.TransWriteLockRange(),
                      Engine.WriteLockByte() - Engine.TransWriteLockRange()))
        RaiseError(ARCA_TRANSUNLOCK);
    // The flags are cleared only after the region has been released; a failed unlock raises first
    // and leaves them set.
    ApplyToEntries(lsWriteLocked, false);
}

} // namespace storage
