#pragma once
// TDataDirectory: one open database of a session - a folder on disk, or the
// engine's in-memory database "Memory". It owns the directory's lock file,
// the shared open tables and the cursors registered with it; it creates,
// opens, closes, renames and deletes tables, runs transactions over all its
// tables or over named ones, and backs up and restores its tables.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/storage/buffered_file.h"
#include "tables/storage/data_directory_locks.h"
#include "tables/storage/values/date_utils.h"
#include "tables/storage/exclusive_files.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/handle_tables.h"

namespace storage
{

class TDataSession;
class TDataTable;
class TEngineFile;

// What the directory needs of a cursor registered with it (the cursor layer
// implements it). A cursor belongs to whoever made it; the directory only
// knows the cursors registered with it.
class DirectoryCursor
{
public:
    virtual ~DirectoryCursor() = default;
    // Closes the cursor and strips it of its parts.
    virtual void Reset() = 0;
    // The directory is going away: after a Reset the cursor forgets it and
    // never touches it again.
    virtual void DetachFromDirectory() = 0;
    virtual void CheckCallbacks(void *NewClientData) = 0;
};

using pLogCallback = void (*)(void *ClientData, const std::string &LogMessage);
using pSteppedProgressCallback = void (*)(void *ClientData, const std::string &Step,
                                          uint16_t PercentDone);

class TDataDirectory : public THandleObject
{
public:
    static constexpr size_t MaxNameLength = 60;

    TDataDirectory(TDataSession *Owner, const std::string &NewName,
                   const std::string &NewDirectory);
    ~TDataDirectory() override;
    TDataDirectory(const TDataDirectory &) = delete;
    TDataDirectory &operator=(const TDataDirectory &) = delete;

    void Reset(bool ResetCursors);
    void IncUseCount() { ++FUseCount; }
    void DecUseCount();

    // ---- Tables
    TDataTable *CreateDataTable(const std::string &NewTableName, int32_t NewLocaleID,
                                uint16_t NewUserMajorVersion, uint16_t NewUserMinorVersion,
                                bool NewEncrypted, const std::string &NewPassword,
                                const std::string &NewDescription, int32_t NewIndexPageSize,
                                int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
                                uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions,
                                uint8_t NumberOfIndexes, const TIndexDefinition *IndexDefinitions,
                                bool IsTemporary, bool UseTemporaryFlag, bool IsResultSet);
    TDataTable *OpenDataTable(const std::string &ExistingTableName,
                              const std::string &ExistingErrorTableName, bool IsExclusive,
                              bool IsTemporary, bool IsResultSet, bool IsSourceTable,
                              bool IsSystemOpen, bool DoHeaderChecks,
                              TDamageMode Damage = TDamageMode::Refuse);
    void CloseDataTable(TDataTable *ExistingDataTable, bool FreeIfTemporary, bool IsResultSet,
                        bool IsSourceTable, bool IsSystemOpen);
    void RenameDataTable(const std::string &ExistingTableName, TDataDirectory *NewDataDirectory,
                         const std::string &NewTableName);
    void DeleteDataTable(const std::string &ExistingTableName);
    // Puts the rebuilt table FromTableName of From in the place of
    // TableName in a way that survives a crash at any step (table_swap.h);
    // the old files keep their backup names when KeepBackups.
    void SwapInRebuiltTable(TDataDirectory *From, const std::string &FromTableName,
                            const std::string &TableName, bool KeepBackups);
    bool DataTableExists(const std::string &SearchTableName, bool OpenOnly, bool IsTemporary) const;
    std::string GetTempDataTableName() const;
    void ListTableNames(std::vector<std::string> &TableNameList, bool PartialDirectory) const;
    void CheckNotReadOnly(const std::string &TableName) const;

    // ---- Transactions
    // An empty list (or none) means every table of the directory.
    void StartTransaction(bool NoRemoteCall, const std::vector<std::string> *TablesList);
    void CommitTransaction(bool ForceFlush, bool ReleaseLocks, bool NoRemoteCall);
    void RollbackTransaction(bool NoRemoteCall);
    void CheckTransaction();

    // ---- Cursors and callbacks
    void AddDataCursor(DirectoryCursor *Cursor);
    void RemoveDataCursor(DirectoryCursor *Cursor);
    void CheckCallbacks(void *NewClientData);
    void SetSteppedProgressCallback(void *ClientData, pSteppedProgressCallback Callback);
    void SetLogCallback(void *ClientData, pLogCallback Callback);

