#include "data_directory_fixture.h"

#include "base/little_endian.h"
#include "tables/storage/data_directory_locks.h"
#include "tables/storage/engine.h"

#include <filesystem>
#include <sys/stat.h>

namespace storage::testing
{
namespace
{

class LockFileTest : public DirectoryTest
{
protected:
    std::string LockPath() const { return FFolder.Path("arca.lck"); }
    std::vector<uint8_t> LockBytes() const { return ReadWholeFile(LockPath()); }
};

TEST(LockRegionsTest, TableOneLiesRightBelowTheDirectoryRegions)
{
    StartedEngine();
    const TTableLockRegions one = TableLockRegions(1);
    // 0xFFFFFFFF less the lock-file range, less the 4,096 transaction bytes,
    // less one read range.
    EXPECT_EQ(one.ReadSlotBase, 4294832129LL);
    EXPECT_EQ(one.WriteOffset, 4294832129LL);
    EXPECT_EQ(one.WriteLength, 65535);
    EXPECT_EQ(one.TransOffset, 4294901759LL);
    // The write range covers every read slot of the table and nothing of
    // table 2's.
    EXPECT_EQ(one.WriteOffset + one.WriteLength - 1, one.ReadSlotBase + 65534);
    EXPECT_EQ(TableLockRegions(2).WriteOffset + 65535, one.WriteOffset);
    const TDataEngine &engine = StartedEngine();
    EXPECT_EQ(engine.TransLockByte() - engine.TransLockRange(), TableLockRegions(4096).TransOffset);
}

TEST(LockFileFormatTest, EntriesAreLengthAndNameBehindCountAndSize)
{
    const std::vector<uint8_t> bytes = EncodeLockFile({7, {"AB", "", std::string(300, 'x')}});
    ASSERT_EQ(bytes.size(), 8u + 3 + 1 + 256);
    EXPECT_EQ(base::getI32(bytes.data()), 7);
    EXPECT_EQ(base::getI32(bytes.data() + 4), 4 + 3 + 1 + 256);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[9], 'A');
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12], 255);
    std::vector<std::string> names;
    ASSERT_TRUE(DecodeLockFileEntries(bytes.data() + 8, bytes.size() - 8, names));
    EXPECT_EQ(names, (std::vector<std::string>{"AB", "", std::string(255, 'x')}));
    // An entry that runs past the block is damage.
    EXPECT_FALSE(DecodeLockFileEntries(bytes.data() + 8, 5, names));
}

