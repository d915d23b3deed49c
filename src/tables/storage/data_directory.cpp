/*
 * Hands out shared table objects for one database and decides when they may be freed, changed on
 * disk or put under a transaction. Tables sit in FDataTableList, sorted by name, so opening,
 * creating and existence checks start from one binary search. A closed table stays listed while it
 * has other users or is in a transaction, and FKeepTablesOpen can keep it longer. Renames, deletes
 * and swaps pass through WithIdleTable, which refuses tables in use. A transaction covers either
 * the whole list under the directory lock or a named subset without it, and its end sweeps out
 * tables that were waiting only for it.
 */
#include "tables/storage/data_directory.h"

#include <algorithm>

#include "tables/storage/data_session.h"
#include "tables/storage/data_table.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/os_wrappers.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/table_swap.h"

namespace storage
{

namespace
{

// A table name as the list keys it: no folder, no data extension, at most
// 60 characters.
std::string TableKey(const std::string &Name, const std::string &Extension)
{
    // Trimming comes first, so blanks after the extension do not hide it. " data/Orders " gives
    // "Orders"; the cut to MaxNameLength comes last and so counts neither folder nor extension.
    std::string Key = TrimText(Name);
    const size_t Slash = Key.find_last_of("/\\");
    if (Slash != std::string::npos)
        Key = Key.substr(Slash + 1);
    Key = RemoveFileExt(Key, Extension);
    return Key.substr(0, std::min(Key.size(), TDataDirectory::MaxNameLength));
}

} // namespace

// FLocks gets this while the object is still being built: FName and FDirectory are set by then,
// but the lists declared after FLocks are not yet constructed. Moving FLocks up in the class would
// change what its constructor may use.
TDataDirectory::TDataDirectory(TDataSession *Owner, const std::string &NewName,
                               const std::string &NewDirectory)
    : FDataSession(Owner), FName(NewName.substr(0, std::min(NewName.size(), MaxNameLength))),
      FDirectory(NewDirectory), FLocks(std::make_unique<TDataDirectoryLocks>(this))
{
    FLocks->Open();
    // Read-only access is known only once the lock file has been opened, so this cannot move above
    // Open().
    FReadOnly = FLocks->ReadOnlyAccess();
}

// Tears down in dependency order: the transaction first, then the cursors, which still need the
// tables, then the tables, and the lock object last. Errors from the first two steps are
// swallowed, because a destructor must not throw.
TDataDirectory::~TDataDirectory()
{
    try {
        Reset(false);
    } catch (...) {
        // Freeing goes on: the objects below close their own files.
    }
    // The cursors belong to their makers: they are closed, giving their
    // tables back while the directory still keeps its lists, and let go.
    const std::vector<DirectoryCursor *> Cursors = FDataCursorList;
    // The loop walks a copy and the member is emptied first, so a cursor that calls
    // RemoveDataCursor while closing cannot disturb the iteration.
    FDataCursorList.clear();
    for (DirectoryCursor *Cursor : Cursors) {
        try {
            Cursor->Reset();
        } catch (...) {
            // A cursor that fails to close still lets go of the directory.
        }
        Cursor->DetachFromDirectory();
    }
    // From here on RemoveDataTable and RemoveDataCursor return at once, so neither can erase from
    // the list that the delete loop is walking.
    FFreeing = true;
    FTransactionDataTableList.clear();
    for (TDataTable *Table : FDataTableList)
        delete Table;
    FDataTableList.clear();
    // Released by hand while the directory is still whole. Left to member destruction, the lock
    // object would outlive the lists declared after it while having been given a pointer to this
    // directory.
    FLocks.reset();
}

bool TDataDirectory::InMemory() const
{
    // The name decides this, not the folder: FDirectory plays no part in it.
    return IsMemoryDirectory(FName);
}

std::string TDataDirectory::ProperDataDirectoryName() const
{
    // Strips repeated trailing separators, so "db\\" becomes "db". A path made only of separators
    // comes out empty, which the loop's empty test allows for.
    std::string Name = TrimText(FDirectory);
    while (!Name.empty() && (Name.back() == GetPathSeparator() || Name.back() == '\\'))
        Name.pop_back();
    return Name;
}

uint16_t TDataDirectory::ProgressPercent() const
{
    return FDataSession->ProgressPercent();
}

void TDataDirectory::SetCallbackDatabaseObject(void *Value, void (*Deleter)(void *))
{
    // The assignment frees the previous object with its own old deleter before taking the new
    // pair. Deleter may be null only when Value is null too.
    FCallbackDatabaseObject = std::unique_ptr<void, void (*)(void *)>(Value, Deleter);
}

void TDataDirectory::DecUseCount()
{
    // The count is unsigned: without the test, one release too many would wrap 0 to 65535.
    if (FUseCount > 0)
        --FUseCount;
}

// Drops the callback object and rolls back an open transaction in either mode; ResetCursors adds
// the cursors and tables. The destructor passes false because it closes the cursors itself, with
// errors caught for each one.
void TDataDirectory::Reset(bool ResetCursors)
{
    // Readable through Resetting() while the work runs. Both ways out clear it, or a failed reset
    // would leave the directory looking busy for good.
    FResetting = true;
    try {
        FCallbackDatabaseObject.reset();
        if (FInTransaction)
            RollbackTransaction(false);
        if (ResetCursors) {
            // Walks a copy, because a cursor may unregister itself while it resets.
            const std::vector<DirectoryCursor *> Cursors = FDataCursorList;
            for (DirectoryCursor *Cursor : Cursors)
                Cursor->Reset();
            for (TDataTable *Table : FDataTableList)
                Table->Reset();
        }
    } catch (...) {
        FResetting = false;
        throw;
    }
    FResetting = false;
}

// ---- The table list

bool TDataDirectory::FindDataTableIndex(const std::string &TableName, size_t &Index) const
{
    // Relies on FDataTableList being sorted by CompareTableName. On a miss Index is the place
    // where the name belongs: with A and C listed, B gives false and 1, D gives false and 2.
    // InsertDataTable uses exactly that.
    const auto Found =
        std::lower_bound(FDataTableList.begin(), FDataTableList.end(), TableName,
                         [](const TDataTable *Table, const std::string &Name) {
                             return CompareTableName(Table->GetTableName(), Name) < 0;
                         });
    Index = static_cast<size_t>(Found - FDataTableList.begin());
    return Found != FDataTableList.end() &&
           CompareTableName((*Found)->GetTableName(), TableName) == 0;
}

void TDataDirectory::InsertDataTable(TDataTable *Table)
{
    size_t Index = 0;
    // The result is ignored on purpose, as only the position matters. Nothing here rejects a
    // duplicate name; OpenDataTable and CreateDataTable search the list before they come to
    // insert.
    FindDataTableIndex(Table->GetTableName(), Index);
    FDataTableList.insert(FDataTableList.begin() + static_cast<std::ptrdiff_t>(Index), Table);
}

void TDataDirectory::RemoveDataTable(TDataTable *Table)
{
    // A table is taken out of both lists together, so a freed table leaves no dangling pointer in
    // the transaction list.
    if (FFreeing)
        return;
    FDataTableList.erase(std::remove(FDataTableList.begin(), FDataTableList.end(), Table),
                         FDataTableList.end());
    FTransactionDataTableList.erase(
        std::remove(FTransactionDataTableList.begin(), FTransactionDataTableList.end(), Table),
        FTransactionDataTableList.end());
}

void TDataDirectory::FreeDataTable(TDataTable *Table)
{
    // Unlisting comes before the delete, so no list ever holds a dead object. The caller's pointer
    // is invalid afterwards.
    RemoveDataTable(Table);
    delete Table;
}

std::unique_ptr<TDataTable> TDataDirectory::NewDataTable(const std::string &TableName)
{
    // The new object is neither opened nor listed. Its owner is the returned pointer until
    // InsertDataTable has succeeded, so a failed open or create frees it without touching the
    // list.
    auto Table = std::make_unique<TDataTable>(this);
    Table->SetTableName(TableName);
    return Table;
}

void TDataDirectory::CheckNotReadOnly(const std::string &TableName) const
{
    // RaiseError throws, so a normal return means that the directory is writable.
    if (FReadOnly)
        GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(), TableName);
}

