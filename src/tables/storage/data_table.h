#pragma once
// TDataTable: the one object of an open table inside an open database
// directory, shared by every cursor of the session that opens that table
// there. It owns the table's three files with their caches, its entry in
// the directory's lock file, the record, table and semaphore locks this
// session holds, its part in the directory's transaction and the password
// that opened it. Two sessions have separate objects for the same files and
// meet only through the locks, as two processes do.

#include <cstdint>
#include <memory>
#include <string>

#include "tables/storage/bitmaps.h"
#include "tables/storage/blob_file.h"
#include "tables/storage/data_file.h"
#include "tables/storage/index_file.h"
#include "tables/storage/rollback_journal.h"
#include "tables/storage/storage_interfaces.h"
#include "tables/storage/crypto/table_password.h"

namespace storage
{

class TDataDirectory;
class TDataSession;
class TDataTableLocks;

class TDataTable : public StorageTable
{
public:
    static constexpr int32_t InitialRecordLockBits = 8192;

    explicit TDataTable(TDataDirectory *Owner);
    ~TDataTable() override;
    TDataTable(const TDataTable &) = delete;
    TDataTable &operator=(const TDataTable &) = delete;

    // What the table files ask of their owner. Their errors name the table
    // as messages show it.
    std::string TableName() const override { return ProperTableName(); }
    std::string DatabaseName() const override;
    bool InTransaction() const override { return FInTransaction; }
    bool WrittenTo() const override { return FWrittenTo; }
    void SetWrittenTo() override { FWrittenTo = true; }
    const TDataPassword *Password() const override;
    bool VerifyDigest(const TMD5Digest &Digest) override;
    bool StrictChangeDetection() const override;
    bool ForceBufferFlush() const override;
    TDataFile *DataFile() override { return &FDataFile; }
    void BeforeWrite(TBufferedFile &File, int64_t Position, int64_t Size) override;
    void WriteFailed() override;

    // ---- Life cycle and use counts
    void Reset() {}
    void IncUseCount() { ++FUseCount; }
    void DecUseCount();
    void IncClientUseCount() { ++FClientUseCount; }
    void DecClientUseCount();

    // ---- Files
    void AssignTableParams(bool UseTemporaryFlag, bool IsResultSet);
    // Outside TDamageMode::Refuse (verification and repair) an index or
    // BLOB file whose version or signature does not read is taken as it
    // is, and a missing or cut BLOB file is made anew by a repair and
    // left out by a verification.
    void OpenTable(bool SystemOpen, bool DoHeaderChecks, TDamageMode Damage = TDamageMode::Refuse);
    void CloseTable(bool FreeIfTemporary, bool SystemOpen);
    void CreateTable(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                     uint16_t NewUserMinorVersion, bool NewEncrypted,
                     const std::string &NewPassword, const std::string &NewDescription,
                     int32_t NewIndexPageSize, int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
                     uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions,
                     uint8_t NumberOfIndexes, const TIndexDefinition *IndexDefinitions,
                     bool UseTemporaryFlag, bool IsResultSet);
    void DeleteTable();
    void RenameTable(TDataDirectory *NewDataDirectory, const std::string &NewTableName);
    void EmptyTable();
    void EmptyIndex();
    void InternalBackupIndex(TDataDirectory *TempDataDirectory);
    void InternalRestoreIndex(TDataDirectory *TempDataDirectory, bool RemoveOnly,
                              bool RemoveBackup);