TEST_F(LockFileTest, FirstOpenListsTheExistingTablesInOrderWithCountOne)
{
    {
        TDataDirectory *directory = OpenFolder(*FSession);
        MakeTable(*directory, "ZETA");
        MakeTable(*directory, "ALFA");
        FSession->CloseDataDirectory(directory, false);
    }
    std::filesystem::remove(LockPath());
    TDataDirectory *directory = OpenFolder(*FSession);
    EXPECT_FALSE(directory->ReadOnly());
    const std::vector<uint8_t> expected = EncodeLockFile({1, {"ALFA", "ZETA"}});
    EXPECT_EQ(LockBytes(), expected);
    ASSERT_EQ(directory->Locks().DataTableLocksList().size(), 2u);
    EXPECT_EQ(directory->Locks().DataTableLocksList()[1]->TableID(), 2);
    // The file was linked into place complete: no work file stays behind.
    for (const std::string &name : FolderNames())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(LockFileTest, AnExistingListIsReadNotReplaced)
{
    WriteWholeFile(LockPath(), EncodeLockFile({41, {"ANAGRAFE", "IMMOBILI"}}));
    TDataDirectory *directory = OpenFolder(*FSession);
    TDataDirectoryLocks &locks = directory->Locks();
    EXPECT_EQ(locks.UpdateCount(), 41);
    EXPECT_EQ(locks.FindDataTable("immobili"), 1);
    EXPECT_EQ(locks.FindDataTable("CATASTO"), -1);
    TDataTableLocks *added = locks.AddDataTable("CATASTO");
    EXPECT_EQ(added->TableID(), 3);
    EXPECT_EQ(locks.AddDataTable("Anagrafe")->TableID(), 1);
    EXPECT_EQ(LockBytes(), EncodeLockFile({42, {"ANAGRAFE", "IMMOBILI", "CATASTO"}}));
    // A name longer than an entry holds is kept as its first 255 characters.
    const std::string longName(300, 'N');
    EXPECT_EQ(locks.AddDataTable(longName)->TableName(), std::string(255, 'N'));
    EXPECT_EQ(locks.AddDataTable(longName)->TableID(), 4);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(LockFileTest, TheUpdateCountWrapsToOne)
{
    WriteWholeFile(LockPath(), EncodeLockFile({2147483647, {}}));
    TDataDirectory *directory = OpenFolder(*FSession);
    directory->Locks().AddDataTable("NUOVA");
    EXPECT_EQ(base::getI32(LockBytes().data()), 1);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(LockFileTest, TheLockFileAllowsTables4096AndRefusesTheNext)
{
    // A memory database of its own: the lock file of the plain one lives as
    // long as the engine.
    TDataDirectory *memory =
        FSession->OpenDataDirectory("Memory", FFolder.Root().string(), false, false, false);
    ASSERT_TRUE(memory->InMemory());
    ASSERT_FALSE(std::filesystem::exists(LockPath()));
    TDataDirectoryLocks &locks = memory->Locks();
    const size_t already = locks.DataTableLocksList().size();
    for (size_t i = already; i < 4096; ++i)
        locks.AddDataTable("T" + std::to_string(i));
    EXPECT_EQ(locks.DataTableLocksList().back()->TableID(), 4096);
    EXPECT_EQ(ErrorCodeOf([&] { locks.AddDataTable("ONE_TOO_MANY"); }), ARCA_DATABASEFULL);
    // A name already listed is still found.
    EXPECT_EQ(locks.AddDataTable("T4095")->TableID(), 4096);
    FSession->CloseDataDirectory(memory, false);
}

TEST_F(LockFileTest, AReadOnlyLockFileSwitchesLockingOff)
{
    {
        TDataDirectory *directory = OpenFolder(*FSession);
        MakeTable(*directory, "CLIENTI");
        FSession->CloseDataDirectory(directory, false);
    }
    ::chmod(LockPath().c_str(), 0444);
    auto other = NewSession();
    TDataDirectory *first = OpenFolder(*FSession);
    TDataDirectory *second = OpenFolder(*other);
    ASSERT_TRUE(first->ReadOnly());
    EXPECT_EQ(ErrorCodeOf([&] { CreateTestTable(*first, "NUOVA", false); }), ARCA_OSEACCES);
    EXPECT_EQ(ErrorCodeOf([&] { first->DeleteDataTable("CLIENTI"); }), ARCA_OSEACCES);
    TDataTableLocks *a = first->Locks().AddDataTable("CLIENTI");
    TDataTableLocks *b = second->Locks().AddDataTable("CLIENTI");
    // Both writers get their lock at once: no byte is locked at all.
    EXPECT_NO_THROW(a->WriteLock(true));
    EXPECT_NO_THROW(b->WriteLock(true));
    EXPECT_FALSE(RegionIsLocked(LockPath(), TableLockRegions(a->TableID()).TransOffset));
    a->WriteUnlock(true);
    b->WriteUnlock(true);
    other->CloseDataDirectory(second, false);
    FSession->CloseDataDirectory(first, false);
}

TEST_F(LockFileTest, EntryStatesFollowTheProtocol)
{
    auto other = NewSession();
    TDataDirectory *mine = OpenFolder(*FSession);
    TDataDirectory *theirs = OpenFolder(*other);
    TDataTableLocks *a = mine->Locks().AddDataTable("CLIENTI");
    TDataTableLocks *b = theirs->Locks().AddDataTable("CLIENTI");
    TDataTableLocks *c = theirs->Locks().AddDataTable("FORNITORI");
    ASSERT_EQ(a->TableID(), b->TableID());
    ASSERT_NE(b->TableID(), c->TableID());

    // A reader keeps the other session's writer out, not its readers.
    EXPECT_TRUE(a->ReadLock(this));
    EXPECT_FALSE(a->ReadLock(this));
    EXPECT_TRUE(RegionIsLocked(LockPath(), TableLockRegions(a->TableID()).ReadSlotBase +
                                               a->ReadLockSlot() - 1));
    EXPECT_TRUE(b->ReadLock(this));
    b->ReadUnlock(this);
    EXPECT_EQ(ErrorCodeOf([&] { b->WriteLock(true); }), ARCA_WRITELOCK);
    // The failed write gave its transaction byte back.
    EXPECT_TRUE(b->LockStates().Empty());
    EXPECT_FALSE(RegionIsLocked(LockPath(), TableLockRegions(b->TableID()).TransOffset));
    EXPECT_TRUE(b->TransLock());
    b->TransUnlock();
    EXPECT_TRUE(c->WriteLock(true));
    c->WriteUnlock(true);
    a->ReadUnlock(this);

    // Holders in this process share the read lock: it stays taken until the
    // last one gives it up, and one that holds nothing gives up nothing.
    const int first = 1, second = 2, stranger = 3;
    EXPECT_TRUE(a->ReadLock(&first));
    EXPECT_FALSE(a->ReadLock(&second));
    a->ReadUnlock(&stranger);
    a->ReadUnlock(&first);
    EXPECT_EQ(ErrorCodeOf([&] { b->WriteLock(true); }), ARCA_WRITELOCK);
    a->ReadUnlock(&second);
    EXPECT_TRUE(a->LockStates().Empty());
    EXPECT_TRUE(b->WriteLock(true));
    b->WriteUnlock(true);

    // A transaction keeps writers out but lets readers in; an entry in a
    // transaction takes no read slot of its own.
    EXPECT_TRUE(a->TransLock());
    EXPECT_FALSE(a->ReadLock(this));
    EXPECT_FALSE(RegionIsLocked(LockPath(), TableLockRegions(a->TableID()).ReadSlotBase, 65534));
    EXPECT_TRUE(b->ReadLock(this));
    b->ReadUnlock(this);
    EXPECT_EQ(ErrorCodeOf([&] { b->WriteLock(true); }), ARCA_WRITELOCK);
    EXPECT_EQ(ErrorCodeOf([&] { b->TransLock(); }), ARCA_TRANSLOCK);
    // The commit: the write range without the byte already held.
    EXPECT_FALSE(a->WriteLock(false));
    EXPECT_EQ(ErrorCodeOf([&] { b->ReadLock(this); }), ARCA_READLOCK);
    a->WriteUnlock(false);
    EXPECT_TRUE(a->LockStates().Contains(lsTransLocked));
    a->TransUnlock();
    EXPECT_TRUE(a->LockStates().Empty());

    // The whole directory's transaction covers every table's byte.
    mine->Locks().TransLockDataDirectory();
    EXPECT_TRUE(a->LockStates().Contains(lsTransLocked));
    EXPECT_EQ(ErrorCodeOf([&] { c->WriteLock(true); }), ARCA_WRITELOCK);
    EXPECT_EQ(ErrorCodeOf([&] { theirs->Locks().TransLockDataDirectory(); }), ARCA_TRANSLOCK);
    mine->Locks().TransWriteLockDataDirectory();
    EXPECT_EQ(ErrorCodeOf([&] { c->ReadLock(this); }), ARCA_READLOCK);
    mine->Locks().TransWriteUnlockDataDirectory();
    mine->Locks().TransUnlockDataDirectory();
    EXPECT_TRUE(a->LockStates().Empty());
    EXPECT_TRUE(c->WriteLock(true));
    c->WriteUnlock(true);

    other->CloseDataDirectory(theirs, false);
    FSession->CloseDataDirectory(mine, false);
}

TEST_F(LockFileTest, TwoProcessesAddingTablesGetDistinctIDsAndSeeEachOther)
{
    // Both sides open their own files after the fork.
    std::unique_ptr<TDataSession> childSession;
    TDataDirectory *childDirectory = nullptr;
    ChildProcess child([&](int step) {
        if (step == 1) {
            childSession = NewSession();
            childDirectory = OpenFolder(*childSession);
            return childDirectory->Locks().AddDataTable("DAL_FIGLIO")->TableID();
        }
        return childDirectory->Locks().AddDataTable("DAL_PADRE")->TableID();
    });
    TDataDirectory *directory = OpenFolder(*FSession);
    const int mine = directory->Locks().AddDataTable("DAL_PADRE")->TableID();
    const int theirs = child.Step(1);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(child.Step(2), mine);
    EXPECT_EQ(directory->Locks().AddDataTable("DAL_FIGLIO")->TableID(), theirs);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(LockFileTest, AUserWhoMayOnlyReadTheFolderStillKeepsWritersOut)
{
    // A shared folder written by one user and read by another: the reader's
    // descriptors are read-only, yet its shared locks must still stop the
    // writer, and the writer's locks the reader.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the reader under another user id";
    constexpr uid_t Nobody = 65534;
    {
        // The writer lists the table: the reader cannot add to the list.
        TDataDirectory *directory = OpenFolder(*FSession);
        MakeTable(*directory, "CLIENTI");
        directory->Locks().AddDataTable("CLIENTI");
        FSession->CloseDataDirectory(directory, false);
    }
    for (const auto &entry : std::filesystem::directory_iterator(FFolder.Root()))
        std::filesystem::permissions(entry.path(), std::filesystem::perms(0644));
    std::filesystem::permissions(FFolder.Root(), std::filesystem::perms(0755));

    std::unique_ptr<TDataSession> childSession;
    TDataDirectory *childDirectory = nullptr;
    TDataTableLocks *reader = nullptr;
    ChildProcess child([&](int step) -> int {
        switch (step) {
        case 1:
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                return -2;
            childSession = NewSession();
            childDirectory = OpenFolder(*childSession);
            reader = childDirectory->Locks().AddDataTable("CLIENTI");
            return childDirectory->ReadOnly() && !childDirectory->Locks().ReadOnly() ? 1 : 0;
        case 2:
            return reader->ReadLock(this) ? 1 : 0;
        case 3:
            reader->ReadUnlock(this);
            return 1;
        case 4:
            return reader->ReadLock(this) ? 1 : 0;
        default:
            return childDirectory->Locks().AddDataTable("NUOVA") != nullptr ? 1 : 0;
        }
    });
    // The child opens its own files after the fork, before this process.
    ASSERT_EQ(child.Step(1), 1);
    TDataDirectory *directory = OpenFolder(*FSession);
    TDataTableLocks *writer = directory->Locks().AddDataTable("CLIENTI");
    ASSERT_EQ(child.Step(2), 1);
    EXPECT_EQ(ErrorCodeOf([&] { writer->WriteLock(true); }), ARCA_WRITELOCK);
    ASSERT_EQ(child.Step(3), 1);
    ASSERT_TRUE(writer->WriteLock(true));
    EXPECT_EQ(child.Step(4), 100000 + ARCA_READLOCK);
    writer->WriteUnlock(true);
    // A table nobody listed yet has no lock bytes this user could take.
    EXPECT_EQ(child.Step(5), 100000 + ARCA_WRITEERR);
    FSession->CloseDataDirectory(directory, false);
}

TEST_F(LockFileTest, ADamagedListSwitchesLockingOff)
{
    std::vector<uint8_t> bytes = EncodeLockFile({3, {"CLIENTI"}});
    bytes[8] = 200; // the entry claims more than the block holds
    WriteWholeFile(LockPath(), bytes);
    TDataDirectory *directory = OpenFolder(*FSession);
    EXPECT_TRUE(directory->ReadOnly());
    EXPECT_EQ(LockBytes(), bytes);
    FSession->CloseDataDirectory(directory, false);
}

} // namespace
} // namespace storage::testing