// ---- Tables

TDataTable *TDataDirectory::OpenDataTable(const std::string &ExistingTableName,
                                          const std::string &ExistingErrorTableName,
                                          bool IsExclusive, bool IsTemporary, bool IsResultSet,
                                          bool IsSourceTable, bool IsSystemOpen,
                                          bool DoHeaderChecks, TDamageMode Damage)
{
    // True when the two flags are equal: a plain open (false, false) counts as a client, a source
    // table alone or a result set alone does not. CloseDataTable applies the same test, so it must
    // get the same flags or the client count drifts.
    const bool ClientOpen = IsClientOpen(IsSourceTable, IsResultSet);
    size_t Index = 0;
    if (FindDataTableIndex(ExistingTableName, Index)) {
        TDataTable *Table = FDataTableList[Index];
        // A system open of a listed table gets the object as it stands: no OpenTable call, no
        // header checks and no client count.
        if (IsSystemOpen)
            return Table;
        // The table is live here, so its exclusive and temporary settings stay as they are.
        // Exclusive use, asked for or already set, is refused if the table has users, and also if
        // it is merely kept open. A table with no users that is listed only for its transaction
        // passes: UseCount 0 and InTransaction make the second half of the test false.
        if (Table->UseCount() > 0 || Table->InTransaction() || FKeepTablesOpen) {
            if ((Table->Exclusive() || IsExclusive) &&
                (Table->UseCount() > 0 || !Table->InTransaction()))
                GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(),
                                           ExistingTableName);
            Table->OpenTable(false, DoHeaderChecks, Damage);
            if (ClientOpen)
                Table->IncClientUseCount();
            return Table;
        }
        // No users, no transaction and no keeping open: the object can take on the new mode, but
        // the settings must be in place before OpenTable runs.
        Table->SetExclusive(IsExclusive);
        Table->SetTemporary(IsTemporary);
        Table->OpenTable(false, DoHeaderChecks, Damage);
        if (ClientOpen)
            Table->IncClientUseCount();
        // A transaction over the whole directory also takes in tables opened while it runs; commit
        // and rollback will find them in FDataTableList. A restricted one stays with its named
        // tables, and result sets are left out of both.
        if (FInTransaction && !FRestrictedTransaction && !IsResultSet)
            Table->StartTransaction();
        return Table;
    }
    std::unique_ptr<TDataTable> Table = NewDataTable(ExistingTableName);
    // The error name is stored only when it differs from the table name; otherwise it is left
    // empty.
    Table->SetErrorTableName(ExistingErrorTableName == ExistingTableName ? std::string()
                                                                         : ExistingErrorTableName);
    Table->SetExclusive(IsExclusive);
    Table->SetTemporary(IsTemporary);
    Table->SetReadOnly(FReadOnly);
    Table->OpenTable(IsSystemOpen, DoHeaderChecks, Damage);
    if (ClientOpen && !IsSystemOpen)
        Table->IncClientUseCount();
    if (FInTransaction && !FRestrictedTransaction && !IsResultSet)
        Table->StartTransaction();
    // Listed only after the open and the joining of the transaction have succeeded. The unique_ptr
    // lets go after the insert, so a throwing insert does not leak the table.
    InsertDataTable(Table.get());
    return Table.release();
}

