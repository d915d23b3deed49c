/*
 * Tests an open table through its directory: creation and reopening, rebuilding of the index,
 * failed opens, locks, transactions, temporary tables, index backups and passwords. The fixture
 * makes the table CLIENTI with three records, and several tests open it from a second session to
 * see what one session's locks and writes mean to another. A refused record, table, read or write
 * lock arrives as an error code in an exception, whereas semaphores answer with true or false.
 * Tables are closed before their directory, and directories before the test ends.
 */
#include "data_directory_fixture.h"

#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"

#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

class DataTableTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        FDirectory = OpenFolder(*FSession);
        MakeTable(*FDirectory, "CLIENTI", false, {}, 3);
    }
    void TearDown() override { FSession->CloseDataDirectory(FDirectory, false); }
    // Opens with the settings most tests share. A test that needs another flag calls OpenDataTable
    // itself.
    TDataTable *Open(TDataDirectory &Directory, const std::string &Name = "CLIENTI")
    {
        return Directory.OpenDataTable(Name, Name, false, false, false, false, false, true);
    }
    void Close(TDataDirectory &Directory, TDataTable *Table)
    {
        Directory.CloseDataTable(Table, false, false, false, false);
    }

    TDataDirectory *FDirectory = nullptr;
};

TEST_F(DataTableTest, CreatedTableStoresItsHeaderAndOpensAgain)
{
    TDataTable *table = Open(*FDirectory);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->Description(), "Prova");
    // A last auto-increment value of -1 is stored as 0.
    EXPECT_EQ(table->GetLastAutoIncID(), 0);
    EXPECT_FALSE(table->MissingIndex());
    EXPECT_NE(table->DataTableLocks(), nullptr);
    Close(*FDirectory, table);
}

TEST_F(DataTableTest, AMissingIndexIsRebuiltEmpty)
{
    std::filesystem::remove(FFolder.Path("CLIENTI.idx"));
    TDataTable *table = Open(*FDirectory);
    EXPECT_TRUE(table->MissingIndex());
    EXPECT_TRUE(table->AutoPrimaryIndex());
    // The rebuilt primary index is keyed on field -1, the record ID, and no longer on anything the
    // table had declared.
    EXPECT_EQ(table->GetIndexDefinition(0).KeySize, 5);
    EXPECT_EQ(table->GetIndexDefinition(0).KeyFields[0], -1);
    // The text index has a fixed slot and is set up again along with the primary one.
    EXPECT_EQ(table->GetIndexDefinition(TextIndexSlot).IndexName, "Sys Text");
    EXPECT_EQ(table->GetIndexDefinition(TextIndexSlot).KeySize, 68);
    EXPECT_TRUE(table->GetIndexDefinition(TextIndexSlot).NoKeyStatistics);
    EXPECT_TRUE(std::filesystem::exists(FFolder.Path("CLIENTI.idx")));
    Close(*FDirectory, table);
}

TEST_F(DataTableTest, ACutIndexFileIsRebuiltLikeAMissingOne)
{
    // Cut inside the header, and inside the index definitions behind it.
    for (const size_t keep : {size_t{0}, size_t{100}, size_t{TIndexHeader::Size + 10}}) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> index = ReadWholeFile(FFolder.Path("CLIENTI.idx"));
        // Makes sure that resize shortens the file; on a smaller one it would add zeros instead.
        ASSERT_GT(index.size(), keep);
        index.resize(keep);
        WriteWholeFile(FFolder.Path("CLIENTI.idx"), index);
        TDataTable *table = nullptr;
        ASSERT_NO_THROW(table = Open(*FDirectory));
        EXPECT_TRUE(table->MissingIndex());
        // The record count survives because it comes from the data file, which is left whole.
        EXPECT_EQ(table->RecordCount(), 3);
        Close(*FDirectory, table);
    }
}

