#include "table_files_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

// A child process that opens the table on its own descriptors, runs Hold,
// reports its result through a pipe and waits for the parent's word before
// it exits (dropping its locks with its descriptors).
class Child
{
public:
    template <class THold> Child(THold Hold)
    {
        if (::pipe(FToParent) != 0 || ::pipe(FToChild) != 0)
            ADD_FAILURE() << "no pipes";
        FPid = ::fork();
        if (FPid == 0) {
            char result = Hold() ? 'y' : 'n';
            (void)!::write(FToParent[1], &result, 1);
            char word = 0;
            (void)!::read(FToChild[0], &word, 1);
            ::_exit(0);
        }
    }
    bool Held()
    {
        char result = 0;
        return ::read(FToParent[0], &result, 1) == 1 && result == 'y';
    }
    void Finish()
    {
        const char word = 'x';
        (void)!::write(FToChild[1], &word, 1);
        int status = 0;
        ::waitpid(FPid, &status, 0);
    }
    ~Child()
    {
        for (int fd : {FToParent[0], FToParent[1], FToChild[0], FToChild[1]})
            ::close(fd);
    }

private:
    pid_t FPid = -1;
    int FToParent[2] = {-1, -1};
    int FToChild[2] = {-1, -1};
};

class FileLocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestTable table;
        table.Create(Folder.Root().string(), {Field("A", ftInteger)}, {}, {}, false);
        table.Close();
    }
    ScratchFolder Folder;
};

TEST_F(FileLocksTest, AnotherProcessHoldsAndRefusesRecordLocks)
{
    Child child([&] {
        // Kept open until the child exits.
        auto *table = new TestTable;
        table->Open(Folder.Root().string(), false);
        return table->Data.LockRecord(5) && table->Data.LockSemaphore(2);
    });
    TestTable table;
    table.Open(Folder.Root().string(), false);
    ASSERT_TRUE(child.Held());
    EXPECT_FALSE(table.Data.LockRecord(5));
    EXPECT_TRUE(table.Data.LockRecord(6));
    EXPECT_FALSE(table.Data.LockTable());
    EXPECT_FALSE(table.Data.LockSemaphore(2));
    TestTable exclusive;
    EXPECT_EQ(ErrorCodeOf([&] { exclusive.Open(Folder.Root().string() + "/", true); }),
              ARCA_OSEACCES);
    child.Finish();
    EXPECT_TRUE(table.Data.LockRecord(5));
    EXPECT_TRUE(table.Data.UnlockRecord(6));
    table.Close();
}

TEST_F(FileLocksTest, AnExclusiveOpenKeepsOtherProcessesOut)
{
    Child child([&] {
        auto *table = new TestTable;
        table->Open(Folder.Root().string(), true);
        return table->Data.IsOpen();
    });
    ASSERT_TRUE(child.Held());
    TestTable shared;
    EXPECT_EQ(ErrorCodeOf([&] { shared.Open(Folder.Root().string(), false); }), ARCA_OSEACCES);
    // Creating over a file in use is refused and leaves it whole.
    const size_t size = ReadWholeFile(Folder.Path("CLIENTI.dat")).size();
    TestTable creator;
    EXPECT_EQ(ErrorCodeOf([&] { creator.Create(Folder.Root().string(), {Field("B", ftInteger)}); }),
              ARCA_OSEACCES);
    EXPECT_EQ(ReadWholeFile(Folder.Path("CLIENTI.dat")).size(), size);
    child.Finish();
    shared.Open(Folder.Root().string(), false);
    EXPECT_TRUE(shared.Data.IsOpen());
    shared.Close();
}

// A forked child inherits the parent's open descriptors, and the locks of a
// descriptor belong to its open file description: a child that shared the
// parent's would neither see the parent's locks nor keep the parent out.
TEST_F(FileLocksTest, AChildForkedWhileTheTableIsOpenOpensItsOwnFiles)
{
    TestTable table;
    table.Open(Folder.Root().string(), false);
    ASSERT_TRUE(table.Data.LockRecord(7));
    Child child([&] {
        auto *own = new TestTable;
        own->Open(Folder.Root().string(), false);
        return !own->Data.LockRecord(7) && own->Data.LockRecord(5);
    });
    EXPECT_TRUE(child.Held());
    EXPECT_FALSE(table.Data.LockRecord(5));
    child.Finish();
    EXPECT_TRUE(table.Data.LockRecord(5));
    EXPECT_TRUE(table.Data.UnlockRecord(5));
    EXPECT_TRUE(table.Data.UnlockRecord(7));
    table.Close();
}

} // namespace
} // namespace storage::testing