void TDataDirectory::CloseDataTable(TDataTable *ExistingDataTable, bool FreeIfTemporary,
                                    bool IsResultSet, bool IsSourceTable, bool IsSystemOpen)
{
    // An object this directory does not list may be gone already: it is
    // never touched, not even for its name.
    if (std::find(FDataTableList.begin(), FDataTableList.end(), ExistingDataTable) ==
        FDataTableList.end())
        GetDataEngine().RaiseError(ARCA_OSENOENT, {}, {}, ProperDataDirectoryName());
    TDataTable *Table = ExistingDataTable;
    // A system close ignores FKeepTablesOpen and leaves the client count alone, matching the
    // system open, which never raised it.
    if (IsSystemOpen) {
        Table->CloseTable(FreeIfTemporary, true);
        if (Table->UseCount() == 0 && !Table->InTransaction())
            FreeDataTable(Table);
        return;
    }
    // A table kept open, or held by a transaction, may already have no users; it must not be
    // counted out again.
    if (Table->UseCount() > 0)
        Table->CloseTable(FreeIfTemporary, false);
    // Exclusive tables are freed even under FKeepTablesOpen, since keeping one would shut out
    // later openers. The client count is lowered only in the other branch, where the object still
    // exists.
    if (Table->UseCount() == 0 && !Table->InTransaction() &&
        (!FKeepTablesOpen || Table->Exclusive()))
        FreeDataTable(Table);
    else if (IsClientOpen(IsSourceTable, IsResultSet))
        Table->DecClientUseCount();
}

