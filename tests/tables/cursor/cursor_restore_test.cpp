/*
 * Moves a table with a memo field into a data directory whose folder lies on another device, then
 * opens it there under its new name and walks it. The table is built in the fixture's own folder,
 * the writing cursor is let go before the rename, and the test is skipped where /dev/shm offers no
 * second file system.
 */
#include "cursor_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

using CursorRestoreTest = CursorTest;

// A folder on another file system than the scratch folders, when the
// machine has one.
std::filesystem::path OtherFileSystemFolder(const std::filesystem::path &Beside)
{
    struct stat Here, There;
    // st_dev tells file systems apart: equal values, or a failed stat on either path, give an
    // empty path, which the test takes as its cue to skip.
    if (::stat("/dev/shm", &There) != 0 || ::stat(Beside.c_str(), &Here) != 0 ||
        Here.st_dev == There.st_dev)
        return {};
    std::filesystem::path Folder =
        std::filesystem::path("/dev/shm") / ("lantica-restore-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    return Folder;
}

TEST_F(CursorRestoreTest, ATableMovesToAFolderOnAnotherFileSystem)
{
    const std::filesystem::path Other = OtherFileSystemFolder(FFolder);
    if (Other.empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    MakeTable("ROGITI", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                         Field("NOTE", ftBlob, 0, fstMemo)});
    {
        auto Cursor = Open("ROGITI");
        for (int32_t Id = 1; Id <= 50; ++Id)
            Append(*Cursor, Id, "Atto " + std::to_string(Id));
    }
    TDataDirectory *Target =
        FSession->OpenDataDirectory("ALTROVE", Other.string(), false, false, false);
    FDirectory->RenameDataTable("ROGITI", Target, "SPOSTATI");
    for (const char *Extension : {".dat", ".idx", ".blb"}) {
        SCOPED_TRACE(Extension);
        EXPECT_FALSE(std::filesystem::exists(Path(std::string("ROGITI") + Extension)));
        EXPECT_TRUE(std::filesystem::exists(Other / (std::string("SPOSTATI") + Extension)));
    }
    // Nothing is left behind under a temporary name.
    int Moved = 0;
    // The memo field adds a .blb to the .dat and .idx, so exactly three names may start with
    // SPOSTATI; a leftover with that prefix raises the count.
    for (const auto &Entry : std::filesystem::directory_iterator(Other))
        Moved += Entry.path().filename().string().starts_with("SPOSTATI");
    EXPECT_EQ(Moved, 3);
    TDataCursor Reopened(Target);
    Reopened.SetTableName("SPOSTATI");
    Reopened.OpenCursor();
    EXPECT_EQ(Reopened.RecordCount(), 50);
    EXPECT_EQ(Walk(Reopened).size(), 50u);
    Reopened.CloseCursor(false);
    std::error_code Ignored;
    std::filesystem::remove_all(Other, Ignored);
}

} // namespace
} // namespace storage::testing