TEST_F(DataTableTest, AFailingFileCarriesItsOperatingSystemError)
{
    // The system refuses to open a socket in place of the data file: the
    // mapped code is raised and carried as the operating system's error, so
    // the text never reads "error 0".
    const std::string data = FFolder.Path("CLIENTI.dat");
    // The path has to be free, as bind creates the socket there and fails if a file already
    // exists.
    std::filesystem::remove(data);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Less than, not equal, leaves room for a closing zero, which the zeroed structure supplies.
    ASSERT_LT(data.size(), sizeof address.sun_path);
    data.copy(address.sun_path, data.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    try {
        Open(*FDirectory);
        // Reports the failure without leaving the test, so the socket is still closed below.
        ADD_FAILURE() << "the open succeeded";
    } catch (const EArcaEngineError &error) {
        EXPECT_EQ(error.ErrorCode(), ARCA_OSENODEV);
        EXPECT_EQ(error.OSErrorCode(), ARCA_OSENODEV);
        EXPECT_EQ(GetDataEngine().LastOSErrorNumber(), ARCA_OSENODEV);
    }
    ::close(socket);
    EXPECT_FALSE(FDirectory->HasOpenTables());
    // The next error, with no new failure of the system, carries none.
    std::filesystem::remove(data);
    // The socket's file is gone as well by now. The error for a missing table is the engine's own,
    // so the earlier system error must not cling to it.
    try {
        Open(*FDirectory);
    } catch (const EArcaEngineError &error) {
        EXPECT_EQ(error.OSErrorCode(), 0);
    }
}

TEST_F(DataTableTest, OtherOpenFailuresLeaveNothingOpenOrCounted)
{
    std::vector<uint8_t> data = ReadWholeFile(FFolder.Path("CLIENTI.dat"));
    // Flipping all bits makes this byte differ whatever it held before.
    data[9] ^= 0xFF; // the signature
    WriteWholeFile(FFolder.Path("CLIENTI.dat"), data);
    EXPECT_EQ(ErrorCodeOf([&] { Open(*FDirectory); }), ARCA_BADSIGNATURE);
    EXPECT_FALSE(FDirectory->HasOpenTables());
    // Nothing holds the files: they can be deleted.
    EXPECT_NO_THROW(FDirectory->DeleteDataTable("CLIENTI"));
}

TEST_F(DataTableTest, EverySpellingOfANameLocksTheSameBytes)
{
    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    // Blanks, case and the extension are dropped before the lock identity is formed. If they were
    // not, two sessions could lock different bytes for one table and fail to exclude each other.
    TDataTable *mine = Open(*FDirectory, " clienti ");
    TDataTable *their = Open(*theirs, "CLIENTI.dat");
    ASSERT_NE(mine->DataTableLocks(), nullptr);
    EXPECT_EQ(mine->DataTableLocks()->TableID(), their->DataTableLocks()->TableID());
    mine->WriteLockTable();
    EXPECT_EQ(ErrorCodeOf([&] { their->ReadLockTable(this); }), ARCA_READLOCK);
    mine->WriteUnlockTable();
    Close(*theirs, their);
    Close(*FDirectory, mine);
    other->CloseDataDirectory(theirs, false);
}

TEST_F(DataTableTest, RecordLocksAndTheTableLock)
{
    TDataTable *table = Open(*FDirectory);
    // Record numbers start at 1, so 0 is refused.
    EXPECT_EQ(ErrorCodeOf([&] { table->LockRecord(0, this); }), ARCA_RECLOCKFAILED);
    // False does not mean refused: the next line finds the record locked.
    EXPECT_FALSE(table->LockRecord(2, this));
    EXPECT_TRUE(table->RecordIsLocked(2));
    EXPECT_FALSE(table->RecordIsLocked(0));
    // A second lock from the same table object is refused too; locks are not counted.
    EXPECT_EQ(ErrorCodeOf([&] { table->LockRecord(2, this); }), ARCA_RECLOCKFAILED);
    // Record 3 was not locked, and releasing it is an error outside a table lock.
    EXPECT_EQ(ErrorCodeOf([&] { table->UnlockRecord(3); }), ARCA_UNLOCKFAILED);
    // Record 2 is still locked, by this very table, and that is enough to refuse the table lock.
    EXPECT_EQ(ErrorCodeOf([&] { table->LockTable(); }), ARCA_LOCKED);
    // Records far beyond the first bitmap grow it.
    EXPECT_FALSE(table->LockRecord(100000, this));
    EXPECT_TRUE(table->CheckForRecordLock(100000));
    table->UnlockAll(false);
    EXPECT_FALSE(table->RecordIsLocked(2));

    EXPECT_FALSE(table->LockTable());
    EXPECT_EQ(ErrorCodeOf([&] { table->LockTable(); }), ARCA_LOCKED);
    // Under the table lock record locks are covered and nothing is taken.
    EXPECT_FALSE(table->LockRecord(5, this));
    EXPECT_FALSE(table->RecordIsLocked(5));
    // Accepted although nothing was locked, so callers can pair lock and unlock without asking
    // whether the table lock is held.
    EXPECT_NO_THROW(table->UnlockRecord(5));
    table->UnlockTable();
    EXPECT_EQ(ErrorCodeOf([&] { table->UnlockTable(); }), ARCA_UNLOCKFAILED);
    Close(*FDirectory, table);
}

TEST_F(DataTableTest, SemaphoresOutsideTheRangeAreRefusedQuietly)
{
    TDataTable *table = Open(*FDirectory);
    // Valid numbers run from 1 to 1024, both ends included.
    for (int32_t number : {0, 1025, -1})
        EXPECT_FALSE(table->LockSemaphore(number)) << number;
    EXPECT_TRUE(table->LockSemaphore(1024));
    EXPECT_TRUE(table->LockSemaphore(1));
    // Releasing a semaphore that is not held gives false, with no exception.
    EXPECT_FALSE(table->UnlockSemaphore(7));
    EXPECT_TRUE(table->UnlockSemaphore(1));
    Close(*FDirectory, table);
}

TEST_F(DataTableTest, TwoSessionsOfOneProcessExcludeEachOther)
{
    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    TDataTable *mine = Open(*FDirectory);
    TDataTable *their = Open(*theirs);
    ASSERT_NE(mine, their);

    // As the cursors do: the read lock is held around a record lock.
    const auto lockRecord = [this](TDataTable *Table, int32_t Record) {
        Table->ReadLockTable(this);
        try {
            Table->LockRecord(Record, this);
        } catch (...) {
            // The read lock is released on failure too; otherwise the refused attempt would leave
            // it behind and disturb the write locks further down.
            Table->ReadUnlockTable(this);
            throw;
        }
        Table->ReadUnlockTable(this);
    };
    lockRecord(mine, 1);
    EXPECT_EQ(ErrorCodeOf([&] { lockRecord(their, 1); }), ARCA_RECLOCKFAILED);
    lockRecord(their, 2);
    EXPECT_EQ(ErrorCodeOf([&] {
                  // Releases their own lock on record 2 first, so the refusal can only come from
                  // record 1 in the other session.
                  their->UnlockAll(false);
                  their->LockTable();
              }),
              ARCA_LOCKED);
    mine->UnlockRecord(1);
    EXPECT_FALSE(their->LockTable());
    their->UnlockTable();

    EXPECT_TRUE(mine->LockSemaphore(9));
    EXPECT_FALSE(their->LockSemaphore(9));
    mine->UnlockAllSemaphores();
    EXPECT_TRUE(their->LockSemaphore(9));

    mine->WriteLockTable();
    // A write lock shuts out readers and writers alike, each with its own error code.
    EXPECT_EQ(ErrorCodeOf([&] { their->ReadLockTable(this); }), ARCA_READLOCK);
    EXPECT_EQ(ErrorCodeOf([&] { their->WriteLockTable(); }), ARCA_WRITELOCK);
    mine->WriteUnlockTable();
    // False here means that the header has not changed since this session last read it.
    EXPECT_FALSE(their->ReadLockTable(this));
    their->ReadUnlockTable(this);

    Close(*theirs, their);
    Close(*FDirectory, mine);
    other->CloseDataDirectory(theirs, false);
}

TEST_F(DataTableTest, ChangeDetectionFollowsTheDataHeaderStamp)
{
    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    // Opened before the other session writes, so it starts with the old header in memory.
    TDataTable *mine = Open(*FDirectory);
    TDataTable *their = Open(*theirs);

    their->WriteLockTable();
    their->SetRecordCount(11);
    // Flushed before the write lock is released; the next reader then finds the new header in the
    // file.
    their->FlushBuffers(false, false, false, false, false);
    their->WriteUnlockTable();
    // True means that a change was noticed and the header read again, which is why the count below
    // is 11. The second read lock finds nothing new and returns false.
    EXPECT_TRUE(mine->ReadLockTable(this));
    EXPECT_EQ(mine->RecordCount(), 11);
    mine->ReadUnlockTable(this);
    EXPECT_FALSE(mine->ReadLockTable(this));
    mine->ReadUnlockTable(this);

    // A flush that moves only the index header moves the data header too,
    // which is the only stamp the others compare.
    their->WriteLockTable();
    const int32_t before = their->LastDataUpdateStamp();
    their->SetRootPageNumber(0, 0);
    their->IndexFile().UpdateHeaderStamp();
    their->FlushBuffers(false, false, false, false, false);
    EXPECT_NE(their->LastDataUpdateStamp(), before);
    their->WriteUnlockTable();
    EXPECT_TRUE(mine->ReadLockTable(this));
    mine->ReadUnlockTable(this);

    Close(*theirs, their);
    Close(*FDirectory, mine);
    other->CloseDataDirectory(theirs, false);
}

TEST_F(DataTableTest, TransactionDefersUnlocksUntilItsEnd)
{
    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    TDataTable *mine = Open(*FDirectory);
    TDataTable *their = Open(*theirs);
    const std::vector<std::string> names = {"CLIENTI"};

    FDirectory->StartTransaction(false, &names);
    ASSERT_TRUE(mine->InTransaction());
    EXPECT_FALSE(mine->LockRecord(2, this));
    // Inside a transaction an unlock only moves the record to the transaction's list. The lock in
    // the file remains, so the other session is still refused.
    mine->UnlockRecord(2);
    EXPECT_FALSE(mine->RecordIsLocked(2));
    EXPECT_TRUE(mine->CheckForTransactionRecordLock(2));
    EXPECT_EQ(ErrorCodeOf([&] { their->LockRecord(2, this); }), ARCA_RECLOCKFAILED);
    their->ReadUnlockTable(this);
    // Locking it again takes no second byte lock.
    EXPECT_FALSE(mine->LockRecord(2, this));
    EXPECT_FALSE(mine->CheckForTransactionRecordLock(2));
    mine->UnlockRecord(2);

    // Writers of the other session wait for the transaction; readers don't.
    EXPECT_EQ(ErrorCodeOf([&] { their->WriteLockTable(); }), ARCA_WRITELOCK);
    EXPECT_NO_THROW(their->ReadLockTable(this));
    their->ReadUnlockTable(this);

    mine->SetRecordCount(20);
    // Within the transaction this flush does not reach the file, as the count of 3 after the
    // rollback shows.
    mine->FlushBuffers(false, false, false, false, false);
    FDirectory->RollbackTransaction(false);
    // The header is read again from the file.
    EXPECT_EQ(mine->RecordCount(), 3);
    // The rollback also releases the locks it had held back, so the other session can now take
    // record 2.
    EXPECT_FALSE(mine->CheckForTransactionRecordLock(2));
    EXPECT_FALSE(their->LockRecord(2, this));
    their->ReadUnlockTable(this);
    their->UnlockRecord(2);

    FDirectory->StartTransaction(false, &names);
    mine->SetRecordCount(30);
    mine->FlushBuffers(false, false, false, false, false);
    // The second argument decides whether the transaction ends. With false the data is written and
    // the write protection stays; the call with true further down lifts it.
    FDirectory->CommitTransaction(true, false, false);
    // Written, yet still inside: the others read it but cannot write.
    EXPECT_TRUE(FDirectory->InTransaction());
    EXPECT_TRUE(mine->InTransaction());
    EXPECT_TRUE(their->ReadLockTable(this));
    EXPECT_EQ(their->RecordCount(), 30);
    their->ReadUnlockTable(this);
    EXPECT_EQ(ErrorCodeOf([&] { their->WriteLockTable(); }), ARCA_WRITELOCK);
    FDirectory->CommitTransaction(true, true, false);
    EXPECT_FALSE(FDirectory->InTransaction());
    EXPECT_NO_THROW(their->WriteLockTable());
    their->WriteUnlockTable();

    Close(*theirs, their);
    Close(*FDirectory, mine);
    other->CloseDataDirectory(theirs, false);
}

TEST_F(DataTableTest, TemporaryTablesGoWithTheirLastClose)
{
    const std::string name = FDirectory->GetTempDataTableName();
    TDataTable *table = CreateTestTable(*FDirectory, name, true, {}, true);
    // A temporary table has no lock object, so code that uses DataTableLocks has to allow for
    // null.
    EXPECT_EQ(table->DataTableLocks(), nullptr);
    // Leaves a change pending, which the close must discard along with the files.
    table->SetRecordCount(99);
    FDirectory->CloseDataTable(table, true, false, false, false);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"CLIENTI.dat", "CLIENTI.idx", "arca.lck"}));
}