TDataTable *TDataDirectory::CreateDataTable(
    const std::string &NewTableName, int32_t NewLocaleID, uint16_t NewUserMajorVersion,
    uint16_t NewUserMinorVersion, bool NewEncrypted, const std::string &NewPassword,
    const std::string &NewDescription, int32_t NewIndexPageSize, int32_t NewBlobBlockSize,
    int32_t NewLastAutoIncID, uint16_t NumberOfFields, const TFieldDefinition *FieldDefinitions,
    uint8_t NumberOfIndexes, const TIndexDefinition *IndexDefinitions, bool IsTemporary,
    bool UseTemporaryFlag, bool IsResultSet)
{
    CheckNotReadOnly(NewTableName);
    // Shared by both paths below, so a reused object and a new one get the same settings.
    // Exclusive and temporary are set before CreateTable.
    const auto Create = [&](TDataTable &Table) {
        Table.SetExclusive(true);
        Table.SetTemporary(IsTemporary);
        Table.CreateTable(NewLocaleID, NewUserMajorVersion, NewUserMinorVersion, NewEncrypted,
                          NewPassword, NewDescription, NewIndexPageSize, NewBlobBlockSize,
                          NewLastAutoIncID, NumberOfFields, FieldDefinitions, NumberOfIndexes,
                          IndexDefinitions, UseTemporaryFlag, IsResultSet);
    };
    size_t Index = 0;
    if (FindDataTableIndex(NewTableName, Index)) {
        TDataTable *Table = FDataTableList[Index];
        // An unused listed table may be created over, and its object is reused, so its place in
        // the sorted list stays right. With users or an open transaction the call is refused.
        if (Table->UseCount() > 0 || Table->InTransaction())
            GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(),
                                       NewTableName);
        // A table kept open for later users still holds its files: they are
        // closed before anything is created over them.
        CloseKeptFiles(*Table);
        Create(*Table);
        return Table;
    }
    std::unique_ptr<TDataTable> Table = NewDataTable(NewTableName);
    Create(*Table);
    InsertDataTable(Table.get());
    return Table.release();
}

void TDataDirectory::CloseKeptFiles(TDataTable &Table)
{
    // Callers make sure that the table has no users. One in a transaction is left open, because
    // its commit or rollback still needs it.
    if (!Table.IsOpen() || Table.InTransaction())
        return;
    const bool Keep = FKeepTablesOpen;
    // Switched off for the close, so that code asking KeepTablesOpen() meanwhile does not keep the
    // files open again. Both ways out put the old value back.
    FKeepTablesOpen = false;
    try {
        // The close counts out one user: the table has none, so one is
        // counted in first.
        Table.IncUseCount();
        Table.CloseTable(true, false);
    } catch (...) {
        FKeepTablesOpen = Keep;
        throw;
    }
    FKeepTablesOpen = Keep;
}

TExclusiveDiskHold TDataDirectory::HoldFileExclusively(const std::string &FileName,
                                                       const std::string &TableName) const
{
    // Linux would delete, rename or replace files that another process
    // still uses: the file must be free everywhere, which an exclusive open
    // proves.
    TEngineFile Probe(GetDataEngine());
    Probe.SetFileName(FileName);
    Probe.SetInMemory(InMemory());
    Probe.SetExclusive(true);
    // A missing file cannot be in use, so an empty hold is returned and the caller goes on.
    if (!Probe.Exists())
        return {};
    if (!InMemory()) {
        TExclusiveDiskHold Hold(FileName);
        if (!Hold.Held()) {
            GetDataEngine().OSError();
            GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(), TableName);
        }
        return Hold;
    }
    // For an in-memory file the probe's own exclusive open is the test, and it is closed again at
    // once. Engine errors are reported as an access error that names the table; other exceptions
    // pass through unchanged.
    try {
        Probe.OpenFile();
    } catch (const EArcaEngineError &) {
        GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(), TableName);
    }
    Probe.CloseFile();
    return {};
}

