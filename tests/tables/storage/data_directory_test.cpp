/*
 * Runs directories through their working life: tables are opened, shared, replaced, renamed and
 * deleted, joined into transactions, and fought over by a second session or process. A test opens
 * a directory through a session, lets MakeTable leave closed tables in it, then opens them and
 * checks use counts, files on disk and error codes. Tables are closed before their directory, and
 * a running transaction ends before that. Where two processes meet, the child opens its own files
 * after the fork and reports through a number or a pipe, since assertions made inside it would not
 * reach the parent's results.
 */
#include "data_directory_fixture.h"

#include "tables/storage/engine.h"
#include "tables/storage/os_wrappers.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

// Open and Close fix the flags that these tests do not vary, so that a call shows just the
// exclusive and result-set choices. Close takes the table's directory as well, because a table has
// to be closed through the directory that opened it.
class DataDirectoryTest : public DirectoryTest
{
protected:
    TDataTable *Open(TDataDirectory &Directory, const std::string &Name, bool Exclusive = false,
                     bool ResultSet = false)
    {
        return Directory.OpenDataTable(Name, Name, Exclusive, false, ResultSet, false, false, true);
    }
    void Close(TDataDirectory &Directory, TDataTable *Table)
    {
        Directory.CloseDataTable(Table, false, false, false, false);
    }
};

TEST_F(DataDirectoryTest, MemoryInAnyCaseIsTheInMemoryDatabase)
{
    TDataDirectory *memory = FSession->OpenDataDirectory("mEmOrY", "", false, false, false);
    EXPECT_TRUE(memory->InMemory());
    EXPECT_EQ(memory->Directory(), "");
    // With an empty path the lock file's name has no folder in front of it.
    EXPECT_EQ(memory->Locks().LockFile().FileName(), "arca.lck");
    EXPECT_TRUE(memory->Locks().LockFile().InMemory());
    MakeTable(*memory, "TEMP", true, {}, 4);
    TDataTable *table = Open(*memory, "TEMP");
    EXPECT_EQ(table->RecordCount(), 4);
    Close(*memory, table);
    // Looks for TEMP among the names instead of comparing the whole list, so other tables in the
    // same memory database would not disturb the test.
    std::vector<std::string> names;
    memory->ListTableNames(names, false);
    EXPECT_NE(std::find(names.begin(), names.end(), "TEMP"), names.end());
    memory->DeleteDataTable("TEMP");
    EXPECT_FALSE(memory->DataTableExists("TEMP", false, false));
    FSession->CloseDataDirectory(memory, false);
    // A bare "arca.lck" written to disk would land in the working directory, so that is where its
    // absence is checked.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "arca.lck"));
}

TEST_F(DataDirectoryTest, AnInMemoryDirectoryWithAPathListsBareTableNames)
{
    TDataDirectory *memory = FSession->OpenDataDirectory("Memory", "Temp", false, false, false);
    ASSERT_TRUE(memory->InMemory());
    MakeTable(*memory, "TAB");
    std::vector<std::string> names;
    memory->ListTableNames(names, false);
    // The path "Temp" given at the open must not show up as part of the table's name.
    EXPECT_EQ(names, std::vector<std::string>{"TAB"});
    memory->DeleteDataTable("TAB");
    FSession->CloseDataDirectory(memory, false);
}