TEST_F(DataTableTest, TemporaryNamesAreNeverTakenThroughALink)
{
    ScratchFolder elsewhere;
    const std::string victim = elsewhere.Path("victim.txt");
    WriteWholeFile(victim, {1, 2, 3});
    const std::string name = FDirectory->GetTempDataTableName();
    // The link occupies the temporary name in advance. Creating the table must fail rather than
    // follow it and overwrite the file it points to.
    std::filesystem::create_symlink(victim, FFolder.Path(name));
    EXPECT_EQ(ErrorCodeOf([&] { CreateTestTable(*FDirectory, name, false, {}, true); }),
              ARCA_OSEACCES);
    EXPECT_EQ(ReadWholeFile(victim), (std::vector<uint8_t>{1, 2, 3}));
    // The failed creation must not delete what it did not create, so the link is still there.
    EXPECT_TRUE(std::filesystem::is_symlink(FFolder.Path(name)));
    EXPECT_FALSE(FDirectory->HasOpenTables());
}

TEST_F(DataTableTest, AnIndexBackupComesBackAndGoes)
{
    ScratchFolder work;
    TDataDirectory *temporary =
        FSession->OpenDataDirectory("LAVORO", work.Root().string(), false, false, false);
    TDataTable *table =
        FDirectory->OpenDataTable("CLIENTI", "CLIENTI", true, false, false, false, false, true);
    const std::vector<uint8_t> index = ReadWholeFile(FFolder.Path("CLIENTI.idx"));
    table->InternalBackupIndex(temporary);
    EXPECT_EQ(ReadWholeFile(work.Path("CLIENTI.ibk")), index);
    table->SetRootPageNumber(1, 77);
    table->FlushBuffers(false, false, true, false, false);
    // Proves that the change reached the file; without it, the comparison after the restore would
    // hold even if nothing had been restored.
    ASSERT_NE(ReadWholeFile(FFolder.Path("CLIENTI.idx")), index);
    // The second argument tells whether to keep the copy. With false it is deleted after the
    // restore.
    table->InternalRestoreIndex(temporary, false, true);
    EXPECT_EQ(ReadWholeFile(FFolder.Path("CLIENTI.idx")), index);
    EXPECT_FALSE(std::filesystem::exists(work.Path("CLIENTI.ibk")));
    // Kept, the copy moves beside the table.
    table->InternalBackupIndex(temporary);
    table->InternalRestoreIndex(temporary, true, false);
    EXPECT_FALSE(std::filesystem::exists(work.Path("CLIENTI.ibk")));
    EXPECT_EQ(ReadWholeFile(FFolder.Path("CLIENTI.ibk")), index);
    Close(*FDirectory, table);
    FSession->CloseDataDirectory(temporary, false);
}