TExclusiveDiskHold TDataDirectory::TakeExclusiveTableLock(TDataTable &Table)
{
    // Only the data file is held; it stands for the whole table. FDirectory is joined without a
    // separator, so it must already end in one.
    return HoldFileExclusively(FDirectory + ForceFileExt(Table.GetTableName(),
                                                         GetDataEngine().DataExtension,
                                                         GetDataEngine().DataExtension),
                               Table.GetTableName());
}

// Runs Action(Table, Listed) on a table without users, with the hold alive until Action has
// returned. When Listed is true the directory owns the object, and Action must call FreeDataTable
// if the object no longer fits its files. When it is false the object is a temporary that dies on
// return, so Action must not keep or free it. Table is not used after Action, which is what makes
// freeing it there possible.
template <class TAction>
void TDataDirectory::WithIdleTable(const std::string &TableName, TAction Action)
{
    CheckNotReadOnly(TableName);
    size_t Index = 0;
    if (FindDataTableIndex(TableName, Index)) {
        TDataTable *Table = FDataTableList[Index];
        if (Table->UseCount() > 0)
            GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(), TableName);
        CloseKeptFiles(*Table);
        TExclusiveDiskHold Held;
        // CloseKeptFiles leaves a table in a transaction alone, so its files may still be open
        // here and an exclusive open could collide with them.
        if (!Table->InTransaction())
            Held = TakeExclusiveTableLock(*Table);
        Action(Table, true);
        return;
    }
    std::unique_ptr<TDataTable> Table = NewDataTable(TableName);
    const TExclusiveDiskHold Held = TakeExclusiveTableLock(*Table);
    Action(Table.get(), false);
}

void TDataDirectory::RenameDataTable(const std::string &ExistingTableName,
                                     TDataDirectory *NewDataDirectory,
                                     const std::string &NewTableName)
{
    WithIdleTable(ExistingTableName, [&](TDataTable *Table, bool Listed) {
        Table->RenameTable(NewDataDirectory, NewTableName);
        if (Listed) {
            // A later open of either name finds the right files: the object
            // leaves the list, its files now carry the new name.
            FreeDataTable(Table);
        }
    });
}

void TDataDirectory::SwapInRebuiltTable(TDataDirectory *From, const std::string &FromTableName,
                                        const std::string &TableName, bool KeepBackups)
{
    // The nesting keeps both tables idle for the whole swap: the rebuilt one is taken in From
    // first, then the old one here. Both directories are checked for write access before a file is
    // touched.
    From->WithIdleTable(FromTableName, [&](TDataTable *Rebuilt, bool RebuiltListed) {
        WithIdleTable(TableName, [&](TDataTable *Old, bool OldListed) {
            Rebuilt->AssignTableParams(true, false);
            // The qualifier is needed: inside the class the plain name finds this member function,
            // which hides the free function.
            storage::SwapInRebuiltTable(GetDataEngine(),
                                        {Rebuilt->DataFile()->FileName(),
                                         Rebuilt->IndexFile().FileName(),
                                         Rebuilt->BlobFile().FileName()},
                                        From->InMemory(),
                                        {Directory(), Old->LockEntryName(), InMemory()},
                                        KeepBackups);
            // The old object describes files that have been replaced. Freeing it makes the next
            // open build a new one from the swapped-in files.
            if (OldListed)
                FreeDataTable(Old);
        });
        // The rebuilt table is listed in From, not here, so From has to free it.
        if (RebuiltListed)
            From->FreeDataTable(Rebuilt);
    });
}

void TDataDirectory::DeleteDataTable(const std::string &ExistingTableName)
{
    WithIdleTable(ExistingTableName, [&](TDataTable *Table, bool Listed) {
        Table->DeleteTable();
        // DataTableExists answers from the list before it looks at the files, so an entry left
        // behind would keep a deleted table "existing".
        if (Listed)
            FreeDataTable(Table);
    });
}