    // ---- Backup and restore (data_directory_backup.cpp); they never raise
    bool Backup(const std::string &BackupName, const std::string &BackupDescription,
                uint8_t Compression, const std::vector<std::string> &BackupTables,
                bool SendProgress, bool SendLog);
    bool BackupInfo(const std::string &BackupName, std::string &BackupDescription,
                    TDateTime &BackupDateTime, std::vector<std::string> &BackupTables);
    bool Restore(const std::string &BackupName, const std::vector<std::string> &BackupTables,
                 bool SendProgress, bool SendLog);

    // ---- Properties
    TDataSession *DataSession() const { return FDataSession; }
    std::string ProperDataDirectoryName() const;
    const std::vector<TDataTable *> &DataTableList() const { return FDataTableList; }
    const std::vector<TDataTable *> &TransactionDataTableList() const
    {
        return FTransactionDataTableList;
    }
    bool HasOpenTables() const { return !FDataTableList.empty(); }
    const std::string &Name() const { return FName; }
    const std::string &Directory() const { return FDirectory; }
    bool InMemory() const;
    bool ReadOnly() const { return FReadOnly; }
    bool KeepTablesOpen() const { return FKeepTablesOpen; }
    void SetKeepTablesOpen(bool Value) { FKeepTablesOpen = Value; }
    uint16_t UseCount() const { return FUseCount; }
    bool Resetting() const { return FResetting; }
    TDataDirectoryLocks &Locks() { return *FLocks; }
    bool InTransaction() const { return FInTransaction; }
    bool RestrictedTransaction() const { return FRestrictedTransaction; }
    bool SuppressTriggers() const { return FSuppressTriggers; }
    void SetSuppressTriggers(bool Value) { FSuppressTriggers = Value; }
    uint16_t ProgressPercent() const;
    void *CallbackDatabaseObject() const { return FCallbackDatabaseObject.get(); }
    // The directory owns the object and frees it with the deleter given.
    void SetCallbackDatabaseObject(void *Value, void (*Deleter)(void *));
    size_t DataCursorCount() const { return FDataCursorList.size(); }

    // The relays of backup and restore.
    void Log(const std::string &Message) const;
    void SteppedProgress(const std::string &FileName, uint16_t Percent) const;

private:
    bool FindDataTableIndex(const std::string &TableName, size_t &Index) const;
    void InsertDataTable(TDataTable *Table);
    void RemoveDataTable(TDataTable *Table);
    void FreeDataTable(TDataTable *Table);
    bool IsClientOpen(bool IsSourceTable, bool IsResultSet) const
    {
        return IsSourceTable == IsResultSet;
    }
    // Renames or deletes a table's files (both need the table unused).
    template <class TAction> void WithIdleTable(const std::string &TableName, TAction Action);
    void CloseUnusedTables();
    void TransactionTrigger(uint8_t TriggerType, const std::vector<std::string> *Tables);
    std::unique_ptr<TDataTable> NewDataTable(const std::string &TableName);
    void RestoreEntry(TEngineFile &Backup, bool Wanted);
    [[nodiscard]] TExclusiveDiskHold TakeExclusiveTableLock(TDataTable &Table);
    // Closes the files an unused table keeps open for later users.
    void CloseKeptFiles(TDataTable &Table);
    // Opens a file exclusively, proving nobody else uses it (11013 when
    // someone does); the open is kept until the returned file is dropped, so
    // nobody can start using the file between the check and the change it
    // guards. Nothing is held for a file that does not exist, nor for an
    // in-memory one, which only this process sees.
    [[nodiscard]] TExclusiveDiskHold HoldFileExclusively(const std::string &FileName,
                                                         const std::string &TableName) const;

    TDataSession *FDataSession;
    std::string FName;
    std::string FDirectory;
    bool FReadOnly = false;
    bool FKeepTablesOpen = false;
    std::unique_ptr<TDataDirectoryLocks> FLocks;
    bool FFreeing = false;
    std::vector<TDataTable *> FDataTableList;
    std::vector<TDataTable *> FTransactionDataTableList;
    std::vector<DirectoryCursor *> FDataCursorList;
    uint16_t FUseCount = 0;
    bool FResetting = false;
    bool FInTransaction = false;
    bool FRestrictedTransaction = false;
    bool FSuppressTriggers = false;
    pSteppedProgressCallback FSteppedProgressCallback = nullptr;
    void *FSteppedProgressClientData = nullptr;
    pLogCallback FLogCallback = nullptr;
    void *FLogClientData = nullptr;
    std::unique_ptr<void, void (*)(void *)> FCallbackDatabaseObject{nullptr, nullptr};
};

} // namespace storage