    // ---- Locks, change detection, transactions (data_table_locks.cpp)
    // A holder is whoever reads under the lock (a cursor); each one gives
    // up only its own hold.
    bool ReadLockTable(const void *Holder);
    void ReadUnlockTable(const void *Holder);
    bool WriteLockTable();
    void WriteUnlockTable();
    bool PerformChangeDetection();
    // A read without the read lock: the data header's stamp on disk when
    // it is the even one this object last saw and nothing of this process
    // holds the table, so that reading now needs no change detection;
    // false where the stamp cannot be read without a system call. The read
    // is whole when StampStill(Stamp) holds after it.
    bool OptimisticReadStamp(int32_t &Stamp);
    bool StampStill(int32_t Stamp);
    bool LockRecord(int32_t RecordToLock, const void *Holder);
    void UnlockRecord(int32_t RecordToUnlock);
    void UnlockAll(bool TransactionLocks);
    bool LockTable();
    void UnlockTable();
    bool LockSemaphore(int32_t SemaphoreToLock);
    bool UnlockSemaphore(int32_t SemaphoreToUnlock);
    void UnlockAllSemaphores();
    bool RecordIsLocked(int32_t RecordNum) const;
    bool TableIsLocked() const { return FTableLock; }
    bool CheckForRecordLock(int32_t RecordNum) const;
    bool CheckForTransactionRecordLock(int32_t RecordNum) const;
    void StartTransaction();
    void CommitTransaction(bool ForceFlush, bool ReleaseLocks);
    void RollbackTransaction();

    // ---- Buffers
    void FlushBuffers(bool AdjustBuffers, bool ForceDataHeader, bool ForceIndexHeader,
                      bool ForceBlobHeader, bool ForceOSFlush);
    void UpdateHeaderStamps(bool UpdateDataHeader, bool UpdateIndexHeader, bool UpdateBlobHeader);
    void FreeBuffers(bool AdjustBuffers, bool ReadHeaders, bool ReadIndexes);
    void FlushOSBuffers();

    // ---- Headers
    void ReadHeaders();
    void CheckHeaders();
    void RepairHeaders(StorageCursor *DataCursor, bool VerifyOnly, bool &DataValid,
                       bool &IndexValid, bool &BlobValid);
    void ClearIndexHeader();
    void ClearHeaders();
    void UpdateDataHeader(int32_t NewLocaleID, uint16_t NewUserMajorVersion,
                          uint16_t NewUserMinorVersion, bool NewEncrypted,
                          const std::string &NewPassword, const std::string &NewDescription,
                          int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
                          int32_t NewLastAutoIncID);
    TDataHeader GetDataHeader() const { return FDataFile.GetHeader(); }
    TIndexHeader GetIndexHeader() const { return FIndexFile.GetHeader(); }
    // Empty without BLOB fields.
    TBlobHeader GetBlobHeader() const;

    // ---- Passwords
    TMD5Digest GetDigestForPassword(const std::string &Value);
    TDataPassword *CheckForDigest(const TMD5Digest &Value) const;
    TDataPassword *GetDataPassword(const std::string &Value) const;
    bool AskForPassword();
    void Encrypt(uint8_t *Buffer, int32_t BufferSize) const;
    void Decrypt(uint8_t *Buffer, int32_t BufferSize) const;

    // ---- Definitions
    TFieldDefinition *GetFieldDefinitionByPos(int FieldIndex);
    void UpdateFieldDefinitionByPos(int FieldIndex, const TFieldDefinition &Definition);
    TFieldDefinition *GetFieldDefinitionByNumber(int FieldNum);
    TFieldDefinition *GetFieldDefinitionByName(const std::string &NameOfField);
    int GetFieldNumber(const std::string &NameOfField);
    const TIndexDefinition &GetIndexDefinition(int CurIndexPos) const;
    void SetIndexDefinition(int CurIndexPos, const TIndexDefinition &Definition);
    void UpdateIndexDefinition(int CurIndexPos, const TIndexDefinition &Definition);
    bool IndexExists(const std::string &NewName) const;
    void AddPrimaryIndex(const TIndexDefinition &Definition);
    void AddSecondaryIndex(const TIndexDefinition &Definition);
    void DeleteIndex(int CurIndexPos, bool AdjustIndexDefinitions);
    // The two slots a rebuilt index file starts with.
    static void SetDefaultIndexDefinitions(TIndexFile &IndexFile);