bool TDataDirectory::DataTableExists(const std::string &SearchTableName, bool OpenOnly,
                                     bool IsTemporary) const
{
    const TDataEngine &Engine = GetDataEngine();
    const std::string &Extension = IsTemporary ? Engine.DataTempExtension : Engine.DataExtension;
    // Two passes, so that a name with either the temporary or the normal data extension comes down
    // to the bare key of the list. A listed table counts as existing whatever IsTemporary says;
    // the flag only chooses the file looked for afterwards.
    std::string Key = TableKey(SearchTableName, Extension);
    Key = TableKey(Key, Engine.DataExtension);
    size_t Index = 0;
    if (FindDataTableIndex(Key, Index))
        return true;
    if (OpenOnly)
        return false;
    return TFileOperations(GetDataEngine())
        .FileExists(FDirectory + ForceFileExt(SearchTableName, Engine.DataExtension, Extension),
                    InMemory(), false);
}

std::string TDataDirectory::GetTempDataTableName() const
{
    // Widened to 64 bits before the absolute value, so the lowest 32-bit ID does not overflow; the
    // sign goes, as it would end up in a file name. Thread 1234567 gives "12345" and tries 123450,
    // 123451 and so on, each with the data extension.
    const std::string Prefix =
        std::to_string(std::llabs(static_cast<long long>(static_cast<int32_t>(GetThreadID()))))
            .substr(0, 5);
    // The counter is wider than its limit on purpose: a uint16_t could never exceed UINT16_MAX,
    // and the loop would not end. After 65536 taken names the call raises an error.
    for (uint32_t Counter = 0; Counter <= UINT16_MAX; ++Counter) {
        const std::string Candidate =
            Prefix + std::to_string(Counter) + GetDataEngine().DataExtension;
        if (!DataTableExists(Candidate, false, true))
            return Candidate;
    }
    GetDataEngine().RaiseError(ARCA_OSEACCES, {}, {}, ProperDataDirectoryName(), Prefix);
}

void TDataDirectory::ListTableNames(std::vector<std::string> &TableNameList,
                                    bool PartialDirectory) const
{
    const std::string &Extension = GetDataEngine().DataExtension;
    std::string Mask = FDirectory + "*" + Extension;
    // Treats FDirectory as the start of a folder name: a trimmed "db" gives "db*", a separator,
    // then "*" and the extension, which matches tables in folders whose names begin with "db".
    if (PartialDirectory) {
        const std::string Trimmed = TrimTrailingBackslashes(FDirectory);
        Mask = Trimmed + "*";
        if (Mask.back() != GetPathSeparator())
            Mask += GetPathSeparator();
        Mask += "*" + Extension;
    }
    TFileOperations(GetDataEngine()).GetFileNames(InMemory(), Mask, false, false, TableNameList);
}

// ---- Transactions

void TDataDirectory::TransactionTrigger(uint8_t TriggerType, const std::vector<std::string> *Tables)
{
    if (!FSuppressTriggers)
        GetDataEngine().TransactionTrigger(TriggerType, FDataSession, this, Tables);
}