TEST_F(DataTableTest, PasswordsAreAskedForSharedAndReused)
{
    MakeTable(*FDirectory, "RISERVATA", false, "segreto");
    MakeTable(*FDirectory, "RISERVATA2", false, "segreto");
    // Both tables use the same password, which the session holds once.
    EXPECT_EQ(FSession->PasswordList().size(), 1u);
    Close(*FDirectory, Open(*FDirectory, "RISERVATA"));

    auto other = NewSession();
    TDataDirectory *theirs = OpenFolder(*other);
    // This session holds no password and has no callback, so the open fails at once.
    EXPECT_EQ(ErrorCodeOf([&] { Open(*theirs, "RISERVATA"); }), ARCA_NOTSUFFTABLERIGHTS);
    struct TAsked {
        TDataSession *Session;
        int Count = 0;
    } asked{other.get()};
    // Supplies the wrong case first and the right password second. The engine asks again after a
    // failed try for as long as the callback returns true, so the table opens on the second call.
    other->SetPasswordCallback(&asked, [](void *data) {
        auto *state = static_cast<TAsked *>(data);
        ++state->Count;
        state->Session->AddPassword(state->Count == 1 ? "Segreto" : "segreto");
        // Gives up at the third call, so a password that keeps failing cannot loop without end.
        return state->Count < 3;
    });
    TDataTable *table = Open(*theirs, "RISERVATA");
    EXPECT_EQ(asked.Count, 2);
    EXPECT_EQ(table->PasswordText(), "segreto");
    // The second table takes the password already held, without asking.
    TDataTable *second = Open(*theirs, "RISERVATA2");
    EXPECT_EQ(asked.Count, 2);
    Close(*theirs, second);
    Close(*theirs, table);
    other->CloseDataDirectory(theirs, false);
}

} // namespace
} // namespace storage::testing