    // ---- Counters and chains
    void IncRecordCount() { FDataFile.IncRecordCount(); }
    void DecRecordCount() { FDataFile.DecRecordCount(); }
    int32_t GetLastRecordID() const { return FDataFile.GetLastRecordID(); }
    void SetLastRecordID(int32_t Value) { FDataFile.SetLastRecordID(Value); }
    int32_t GetNextRecordID() { return FDataFile.GetNextRecordID(); }
    int32_t GetLastAutoIncID() const { return FDataFile.GetLastAutoIncID(); }
    void SetLastAutoIncID(int32_t Value) { FDataFile.SetLastAutoIncID(Value); }
    int32_t GetLastBlobSignature() const { return FDataFile.GetLastBlobSignature(); }
    void SetLastBlobSignature(int32_t Value) { FDataFile.SetLastBlobSignature(Value); }
    int32_t GetNextBlobSignature() { return FDataFile.GetNextBlobSignature(); }
    int32_t GetNextFreeRecordNumber() const { return FDataFile.GetNextFreeRecordNumber(); }
    void SetNextFreeRecordNumber(int32_t Value) { FDataFile.SetNextFreeRecordNumber(Value); }
    int32_t GetNextFreePageNumber() const { return FIndexFile.GetNextFreePageNumber(); }
    void SetNextFreePageNumber(int32_t Value) { FIndexFile.SetNextFreePageNumber(Value); }
    int32_t GetNextFreeBlockNumber() const { return FBlobFile.GetNextFreeBlockNumber(); }
    void SetNextFreeBlockNumber(int32_t Value) { FBlobFile.SetNextFreeBlockNumber(Value); }
    int32_t GetRootPageNumber(int IndexPos) const { return FIndexFile.GetRootPageNumber(IndexPos); }
    void SetRootPageNumber(int IndexPos, int32_t Value)
    {
        FIndexFile.SetRootPageNumber(IndexPos, Value);
    }
    int32_t GetDataRootPageNumber(int IndexPos) const
    {
        return FIndexFile.GetDataRootPageNumber(IndexPos);
    }
    void SetDataRootPageNumber(int IndexPos, int32_t Value)
    {
        FIndexFile.SetDataRootPageNumber(IndexPos, Value);
    }

    // ---- Buffers of the caches
    bool GetPage(StorageCursor *DataCursor, int DefinitionPos, int32_t PageNum, TPage *&PageToGet);
    void PutPage(TPage *PageToRelease) { FIndexFile.PutBuffer(PageToRelease); }
    bool GetRecord(StorageCursor *DataCursor, int32_t RecordNum, bool ReadAhead, int Direction,
                   TRecord *&RecordToGet);
    void PutRecord(TRecord *RecordToRelease) { FDataFile.PutBuffer(RecordToRelease); }
    bool GetBlock(StorageCursor *DataCursor, int32_t BlockNum, bool ReadAhead, int Direction,
                  TBlock *&BlockToGet);
    void PutBlock(TBlock *BlockToRelease) { FBlobFile.PutBuffer(BlockToRelease); }
    std::unique_ptr<TPage> CreatePage(int IndexPos);
    std::unique_ptr<TRecord> CreateRecord();