void TDataDirectory::StartTransaction(bool, const std::vector<std::string> *TablesList)
{
    // A second start is silently ignored: transactions do not nest, and the first commit that
    // releases locks, or a rollback, ends the one that is running.
    if (FReadOnly || FInTransaction)
        return;
    const TDataEngine &Engine = GetDataEngine();
    if (TablesList && !TablesList->empty()) {
        FRestrictedTransaction = true;
        try {
            for (const std::string &Name : *TablesList) {
                size_t Index = 0;
                const std::string Key = TableKey(Name, Engine.DataExtension);
                // Missing tables are brought in by system opens, which add no client count. They
                // can therefore be swept out by CloseUnusedTables when the transaction ends.
                if (!FindDataTableIndex(Key, Index))
                    OpenDataTable(Key, Key, false, false, false, false, true, true);
            }
            FTransactionDataTableList.clear();
            // Tables on the outside, names on the inside, with a break: a table named twice in
            // TablesList is still entered, and started, only once.
            for (TDataTable *Table : FDataTableList)
                for (const std::string &Name : *TablesList)
                    if (CompareTextAnsi(Table->GetTableName(),
                                        TableKey(Name, Engine.DataExtension)) == 0) {
                        FTransactionDataTableList.push_back(Table);
                        break;
                    }
            // Ascending table IDs: two transactions never wait for each
            // other's bytes in a circle.
            const auto TableID = [](const TDataTable *Table) {
                // A table without a lock object counts as ID 0. The stable sort keeps tables with
                // equal IDs in name order.
                return Table->DataTableLocks() ? Table->DataTableLocks()->TableID() : 0;
            };
            std::stable_sort(
                FTransactionDataTableList.begin(), FTransactionDataTableList.end(),
                [&](const TDataTable *A, const TDataTable *B) { return TableID(A) < TableID(B); });
            for (TDataTable *Table : FTransactionDataTableList)
                Table->StartTransaction();
            // Set before the trigger, so the trigger sees a running transaction. If it throws, the
            // handler undoes the start.
            FInTransaction = true;
            TransactionTrigger(tttStart, TablesList);
        } catch (...) {
            // Undoes in reverse order and also reaches tables whose StartTransaction never ran or
            // failed, so a rollback has to cope with those.
            for (auto Table = FTransactionDataTableList.rbegin();
                 Table != FTransactionDataTableList.rend(); ++Table) {
                try {
                    (*Table)->RollbackTransaction();
                } catch (const EArcaEngineError &) {
                    // The start's own failure is the one to report.
                }
            }
            FInTransaction = false;
            FTransactionDataTableList.clear();
            // Tables opened only for this transaction leave with it.
            CloseUnusedTables();
            FRestrictedTransaction = false;
            throw;
        }
        return;
    }
    FRestrictedTransaction = false;
    // Taken outside the try: if the lock fails, no table has been started and there is nothing to
    // undo.
    FLocks->TransLockDataDirectory();
    try {
        for (TDataTable *Table : FDataTableList)
            Table->StartTransaction();
        FInTransaction = true;
        TransactionTrigger(tttStart, nullptr);
    } catch (...) {
        for (TDataTable *Table : FDataTableList) {
            try {
                Table->RollbackTransaction();
            } catch (const EArcaEngineError &) {
                // As above.
            }
        }
        try {
            FLocks->TransUnlockDataDirectory();
        } catch (const EArcaEngineError &) {
            // As above.
        }
        FInTransaction = false;
        throw;
    }
}

void TDataDirectory::CloseUnusedTables()
{
    // A copy, since CloseDataTable can erase from the list. Non-exclusive tables stay listed under
    // FKeepTablesOpen.
    const std::vector<TDataTable *> Tables = FDataTableList;
    for (TDataTable *Table : Tables)
        if (Table->UseCount() == 0 && !Table->InTransaction())
            CloseDataTable(Table, true, false, false, false);
}

void TDataDirectory::CommitTransaction(bool ForceFlush, bool ReleaseLocks, bool)
{
    if (FReadOnly || !FInTransaction)
        return;
    if (FRestrictedTransaction) {
        // Runs against the start order. Named tables rely on their own locks, so the directory's
        // locks are not touched.
        for (auto Table = FTransactionDataTableList.rbegin();
             Table != FTransactionDataTableList.rend(); ++Table)
            (*Table)->CommitTransaction(ForceFlush, ReleaseLocks);
    } else {
        FLocks->TransWriteLockDataDirectory();
        // The write lock covers just the table commits and is released on failure too.
        // FInTransaction and the transaction lock survive a failure, so the caller can still roll
        // back.
        try {
            for (auto Table = FDataTableList.rbegin(); Table != FDataTableList.rend(); ++Table)
                (*Table)->CommitTransaction(ForceFlush, ReleaseLocks);
        } catch (...) {
            FLocks->TransWriteUnlockDataDirectory();
            throw;
        }
        FLocks->TransWriteUnlockDataDirectory();
        if (ReleaseLocks)
            FLocks->TransUnlockDataDirectory();
    }
    // Without ReleaseLocks the tables are committed but the transaction goes on: no trigger fires
    // and no table is closed.
    if (!ReleaseLocks)
        return;
    // Cleared before the trigger and the sweep, so both see the transaction as over.
    // FRestrictedTransaction keeps its last value until the next start, so it means something only
    // together with FInTransaction.
    FInTransaction = false;
    TransactionTrigger(tttCommit, nullptr);
    CloseUnusedTables();
    FTransactionDataTableList.clear();
}