TEST_F(DataDirectoryTest, SharedOpensShareOneObjectAndExclusiveOnesAreRefused)
{
    TDataDirectory *directory = OpenFolder(*FSession);
    MakeTable(*directory, "CLIENTI");
    TDataTable *first = Open(*directory, "CLIENTI");
    // Blanks around the name and its case do not matter: this finds the object opened as CLIENTI
    // and raises both of its counts from 1 to 2.
    TDataTable *second = Open(*directory, " clienti ");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->UseCount(), 2);
    EXPECT_EQ(first->ClientUseCount(), 2);
    EXPECT_EQ(ErrorCodeOf([&] { Open(*directory, "CLIENTI", true); }), ARCA_OSEACCES);
    Close(*directory, second);
    // One of the two uses is left, so the files stay open; the next close takes the count to zero
    // and the table leaves the directory.
    EXPECT_TRUE(first->IsOpen());
    Close(*directory, first);
    EXPECT_FALSE(directory->HasOpenTables());
    // A table of another directory is not this one's to close.
    TDataDirectory *memory = FSession->OpenDataDirectory("Memory", "", false, false, false);
    MakeTable(*memory, "ALTROVE");
    TDataTable *foreign = Open(*memory, "ALTROVE");
    EXPECT_EQ(ErrorCodeOf([&] { Close(*directory, foreign); }), ARCA_OSENOENT);
    Close(*memory, foreign);
    memory->DeleteDataTable("ALTROVE");
    FSession->CloseDataDirectory(memory, false);

    // The same conflict the other way round: the exclusive open comes first and succeeds because
    // nobody uses the table any more, then the shared one is refused.
    TDataTable *exclusive = Open(*directory, "CLIENTI", true);
    EXPECT_EQ(ErrorCodeOf([&] { Open(*directory, "CLIENTI"); }), ARCA_OSEACCES);
    Close(*directory, exclusive);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, KeptOpenTablesStayOpenButRefuseExclusiveOpens)
{
    TDataDirectory *directory = OpenFolder(*FSession, true);
    MakeTable(*directory, "CLIENTI");
    TDataTable *table = Open(*directory, "CLIENTI");
    Close(*directory, table);
    ASSERT_EQ(directory->DataTableList().size(), 1u);
    EXPECT_TRUE(table->IsOpen());
    // A count of zero no longer means closed when the directory keeps its tables open. Code that
    // asks whether the files are in use has to look at IsOpen as well.
    EXPECT_EQ(table->UseCount(), 0);
    EXPECT_EQ(ErrorCodeOf([&] { Open(*directory, "CLIENTI", true); }), ARCA_OSEACCES);
    // A shared open takes up the kept object again, so the pointer from before the close is still
    // the right one.
    EXPECT_EQ(Open(*directory, "CLIENTI"), table);
    Close(*directory, table);
    // Deleting closes the kept files first.
    EXPECT_NO_THROW(directory->DeleteDataTable("CLIENTI"));
    EXPECT_FALSE(directory->HasOpenTables());
    EXPECT_FALSE(directory->DataTableExists("CLIENTI", false, false));
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, CreatingOverAKeptOpenTableClosesItFirst)
{
    TDataDirectory *directory = OpenFolder(*FSession, true);
    MakeTable(*directory, "CLIENTI", false, {}, 5);
    Close(*directory, Open(*directory, "CLIENTI"));
    TDataTable *kept = directory->DataTableList().front();
    ASSERT_TRUE(kept->IsOpen());
    TDataTable *created = CreateTestTable(*directory, "CLIENTI", true);
    // The create reuses the kept object instead of adding a second one for the same name. Its five
    // records are gone and it now has blobs, so the old definition did not survive in it.
    EXPECT_EQ(created, kept);
    EXPECT_EQ(created->RecordCount(), 0);
    EXPECT_TRUE(created->HasBlobs());
    Close(*directory, created);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, AFailedCreateRemovesOnlyWhatItMade)
{
    TDataDirectory *directory = OpenFolder(*FSession, true);
    MakeTable(*directory, "CLIENTI", false, {}, 5);
    Close(*directory, Open(*directory, "CLIENTI"));
    std::vector<TIndexDefinition> indexes = TableIndexes();
    indexes[1].KeyFieldCount = 1;
    indexes[1].KeyFields[0] = 1; // a secondary index without a name
    const std::vector<TFieldDefinition> fields = TableFields(false);
    // The index count passed is 1 although the entry without a name is indexes[1]: the count
    // leaves out element 0.
    const auto create = [&](const std::string &Name) {
        directory->CreateDataTable(Name, 0, 1, 0, false, {}, {}, 4096, 512, 0,
                                   static_cast<uint16_t>(fields.size()), fields.data(), 1,
                                   indexes.data(), false, false, false);
    };
    EXPECT_EQ(ErrorCodeOf([&] { create("NUOVA"); }), ARCA_INDEXNAMEREQUIRED);
    EXPECT_FALSE(directory->DataTableExists("NUOVA", false, false));
    EXPECT_FALSE(std::filesystem::exists(FFolder.Path("NUOVA.idx")));
    // The kept object gives back its count and is closed.
    TDataTable *kept = directory->DataTableList().front();
    // This time the name belongs to a kept table, so the failing create has an existing object to
    // release.
    EXPECT_EQ(ErrorCodeOf([&] { create("CLIENTI"); }), ARCA_INDEXNAMEREQUIRED);
    EXPECT_EQ(kept->UseCount(), 0);
    EXPECT_FALSE(kept->IsOpen());

    // A table another session uses is never replaced nor deleted.
    MakeTable(*directory, "FORNITORI", false, {}, 7);
    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    TDataTable *used = Open(*theirs, "FORNITORI");
    // Any error will do here; what matters is that both files are still there afterwards and that
    // the seven records can be read again below.
    EXPECT_NE(ErrorCodeOf([&] { CreateTestTable(*directory, "FORNITORI", false); }), 0);
    EXPECT_TRUE(std::filesystem::exists(FFolder.Path("FORNITORI.dat")));
    EXPECT_TRUE(std::filesystem::exists(FFolder.Path("FORNITORI.idx")));
    EXPECT_EQ(ErrorCodeOf([&] { directory->DeleteDataTable("FORNITORI"); }), ARCA_OSEACCES);
    EXPECT_EQ(
        ErrorCodeOf([&] { directory->RenameDataTable("FORNITORI", directory, "ALTRI"); }),
        ARCA_OSEACCES);
    Close(*theirs, used);
    // The other session's directory does not keep tables open, so this open follows a real close
    // and the count of 7 comes from the files.
    TDataTable *reopened = Open(*theirs, "FORNITORI");
    EXPECT_EQ(reopened->RecordCount(), 7);
    Close(*theirs, reopened);
    other->CloseDataDirectory(theirs, false);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, NoOtherProcessHoldsAFileWhileItIsDeleted)
{
    // Another process opens the tables' data files again and again; each
    // delete must either be refused or find the file free until it is gone,
    // never unlink it under that process's open.
    constexpr int Tables = 40;
    TDataDirectory *directory = OpenFolder(*FSession);
    const auto name = [](int i) { return "T" + std::to_string(i); };
    for (int i = 0; i < Tables; ++i)
        MakeTable(*directory, name(i));
    // The pipe carries a single byte, the child's verdict, from the forked process back to this
    // one.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char deletedUnderMe = 0;
        int gone = 0;
        // Counts the opens that failed because the file does not exist, starting again at zero
        // after an open that worked. Once the last of the 40 tables is deleted, one more round
        // brings the count to 40 and ends the loop.
        for (int i = 0; gone < Tables; i = (i + 1) % Tables) {
            const TFileHandle handle = OpenFileHandle(FFolder.Path(name(i) + ".dat"), true, false);
            if (handle == InvalidFileHandle) {
                gone += errno == ENOENT;
                continue;
            }
            // The pause after the open gives the parent time to try its delete while this handle
            // is held.
            gone = 0;
            ::usleep(100);
            struct stat info;
            // A file unlinked while it is open can still be examined through its handle, but its
            // link count is 0. That is the trace a wrongly allowed delete leaves.
            if (::fstat(handle, &info) == 0 && info.st_nlink == 0)
                deletedUnderMe = 1;
            CloseFileHandle(handle);
        }
        (void)!::write(report[1], &deletedUnderMe, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    for (int i = 0; i < Tables; ++i) {
        uint16_t refused;
        // A refusal only means that the child has the file open at this moment, so the delete is
        // tried again after a short sleep. Any other code ends the loop and must be 0.
        while ((refused = ErrorCodeOf([&] { directory->DeleteDataTable(name(i)); })) ==
               ARCA_OSEACCES)
            ::usleep(50);
        ASSERT_EQ(refused, 0);
    }
    // Starts as a failure, so a read that brings nothing cannot pass for a good report.
    char deletedUnderChild = 1;
    // The parent has closed its own writing end by now. If the child died without reporting, the
    // read would return 0 at end of file instead of waiting forever.
    EXPECT_EQ(::read(report[0], &deletedUnderChild, 1), 1);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(deletedUnderChild, 0);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, RenameMovesEveryFile)
{
    TDataDirectory *directory = OpenFolder(*FSession);
    MakeTable(*directory, "CLIENTI", true, {}, 2);
    // The extension in the new name is dropped: the files become ANAGRAFE.dat, ANAGRAFE.idx and
    // ANAGRAFE.blb, not ANAGRAFE.dat.dat.
    directory->RenameDataTable("CLIENTI", directory, "ANAGRAFE.dat");
    EXPECT_FALSE(directory->DataTableExists("CLIENTI", false, false));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"ANAGRAFE.blb", "ANAGRAFE.dat",
                                                       "ANAGRAFE.idx", "arca.lck"}));
    TDataTable *table = Open(*directory, "ANAGRAFE");
    EXPECT_EQ(table->RecordCount(), 2);
    Close(*directory, table);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, TablesJoinADirectoryWideTransactionUnlessResultSets)
{
    TDataDirectory *directory = OpenFolder(*FSession);
    MakeTable(*directory, "CLIENTI");
    MakeTable(*directory, "FORNITORI");
    std::vector<int> triggers;
    // The engine is shared by the whole process and now holds a pointer to the local vector, so
    // the callback has to be taken out again before this test returns.
    StartedEngine().SetTransactionTriggerCallback(&triggers, [](void *Client, uint8_t Type,
                                                                TDataSession *, TDataDirectory *,
                                                                const std::vector<std::string> *) {
        static_cast<std::vector<int> *>(Client)->push_back(Type);
    });
    TDataTable *before = Open(*directory, "CLIENTI");
    // A null list of names means the whole directory, including tables opened while the
    // transaction runs.
    directory->StartTransaction(false, nullptr);
    EXPECT_TRUE(before->InTransaction());
    TDataTable *joined = Open(*directory, "FORNITORI");
    EXPECT_TRUE(joined->InTransaction());
    Close(*directory, joined);
    // Held by the transaction, it waits for its end.
    EXPECT_EQ(directory->DataTableList().size(), 2u);
    directory->CommitTransaction(true, true, false);
    // The commit lets go of FORNITORI, whose last user had already closed it; only the table still
    // open from before remains.
    EXPECT_EQ(directory->DataTableList().size(), 1u);
    directory->StartTransaction(false, nullptr);
    TDataTable *result = Open(*directory, "FORNITORI", false, true);
    EXPECT_FALSE(result->InTransaction());
    directory->RollbackTransaction(false);
    // The start and rollback that follow must leave no trace, which is why four triggers are
    // expected below and not six.
    directory->SetSuppressTriggers(true);
    directory->StartTransaction(false, nullptr);
    directory->RollbackTransaction(false);
    StartedEngine().SetTransactionTriggerCallback(nullptr, nullptr);
    EXPECT_EQ(triggers, (std::vector<int>{tttStart, tttCommit, tttStart, tttRollback}));
    directory->CloseDataTable(result, false, true, false, false);
    Close(*directory, before);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, RestrictedTransactionsLockInTableIDOrder)
{
    TDataDirectory *directory = OpenFolder(*FSession);
    MakeTable(*directory, "PRIMA");
    MakeTable(*directory, "SECONDA");
    const int32_t first = directory->Locks().AddDataTable("PRIMA")->TableID();
    const int32_t second = directory->Locks().AddDataTable("SECONDA")->TableID();
    ASSERT_LT(first, second);
    // The names come in reverse order, one in lower case with an extension, yet the list must
    // follow the table IDs. With one fixed order, two transactions that name the same tables
    // cannot each hold a lock the other is waiting for.
    const std::vector<std::string> names = {"seconda.dat", "PRIMA"};
    directory->StartTransaction(false, &names);
    ASSERT_EQ(directory->TransactionDataTableList().size(), 2u);
    EXPECT_EQ(directory->TransactionDataTableList()[0]->DataTableLocks()->TableID(), first);
    EXPECT_EQ(directory->TransactionDataTableList()[1]->DataTableLocks()->TableID(), second);
    // Both were opened for the transaction only and leave with it.
    EXPECT_EQ(directory->TransactionDataTableList()[0]->UseCount(), 0);
    directory->CommitTransaction(false, true, false);
    EXPECT_FALSE(directory->HasOpenTables());
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(DataDirectoryTest, NamesOfTemporaryTablesAndExistence)
{
    TDataDirectory *directory = OpenFolder(*FSession);
    // The prefix is the first five characters of the thread ID's absolute value, taken as 32 bits:
    // 1234567 gives "12345" and the name "123450.dat", while 42 gives "42" and "420.dat". Widening
    // before llabs keeps the smallest 32-bit value representable once its sign is dropped.
    const std::string prefix =
        std::to_string(std::llabs(static_cast<long long>(static_cast<int32_t>(GetThreadID()))))
            .substr(0, 5);
    EXPECT_EQ(directory->GetTempDataTableName(), prefix + "0.dat");
    MakeTable(*directory, prefix + "0");
    // The number goes up to the first name that is not taken.
    EXPECT_EQ(directory->GetTempDataTableName(), prefix + "1.dat");
    EXPECT_TRUE(directory->DataTableExists(prefix + "0", false, false));
    // With the second argument true, a table counts only while it is open: the same name is
    // refused here and accepted after the open below.
    EXPECT_FALSE(directory->DataTableExists(prefix + "0", true, false));
    TDataTable *table = Open(*directory, prefix + "0");
    EXPECT_TRUE(directory->DataTableExists(prefix + "0.dat", true, false));
    Close(*directory, table);
    FSession->CloseDataDirectory(directory, false);
}

// The lock matrix between two processes: what the parent holds on table
// CLIENTI, and what the child then gets on CLIENTI and on FORNITORI.
enum THold { hRead, hWrite, hTrans, hDirectoryTrans, hRecord };
// The values double as step numbers for the child, so they start at 1 and leave 0 for its setup.
enum TTry { tRead = 1, tWrite, tTrans, tOtherWrite, tRecord, tOtherRecord, tTableLock, tDelete };

struct TMatrixCase {
    THold Hold;
    TTry Try;
    int Expected; // 0 success, else the error code
};

class ProcessLockTest : public DataDirectoryTest, public ::testing::WithParamInterface<TMatrixCase>
{
};

TEST_P(ProcessLockTest, ChildMeetsTheParentsLocks)
{
    {
        TDataDirectory *directory = OpenFolder(*FSession);
        MakeTable(*directory, "CLIENTI", false, {}, 3);
        MakeTable(*directory, "FORNITORI", false, {}, 3);
        FSession->CloseDataDirectory(directory, false);
    }
    const TMatrixCase c = GetParam();
    // The child fills its own copies of these pointers in step 0 and uses them in the later step;
    // in the parent they stay null.
    std::unique_ptr<TDataSession> childSession;
    TDataDirectory *childDirectory = nullptr;
    TDataTable *clienti = nullptr;
    TDataTable *fornitori = nullptr;
    ChildProcess child([&](int step) {
        TDataDirectory *directory = childDirectory;
        const std::vector<std::string> names = {"CLIENTI"};
        switch (step) {
        case 0:
            // Opening reads the headers under a read lock: done first.
            childSession = NewSession();
            childDirectory = OpenFolder(*childSession);
            clienti = Open(*childDirectory, "CLIENTI");
            fornitori = Open(*childDirectory, "FORNITORI");
            break;
        case tRead:
            clienti->ReadLockTable(this);
            break;
        case tWrite:
            clienti->WriteLockTable();
            break;
        case tTrans:
            directory->StartTransaction(false, &names);
            break;
        case tOtherWrite:
            fornitori->WriteLockTable();
            break;
        case tRecord:
            clienti->LockRecord(2, this);
            break;
        case tOtherRecord:
            clienti->LockRecord(3, this);
            break;
        case tTableLock:
            clienti->LockTable();
            break;
        case tDelete:
            // The child gives up its own use first, so a refused delete can only come from the
            // parent's open table.
            directory->CloseDataTable(clienti, false, false, false, false);
            directory->DeleteDataTable("CLIENTI");
            break;
        }
        return 0;
    });
    ASSERT_EQ(child.Step(0), 0);
    TDataDirectory *directory = OpenFolder(*FSession);
    TDataTable *table = Open(*directory, "CLIENTI");
    const std::vector<std::string> names = {"CLIENTI"};
    switch (c.Hold) {
    case hRead:
        table->ReadLockTable(this);
        break;
    case hWrite:
        table->WriteLockTable();
        break;
    case hTrans:
        // Only CLIENTI is named, which leaves FORNITORI free for the child; the null list of the
        // next case covers both tables.
        directory->StartTransaction(false, &names);
        break;
    case hDirectoryTrans:
        directory->StartTransaction(false, nullptr);
        break;
    case hRecord:
        table->LockRecord(2, this);
        // Gives up a read lock on the table held under this key, so that the record lock alone
        // stands in the child's way.
        table->ReadUnlockTable(this);
        break;
    }
    const int answer = child.Step(c.Try);
    // An engine error in the child comes back as 100000 plus its code, while 0 is plain success.
    // Taking the offset off again allows a direct comparison with the expected code.
    EXPECT_EQ(answer == 0 ? 0 : answer - 100000, c.Expected);
    // A table in a transaction waits for its end even after its last close, so the rollback comes
    // first.
    if (directory->InTransaction())
        directory->RollbackTransaction(false);
    Close(*directory, table);
    FSession->CloseDataDirectory(directory, false);
}

// Readers and a transaction get along in either order, but a writer shuts out readers, writers and
// transactions. The FORNITORI rows show the reach of a lock: a transaction on CLIENTI leaves the
// other table writable, one on the whole directory does not. The delete is refused because the
// parent has the table open.
INSTANTIATE_TEST_SUITE_P(
    Matrix, ProcessLockTest,
    ::testing::Values(
        TMatrixCase{hRead, tRead, 0}, TMatrixCase{hRead, tWrite, ARCA_WRITELOCK},
        TMatrixCase{hRead, tTrans, 0}, TMatrixCase{hRead, tOtherWrite, 0},
        TMatrixCase{hWrite, tRead, ARCA_READLOCK}, TMatrixCase{hWrite, tWrite, ARCA_WRITELOCK},
        TMatrixCase{hWrite, tTrans, ARCA_TRANSLOCK}, TMatrixCase{hWrite, tOtherWrite, 0},
        TMatrixCase{hTrans, tRead, 0}, TMatrixCase{hTrans, tWrite, ARCA_WRITELOCK},
        TMatrixCase{hTrans, tTrans, ARCA_TRANSLOCK}, TMatrixCase{hTrans, tOtherWrite, 0},
        TMatrixCase{hDirectoryTrans, tRead, 0},
        TMatrixCase{hDirectoryTrans, tOtherWrite, ARCA_WRITELOCK},
        TMatrixCase{hRecord, tRecord, ARCA_RECLOCKFAILED}, TMatrixCase{hRecord, tOtherRecord, 0},
        TMatrixCase{hRecord, tTableLock, ARCA_LOCKED}, TMatrixCase{hRead, tDelete, ARCA_OSEACCES}));

TEST_F(DataDirectoryTest, ChangesOfAnotherProcessAreDetected)
{
    {
        TDataDirectory *directory = OpenFolder(*FSession);
        MakeTable(*directory, "CLIENTI", false, {}, 3);
        FSession->CloseDataDirectory(directory, false);
    }
    std::unique_ptr<TDataSession> childSession;
    TDataTable *childTable = nullptr;
    // Step 1 opens the table and answers with its record count. Step 2 takes a read lock and
    // answers with the count, plus 1000 when the lock reported a change; the counts here are far
    // below 1000, so the two parts cannot mix.
    ChildProcess child([&](int step) {
        if (step == 1) {
            childSession = NewSession();
            childTable = Open(*OpenFolder(*childSession), "CLIENTI");
            return childTable->RecordCount();
        }
        const bool changed = childTable->ReadLockTable(this);
        const int count = childTable->RecordCount();
        childTable->ReadUnlockTable(this);
        return (changed ? 1000 : 0) + count;
    });
    TDataDirectory *directory = OpenFolder(*FSession);
    TDataTable *table = Open(*directory, "CLIENTI");
    EXPECT_EQ(child.Step(1), 3);
    EXPECT_EQ(child.Step(2), 3);
    table->WriteLockTable();
    table->SetRecordCount(8);
    // The new count is flushed while the write lock is still held, so a reader that gets its lock
    // afterwards finds it in the files.
    table->FlushBuffers(false, false, false, false, false);
    table->WriteUnlockTable();
    // 1008 is the change mark plus the new count of 8. The next step gives a bare 8, because a
    // change is reported once and then counts as seen.
    EXPECT_EQ(child.Step(2), 1008);
    EXPECT_EQ(child.Step(2), 8);
    Close(*directory, table);
    FSession->CloseDataDirectory(directory, false);
}

} // namespace
} // namespace storage::testing