    // ---- Properties
    TDataDirectory *DataDirectory() const { return FDataDirectory; }
    TDataSession *DataSession() const;
    uint16_t UseCount() const { return FUseCount; }
    uint16_t ClientUseCount() const { return FClientUseCount; }
    // The name as opened: the key of the directory's table list.
    const std::string &GetTableName() const { return FTableName; }
    void SetTableName(const std::string &Value) { FTableName = Value; }
    const std::string &ErrorTableName() const { return FErrorTableName; }
    void SetErrorTableName(const std::string &Value) { FErrorTableName = Value; }
    std::string ProperTableName() const
    {
        return FErrorTableName.empty() ? FTableName : FErrorTableName;
    }
    std::string ProperDataDirectoryName() const;
    bool IsOpen() const { return FIsOpen; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool MarkedReadOnly() const { return FMarkedReadOnly; }
    bool Temporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    bool MissingIndex() const { return FMissingIndex; }
    // After an open that took damaged files: what was made anew, left out
    // or taken as it is.
    bool BlobFileMissing() const { return FBlobFileMissing; }
    bool IndexSignatureMended() const { return FIndexFile.SignatureMended(); }
    bool BlobSignatureMended() const { return FBlobFile.SignatureMended(); }
    TDataTableLocks *DataTableLocks() const { return FDataTableLocks; }
    const TDataPassword &DataPassword() const { return FDataPassword; }
    void SetDataPassword(const TDataPassword &Value) { FDataPassword.Copy(Value); }
    std::string PasswordText() const { return FDataPassword.Password(); }
    const TDataBitmap &RecordLocks() const { return FRecordLocks; }
    const TDataBitmap &TransactionRecordLocks() const { return FTransactionRecordLocks; }
    const TDataBitmap &SemaphoreLocks() const { return FSemaphoreLocks; }
    bool TransactionTableLock() const { return FTransactionTableLock; }
    TIndexFile &IndexFile() { return FIndexFile; }
    TBlobFile &BlobFile() { return FBlobFile; }

    int32_t RecordCount() const { return FDataFile.RecordCount(); }
    void SetRecordCount(int32_t Value) { FDataFile.SetRecordCount(Value); }
    int FieldCount() const { return FDataFile.FieldCount(); }
    int BlobFieldCount() const { return FDataFile.BlobFieldCount(); }
    int32_t BlobBlockSize() const { return FDataFile.BlobBlockSize(); }
    int32_t IndexPageSize() const { return FDataFile.IndexPageSize(); }
    int32_t LocaleID() const { return FDataFile.LocaleID(); }
    uint16_t UserMajorVersion() const { return FDataFile.UserMajorVersion(); }
    uint16_t UserMinorVersion() const { return FDataFile.UserMinorVersion(); }
    uint8_t VersionNum() const { return FDataFile.VersionNum(); }
    const std::string &Description() const { return FDataFile.Description(); }
    double LastUpdated() const { return FDataFile.LastUpdated(); }
    bool Encrypted() const { return FDataFile.Encrypted(); }
    int32_t RecordSize() const { return FDataFile.RecordLength(); }
    int32_t RecordBufferSize() const { return FDataFile.BufferSize(); }
    int32_t BlobBlockBufferSize() const { return FBlobFile.BufferSize(); }
    int32_t IndexPageBufferSize() const { return FIndexFile.BufferSize(); }
    int IndexCount() const { return FIndexFile.IndexCount(); }
    void SetIndexCount(int Value) { FIndexFile.SetIndexCount(Value); }
    bool AutoPrimaryIndex() const { return FIndexFile.AutoPrimaryIndex(); }
    int32_t PhysicalRecordsUsed() const { return FDataFile.IOBlocksUsed(); }
    int32_t PhysicalPagesUsed() const { return FIndexFile.IOBlocksUsed(); }
    int32_t PhysicalBlocksUsed() const { return HasBlobs() ? FBlobFile.IOBlocksUsed() : 0; }
    int32_t LastDataUpdateStamp() const { return FDataFile.LastUpdateStamp(); }
    int32_t LastIndexUpdateStamp() const { return FIndexFile.LastUpdateStamp(); }
    int32_t LastBlobUpdateStamp() const { return HasBlobs() ? FBlobFile.LastUpdateStamp() : 0; }
    int64_t DataFileSize() const { return FDataFile.FileSize(); }
    int64_t IndexFileSize() const { return FIndexFile.FileSize(); }
    int64_t BlobFileSize() const { return HasBlobs() ? FBlobFile.FileSize() : 0; }
    int32_t DataCacheHits() const { return FDataFile.CacheHits(); }
    int32_t DataCacheMisses() const { return FDataFile.CacheMisses(); }
    int32_t DataReads() const { return FDataFile.Reads(); }
    int32_t DataWrites() const { return FDataFile.Writes(); }
    int32_t IndexCacheHits() const { return FIndexFile.CacheHits(); }
    int32_t IndexCacheMisses() const { return FIndexFile.CacheMisses(); }
    int32_t IndexReads() const { return FIndexFile.Reads(); }
    int32_t IndexWrites() const { return FIndexFile.Writes(); }
    int32_t BlobCacheHits() const { return FBlobFile.CacheHits(); }
    int32_t BlobCacheMisses() const { return FBlobFile.CacheMisses(); }
    int32_t BlobReads() const { return FBlobFile.Reads(); }
    int32_t BlobWrites() const { return FBlobFile.Writes(); }
    bool HasBlobs() const { return FDataFile.BlobFieldCount() > 0; }
    // The name of the table's entry in the lock file.
    std::string LockEntryName() const;

private:
    [[noreturn]] void RaiseError(uint16_t ErrorCode) const;
    // The three file objects with the extension each takes.
    struct TFileRole {
        TEngineFile *File;
        const std::string *Extension;
        const std::string *TempExtension;
        const std::string *BackupExtension;
    };
    std::vector<TFileRole> FileRoles();
    // Opens the three files (a missing or cut index file is made anew and
    // flagged) and takes their read-only state.
    void OpenFiles(TDamageMode Damage);
    void OpenBlobFile(TDamageMode Damage);
    bool TryRecordByteLock(int32_t RecordNumber, bool &Changed);
    // ---- Rollback journal
    std::string JournalName() const;
    void NameJournal();
    // Whether changes to this table's files are journaled: those of a disk
    // table that is being written, not being created or a temporary one.
    bool JournalsWrites() const;
    int JournalPart(const TBufferedFile &File) const;
    // Saves the blocks and headers a flush is about to write, in one go.
    void ProtectQueuedWrites(bool Sync);
    // The change that began since the last whole flush is on disk.
    void FinishJournal(bool Sync);
    // A change begins: the data header's stamp is saved in the journal,
    // then moved on disk ahead of the change's other writes.
    void ProtectStoredStamp();
    void AnnounceChange();
    // Puts the files back as they were before the change of a writer that
    // died, or of a flush that failed half way; true when there was one.
    bool RollBackLeftJournal();
    // At an open: the left journal played back, or the table refused with
    // 8964 when its files cannot be written.
    void RollBackLeftJournalOrRefuse();
    void DeleteLeftJournal();
    // Undoes the change a failed write broke: the files as they were before
    // it began, the cache dropped with it.
    void UndoFailedChange();
    // FlushBuffers without the journal's ending.
    void WriteAllBuffers(bool AdjustBuffers, bool ForceDataHeader, bool ForceIndexHeader,
                         bool ForceBlobHeader, bool ForceOSFlush);
    // True when the file's header was written.
    bool FlushFile(TBufferedFile &File, bool ForceHeader, bool ForceOSFlush, bool AdjustBuffers,
                   bool (*WriteDefinitions)(TBufferedFile &));

    TDataDirectory *FDataDirectory;
    uint16_t FUseCount = 0;
    uint16_t FClientUseCount = 0;
    std::string FTableName;
    std::string FErrorTableName;
    bool FIsOpen = false;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FMarkedReadOnly = false;
    bool FTemporary = false;
    TDataTableLocks *FDataTableLocks = nullptr;
    TDataBitmap FRecordLocks;
    TDataBitmap FTransactionRecordLocks;
    bool FTableLock = false;
    bool FTransactionTableLock = false;
    TDataBitmap FSemaphoreLocks;
    TDataFile FDataFile;
    TIndexFile FIndexFile;
    TBlobFile FBlobFile;
    TRollbackJournal FJournal;
    bool FJournalWrites = false;
    // A write of the change in progress failed: nothing more is written
    // until the change is undone.
    bool FWriteFailed = false;
    // A failed change could not be put back: the next lock looks for its
    // journal even though the stamp it sees has not moved.
    bool FJournalMayBeLeft = false;
    bool FMissingIndex = false;
    bool FBlobFileMissing = false;
    bool FInTransaction = false;
    bool FWrittenTo = false;
    TDataPassword FDataPassword;
};

} // namespace storage