void TDataDirectory::RollbackTransaction(bool)
{
    if (FReadOnly || !FInTransaction)
        return;
    if (FRestrictedTransaction) {
        for (auto Table = FTransactionDataTableList.rbegin();
             Table != FTransactionDataTableList.rend(); ++Table)
            (*Table)->RollbackTransaction();
    } else {
        for (auto Table = FDataTableList.rbegin(); Table != FDataTableList.rend(); ++Table)
            (*Table)->RollbackTransaction();
        // Comes after the last table, so the directory stays locked until the changes are undone.
        // If a table's rollback throws, the lock and FInTransaction both remain.
        FLocks->TransUnlockDataDirectory();
    }
    FInTransaction = false;
    TransactionTrigger(tttRollback, nullptr);
    CloseUnusedTables();
    FTransactionDataTableList.clear();
}

void TDataDirectory::CheckTransaction()
{
    // Commits pending work rather than dropping it, with a forced flush and all locks released.
    if (FInTransaction)
        CommitTransaction(true, true, false);
}

// ---- Cursors and callbacks

void TDataDirectory::AddDataCursor(DirectoryCursor *Cursor)
{
    // Duplicates are not filtered: a cursor added twice is called twice, while one
    // RemoveDataCursor takes out both entries.
    FDataCursorList.push_back(Cursor);
}

void TDataDirectory::RemoveDataCursor(DirectoryCursor *Cursor)
{
    if (FFreeing)
        return;
    FDataCursorList.erase(std::remove(FDataCursorList.begin(), FDataCursorList.end(), Cursor),
                          FDataCursorList.end());
}

void TDataDirectory::CheckCallbacks(void *NewClientData)
{
    // The new client data goes in only where a progress callback is set. The loop walks the live
    // list, so a cursor must not register or unregister itself from inside CheckCallbacks.
    if (FSteppedProgressCallback)
        FSteppedProgressClientData = NewClientData;
    for (DirectoryCursor *Cursor : FDataCursorList)
        Cursor->CheckCallbacks(NewClientData);
}

void TDataDirectory::SetSteppedProgressCallback(void *ClientData, pSteppedProgressCallback Callback)
{
    // The pointer is passed back as it is and never freed here, so it must stay valid while the
    // callback is set. A null Callback turns progress off.
    FSteppedProgressClientData = ClientData;
    FSteppedProgressCallback = Callback;
}

void TDataDirectory::SetLogCallback(void *ClientData, pLogCallback Callback)
{
    FLogClientData = ClientData;
    FLogCallback = Callback;
}

void TDataDirectory::Log(const std::string &Message) const
{
    if (FLogCallback)
        FLogCallback(FLogClientData, Message);
}

void TDataDirectory::SteppedProgress(const std::string &FileName, uint16_t Percent) const
{
    if (!FSteppedProgressCallback)
        return;
    const TDataEngine &Engine = GetDataEngine();
    std::string Name = FileName;
    const size_t Slash = Name.find_last_of("/\\");
    if (Slash != std::string::npos)
        Name = Name.substr(Slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name is not taken for the
    // extension. "data/Orders" with the data extension is reported as "Orders (data)"; files that
    // are not data, index or BLOB files are not reported.
    const size_t Dot = Name.rfind('.');
    const std::string Extension = Dot == std::string::npos ? std::string() : Name.substr(Dot);
    const std::string Stem = Dot == std::string::npos ? Name : Name.substr(0, Dot);
    std::string Step;
    if (CompareTextAnsi(Extension, Engine.DataExtension) == 0)
        Step = Stem + " (data)";
    else if (CompareTextAnsi(Extension, Engine.IndexExtension) == 0)
        Step = Stem + " (indexes)";
    else if (CompareTextAnsi(Extension, Engine.BlobExtension) == 0)
        Step = Stem + " (BLOBs)";
    else
        return;
    FSteppedProgressCallback(FSteppedProgressClientData, Step, Percent);
}

} // namespace storage
