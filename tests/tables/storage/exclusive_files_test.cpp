/*
 * Tests the disk helpers that claim files: a hold that shuts out other opens, creation that
 * refuses to overwrite, and reserved names. They work on real files in a scratch folder, and the
 * hold is also tried from a forked child.
 */
#include "table_files_fixture.h"

#include "tables/storage/exclusive_files.h"
#include "tables/storage/os_wrappers.h"

#include <cerrno>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

TEST(ExclusiveFilesTest, AHoldKeepsEveryOtherOpenOutUntilItGoes)
{
    ScratchFolder folder;
    const std::string name = folder.Path("T.dat");
    WriteWholeFile(name, {1, 2, 3});
    // The child reports through its exit code, 0 meaning the open succeeded. It leaves by _exit so
    // that the exit handlers and buffers copied from the parent don't run twice.
    const auto openedElsewhere = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            const TFileHandle handle = OpenFileHandle(name, true, false);
            ::_exit(handle == InvalidFileHandle ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        TExclusiveDiskHold hold(name);
        ASSERT_TRUE(hold.Held());
        EXPECT_FALSE(openedElsewhere());
        // The file can go while held: nobody else has it.
        TExclusiveDiskHold moved(std::move(hold));
        // Moving passes the hold on without a gap: the source no longer has it, and the file stays
        // closed to others.
        EXPECT_FALSE(hold.Held());
        EXPECT_FALSE(openedElsewhere());
        EXPECT_TRUE(RemoveFile(name));
    }
    WriteWholeFile(name, {1});
    EXPECT_TRUE(openedElsewhere());
    // Nothing is held over a file somebody else has open.
    const TFileHandle other = OpenFileHandle(name, true, false);
    // An ordinary handle in this same process is enough to refuse the hold.
    EXPECT_FALSE(TExclusiveDiskHold(name).Held());
    CloseFileHandle(other);
    EXPECT_FALSE(TExclusiveDiskHold(folder.Path("none.dat")).Held());
}

TEST(ExclusiveFilesTest, ACompleteFileNeverReplacesAnother)
{
    ScratchFolder folder;
    const std::string name = folder.Path("arca.lck");
    EXPECT_EQ(CreateCompleteDiskFile(name, {1, 2, 3}), 0);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(CreateCompleteDiskFile(name, {9}), EEXIST);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<uint8_t>{1, 2, 3}));
    // One entry in the folder shows that neither call left a working file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ExclusiveFilesTest, ReservedNamesRefuseExistingFilesAndLinks)
{
    ScratchFolder folder;
    const std::string target = folder.Path("altrove.txt");
    const std::string link = folder.Path("123450.dat");
    // The link's target doesn't exist, so following the link would create altrove.txt instead of
    // failing.
    std::filesystem::create_symlink(target, link);
    EXPECT_FALSE(ReserveNewDiskFile(link));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(ReserveNewDiskFile(folder.Path("123451.dat")));
    EXPECT_FALSE(ReserveNewDiskFile(folder.Path("123451.dat")));
    const std::string sibling = ReserveSiblingDiskFile(folder.Path("copia.bak"));
    ASSERT_FALSE(sibling.empty());
    // The first sibling is already on disk, so the same base name must give another.
    EXPECT_NE(sibling, ReserveSiblingDiskFile(folder.Path("copia.bak")));
    EXPECT_TRUE(ReplaceDiskFile(sibling, folder.Path("123451.dat")));
    EXPECT_FALSE(std::filesystem::exists(sibling));
}

} // namespace
} // namespace storage::testing
