/*
 * Runs the storage layer's wrappers for files, region locks, folders, events and ticks against the
 * real operating system. The file tests share a fixture that gives each one a scratch folder; they
 * create files there and check return values, errno and the engine code derived from it. The lock
 * tests open one file several times in this process and again in forked children, because
 * exclusion must hold both within a process and between processes. The last test needs no folder
 * and covers the threading and system helpers.
 */
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tables/storage/engine_errors.h"
#include "tables/storage/os_wrappers.h"

using namespace storage;
namespace fs = std::filesystem;

namespace
{

class OSWrappers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart, so they do not meet in the same files.
        Folder = fs::temp_directory_path() /
                 ("lantica-os-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string PathOf(const std::string &Name) const { return (Folder / Name).string(); }
    std::string Write(const std::string &Name, const std::string &Content) const
    {
        // The stream is a temporary that dies at the end of the statement, so the content is
        // flushed and the descriptor closed before a wrapper opens the file.
        std::ofstream(PathOf(Name), std::ios::binary) << Content;
        return PathOf(Name);
    }

    fs::path Folder;
};

// Runs Probe in a child process and returns its exit status: locks seen by
// another process, which the in-process table knows nothing about.
template <class TProbe> int InChild(TProbe Probe)
{
    // The child gets copies of this process's memory and descriptors, so Probe can use what it
    // captured by reference, but only the exit status comes back. A lock taken on a handle the
    // child opened ends with the child.
    const pid_t Child = fork();
    // _exit skips the exit handlers and stdio flushing, so buffered test output is not printed
    // twice. A true probe becomes status 0, which is why callers compare with 0.
    if (Child == 0)
        _exit(Probe() ? 0 : 1);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // A child killed by a signal has no exit status; -1 tells that apart from a probe that
    // returned false, which gives 1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

} // namespace

TEST_F(OSWrappers, ReadWriteSeekAndTruncate)
{
    const std::string Name = PathOf("t.dat");
    const TFileHandle Handle = CreateFileHandle(Name);
    ASSERT_NE(Handle, InvalidFileHandle);
    EXPECT_EQ(WriteFileHandle(Handle, "hello", 5), 5);
    EXPECT_EQ(SeekFileHandle(Handle, SeekFromEnd, 0), 5);
    EXPECT_EQ(SeekFileHandle(Handle, SeekFromStart, 1), 1);
    // Zero-filled and longer than what is read, so the string comparison finds a terminator after
    // the four bytes.
    char Buffer[8] = {};
    // Eight bytes are asked for at position 1 of a 5-byte file: the answer is a short read of 4,
    // not an error.
    EXPECT_EQ(ReadFileHandle(Handle, Buffer, 8), 4);
    EXPECT_STREQ(Buffer, "ello");
    // The positional calls take the count before the offset. One byte at offset 0 turns "hello"
    // into "Jello", so two bytes read from there give "Je".
    EXPECT_EQ(WriteFileHandleAt(Handle, "J", 1, 0), 1);
    EXPECT_EQ(ReadFileHandleAt(Handle, Buffer, 2, 0), 2);
    EXPECT_EQ(std::string(Buffer, 2), "Je");
    // Truncation cuts at the current position, so this seek decides the size of 2 checked below.
    EXPECT_EQ(SeekFileHandle(Handle, SeekFromStart, 2), 2);
    EXPECT_TRUE(TruncateFileHandle(Handle));
    EXPECT_EQ(FileHandleSize(Handle), 2);
    EXPECT_TRUE(FlushFileHandle(Handle));
    EXPECT_EQ(SeekFileHandle(Handle, 7, 0), -1);
    EXPECT_TRUE(CloseFileHandle(Handle));
    EXPECT_FALSE(CloseFileHandle(InvalidFileHandle));
}

TEST_F(OSWrappers, MissingFileGivesTheEngineCode)
{
    EXPECT_EQ(OpenFileHandle(PathOf("none.dat"), false, false), InvalidFileHandle);
    // The function takes no argument and translates the error the preceding call left, so nothing
    // that may change errno can stand between the two.
    EXPECT_EQ(OSErrorToEngineCode(), ARCA_OSENOENT);
    EXPECT_EQ(IsFileReadOnly(PathOf("none.dat")), -1);
    EXPECT_EQ(OSErrorToEngineCode(), ARCA_OSENOENT);
    // 300 characters exceed the 255-byte limit that common Linux file systems set on a name.
    EXPECT_EQ(OpenFileHandle(std::string(300, 'x'), true, false), InvalidFileHandle);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(OSWrappers, ATemporaryFileIsNeverReachedThroughALink)
{
    const std::string Target = Write("target.dat", "keep");
    // The link leads to an existing writable file, so a call that followed it would succeed and be
    // noticed.
    fs::create_symlink(Target, PathOf("link.tmp"));
    // The last argument, here and in the open below, asks for links to be refused, which shows as
    // ELOOP.
    EXPECT_EQ(CreateFileHandle(PathOf("link.tmp"), true), InvalidFileHandle);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(OpenFileHandle(PathOf("link.tmp"), false, false, false, true), InvalidFileHandle);
    EXPECT_EQ(errno, ELOOP);
    // Four bytes left in the target show that the refused create did not truncate it through the
    // link.
    EXPECT_EQ(fs::file_size(Target), 4u);
    // A table's own file may still be a link the user made.
    const TFileHandle Handle = OpenFileHandle(PathOf("link.tmp"), false, false);
    EXPECT_NE(Handle, InvalidFileHandle);
    CloseFileHandle(Handle);
}

TEST_F(OSWrappers, ExclusiveOpenExcludesEveryOtherOpen)
{
    const std::string Name = Write("t.dat", "data");
    const TFileHandle Shared = OpenFileHandle(Name, false, false);
    ASSERT_NE(Shared, InvalidFileHandle);
    const TFileHandle Reader = OpenFileHandle(Name, true, false);
    EXPECT_NE(Reader, InvalidFileHandle);
    // The third argument asks for exclusive use. It is refused while the two shared handles are
    // open, and the engine sees that as an access error.
    EXPECT_EQ(OpenFileHandle(Name, false, true), InvalidFileHandle);
    EXPECT_EQ(OSErrorToEngineCode(), ARCA_OSEACCES);
    // Creating over a file in use is refused and leaves it intact.
    EXPECT_EQ(CreateFileHandle(Name), InvalidFileHandle);
    EXPECT_EQ(fs::file_size(Name), 4u);
    CloseFileHandle(Shared);
    CloseFileHandle(Reader);

    const TFileHandle Exclusive = OpenFileHandle(Name, false, true);
    ASSERT_NE(Exclusive, InvalidFileHandle);
    EXPECT_EQ(OpenFileHandle(Name, true, false), InvalidFileHandle);
    EXPECT_EQ(InChild([&] { return OpenFileHandle(Name, true, false) == InvalidFileHandle; }), 0);
    CloseFileHandle(Exclusive);
    // The same open now works in a child, so closing the exclusive handle also released what other
    // processes see.
    EXPECT_EQ(InChild([&] { return OpenFileHandle(Name, true, false) != InvalidFileHandle; }), 0);
}

TEST_F(OSWrappers, RegionLocksExcludeOtherDescriptorsOwnersAndProcesses)
{
    const std::string Name = Write("t.dat", "");
    const TFileHandle A = OpenFileHandle(Name, false, false);
    const TFileHandle B = OpenFileHandle(Name, false, false);
    // Offsets just below 2^32 do not fit a signed 32-bit integer, so arithmetic narrowed to that
    // width would show up here.
    const int64_t Top = 0xFFFFFFFFLL;
    // The arguments are handle, length, offset and an optional owner. This locks the single byte
    // 4294967290.
    ASSERT_TRUE(LockFileRegion(A, 1, Top - 5));
    // Windows semantics: no re-locking, no overlap, whoever asks.
    EXPECT_FALSE(LockFileRegion(A, 1, Top - 5));
    // Ten bytes from Top - 10 run to Top - 1 and so cover the locked byte at Top - 5.
    EXPECT_FALSE(LockFileRegion(A, 10, Top - 10, 7));
    EXPECT_FALSE(LockFileRegion(B, 1, Top - 5));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_TRUE(LockFileRegion(B, 1, Top - 6));
    // Locking the free byte at Top - 7 proves that the child can lock at all, so the first refusal
    // comes from the byte A holds.
    EXPECT_EQ(InChild([&] {
                  const TFileHandle C = OpenFileHandle(Name, false, false);
                  return !LockFileRegion(C, 1, Top - 5) && LockFileRegion(C, 1, Top - 7);
              }),
              0);
    // Only the exact range of the same descriptor and owner unlocks.
    EXPECT_FALSE(UnlockFileRegion(B, 1, Top - 5));
    // First the length differs from the lock taken, then the owner; neither may release it, or the
    // correct unlock that follows would fail.
    EXPECT_FALSE(UnlockFileRegion(A, 2, Top - 5));
    EXPECT_FALSE(UnlockFileRegion(A, 1, Top - 5, 7));
    EXPECT_TRUE(UnlockFileRegion(A, 1, Top - 5));
    EXPECT_TRUE(LockFileRegion(B, 1, Top - 5));
    EXPECT_EQ(InChild([&] {
                  const TFileHandle C = OpenFileHandle(Name, false, false);
                  return !LockFileRegion(C, 1, Top - 5);
              }),
              0);
    // Closing a descriptor drops its locks, in the process and outside.
    CloseFileHandle(B);
    // These two bytes are exactly the ones B held singly, Top - 6 and Top - 5, so this works only
    // if the close dropped both locks.
    EXPECT_TRUE(LockFileRegion(A, 2, Top - 6));
    EXPECT_FALSE(LockFileRegion(A, 0, 0));
    CloseFileHandle(A);
}

TEST_F(OSWrappers, OwnersOfOneDescriptorExcludeEachOther)
{
    const std::string Name = Write("t.dat", "");
    const TFileHandle Handle = OpenFileHandle(Name, false, false);
    EXPECT_TRUE(LockFileRegion(Handle, 1, 100, 1));
    EXPECT_FALSE(LockFileRegion(Handle, 1, 100, 2));
    // A refused unlock must leave the lock of owner 1 in place, which the next line shows by
    // releasing it.
    EXPECT_FALSE(UnlockFileRegion(Handle, 1, 100, 2));
    EXPECT_TRUE(UnlockFileRegion(Handle, 1, 100, 1));
    EXPECT_TRUE(LockFileRegion(Handle, 1, 100, 2));
    const int64_t Largest = 0x7FFFFFFFFFFFFFFFLL;
    // Offset plus length is exactly the largest int64_t, so the end of the region can still be
    // computed without overflow.
    EXPECT_TRUE(LockFileRegion(Handle, 0xFFFF, Largest - 0xFFFF));
    CloseFileHandle(Handle);
}

// The bookkeeping of an unlocked region serves the next lock, of whichever
// file: each lock must still stand for its own file, range, descriptor and
// owner, and nothing of the unlocked one may linger.
TEST_F(OSWrappers, ARegionUnlockedLeavesNothingBehindWhenAnotherFileLocks)
{
    const std::string First = Write("a.dat", "");
    const std::string Second = Write("b.dat", "");
    const TFileHandle A = OpenFileHandle(First, false, false);
    const TFileHandle OtherA = OpenFileHandle(First, false, false);
    const TFileHandle B = OpenFileHandle(Second, false, false);
    const TFileHandle OtherB = OpenFileHandle(Second, false, false);
    // Bookkeeping can be reused only after a first unlock, hence several rounds. The offset moves
    // by one each time, so a range kept from the round before would not match.
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        ASSERT_TRUE(LockFileRegion(A, 4, 100, 1));
        ASSERT_TRUE(UnlockFileRegion(A, 4, 100, 1));
        ASSERT_TRUE(LockFileRegion(B, 2, 300 + Round, 2));
        // Same file and range as the first lock but another descriptor and owner, so it succeeds
        // only if A's lock is really gone.
        EXPECT_TRUE(LockFileRegion(OtherA, 4, 100, 3));
        EXPECT_TRUE(UnlockFileRegion(OtherA, 4, 100, 3));
        // B holds bytes 300 + Round and 301 + Round; this asks for the second, byte 301 in round
        // 0.
        EXPECT_FALSE(LockFileRegion(OtherB, 1, 301 + Round));
        // Owner 1 belonged to the lock released on the other file and must have no hold on this
        // one.
        EXPECT_FALSE(UnlockFileRegion(B, 2, 300 + Round, 1));
        EXPECT_EQ(InChild([&] {
                      const TFileHandle C = OpenFileHandle(Second, false, false);
                      return !LockFileRegion(C, 1, 300 + Round);
                  }),
                  0);
        ASSERT_TRUE(UnlockFileRegion(B, 2, 300 + Round, 2));
        EXPECT_TRUE(LockFileRegion(OtherB, 2, 300 + Round));
        EXPECT_TRUE(UnlockFileRegion(OtherB, 2, 300 + Round));
    }
    for (TFileHandle Handle : {A, OtherA, B, OtherB})
        CloseFileHandle(Handle);
}

TEST_F(OSWrappers, RegionsAmongManyLockedOnesMeetOnlyTheirNeighbours)
{
    const std::string Name = Write("t.dat", "");
    const TFileHandle Handle = OpenFileHandle(Name, false, false);
    // Regions of 10 bytes at 100, 120, ... 2080, as a transaction's record
    // locks pile up.
    for (int64_t Offset = 100; Offset < 2100; Offset += 20)
        ASSERT_TRUE(LockFileRegion(Handle, 10, Offset));
    struct Case {
        int64_t Length, Offset;
        bool Free;
    };
    // Bytes 100 to 109, 120 to 129 and so on up to 2080 to 2089 are locked, with ten free bytes
    // between neighbours. So 10 at 110 just fits its gap, 11 at 110 touches byte 120, and 300 at
    // 111 runs across many regions.
    const Case Cases[] = {
        {1, 105, false},  {1, 109, false},   {1, 110, true},  {10, 110, true},
        {11, 110, false}, {2, 119, false},   {1, 99, true},   {2, 99, false},
        {5, 1000, false}, {300, 111, false}, {1, 2090, true}, {1, 2089, false},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(LockFileRegion(Handle, C.Length, C.Offset, 1), C.Free)
            << C.Length << " at " << C.Offset;
        // A granted lock is given back at once; otherwise 1 at 110 would make the next case, 10 at
        // 110, fail.
        if (C.Free) {
            EXPECT_TRUE(UnlockFileRegion(Handle, C.Length, C.Offset, 1));
        }
    }
    // Unlocking one in the middle frees exactly its bytes.
    EXPECT_TRUE(UnlockFileRegion(Handle, 10, 1000));
    EXPECT_FALSE(UnlockFileRegion(Handle, 10, 1000));
    // Bytes 990 to 999 were a gap and 1000 to 1009 have just been freed, so twenty bytes fit
    // before the region at 1020.
    EXPECT_TRUE(LockFileRegion(Handle, 20, 990, 1));
    EXPECT_FALSE(LockFileRegion(Handle, 1, 1009, 2));
    CloseFileHandle(Handle);
}

TEST_F(OSWrappers, RenameNeverReplacesAndRemove)
{
    const std::string From = Write("a.dat", "a");
    const std::string To = Write("b.dat", "b");
    // A plain POSIX rename would silently replace the target; the wrapper has to refuse and leave
    // both files in place, as the next rename needs the source.
    EXPECT_FALSE(RenameFileOnDisk(From, To));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(RenameFileOnDisk(From, PathOf("c.dat")));
    EXPECT_FALSE(FileNameExists(From));
    EXPECT_TRUE(FileNameExists(PathOf("c.dat")));
    EXPECT_TRUE(RemoveFile(PathOf("c.dat")));
    EXPECT_FALSE(RemoveFile(PathOf("c.dat")));
    EXPECT_EQ(OSErrorToEngineCode(), ARCA_OSENOENT);
}

TEST_F(OSWrappers, ReadOnlyAttributeAndFileAge)
{
    const std::string Name = Write("t.dat", "x");
    EXPECT_EQ(IsFileReadOnly(Name), 0);
    chmod(Name.c_str(), 0444);
    EXPECT_EQ(IsFileReadOnly(Name), 1);

    // std::tm counts years from 1900 and months from 0, so 2 is March. The -1 lets mktime work out
    // daylight saving, as the age is expected back in local time.
    std::tm Local{};
    Local.tm_year = 2024 - 1900;
    Local.tm_mon = 2;
    Local.tm_mday = 15;
    Local.tm_hour = 13;
    Local.tm_min = 45;
    Local.tm_sec = 31;
    Local.tm_isdst = -1;
    const std::time_t Stamp = std::mktime(&Local);
    const struct timespec Times[2] = {{Stamp, 0}, {Stamp, 0}};
    utimensat(AT_FDCWD, Name.c_str(), Times, 0);
    // The age packs years since 1980, month, day, hour, minute and halved seconds, from the
    // highest bits down. Seconds have five bits in steps of two, so 31 comes back as 15.
    const uint32_t Age = static_cast<uint32_t>(GetFileAge(Name));
    EXPECT_EQ(Age >> 25, 2024u - 1980u);
    EXPECT_EQ((Age >> 21) & 0xF, 3u);
    EXPECT_EQ((Age >> 16) & 0x1F, 15u);
    EXPECT_EQ((Age >> 11) & 0x1F, 13u);
    EXPECT_EQ((Age >> 5) & 0x3F, 45u);
    EXPECT_EQ(Age & 0x1F, 15u);
    // One day after the 1970 epoch lies before 1980, where the packed years start, so the age is
    // -1 although the file exists.
    const struct timespec Old[2] = {{86400, 0}, {86400, 0}};
    utimensat(AT_FDCWD, Name.c_str(), Old, 0);
    EXPECT_EQ(GetFileAge(Name), -1);
    EXPECT_TRUE(FileNameExists(Name));
    EXPECT_EQ(GetFileAge(Folder.string()), -1);
    EXPECT_FALSE(FileNameExists(Folder.string()));
}

TEST_F(OSWrappers, FindFilesMatchesWithoutRegardToCaseSortedByName)
{
    Write("b.DAT", "");
    Write("a.dat", "");
    Write("c.idx", "");
    // A directory whose name fits the pattern must stay out of the list.
    fs::create_directory(Folder / "d.dat");
    // The old entry shows that the list is replaced, not appended to. The last argument of
    // FindFiles decides whether names keep their extension.
    std::vector<std::string> List = {"stale"};
    FindFiles(List, PathOf("*.dat"), true);
    EXPECT_EQ(List, (std::vector<std::string>{"a.dat", "b.DAT"}));
    FindFiles(List, PathOf("*.dat"), false);
    EXPECT_EQ(List, (std::vector<std::string>{"a", "b"}));
    FindFiles(List, PathOf("missing/*"), true);
    EXPECT_TRUE(List.empty());
}

TEST_F(OSWrappers, TempDirectoryIsPerUserUnderTheStateHome)
{
    const char *Old = std::getenv("XDG_STATE_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Old is used afterwards
    // just to tell an unset variable from an empty one.
    const std::string Saved = Old ? Old : "";
    setenv("XDG_STATE_HOME", Folder.c_str(), 1);
    const std::string Temp = GetTempDirectory();
    EXPECT_EQ(Temp, Folder.string() + "/Morvel/Lantica/EngineTemp/");
    struct stat Info;
    // The call must also have created the folder; without it Info would hold nothing to check.
    ASSERT_EQ(stat(Temp.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    if (Old)
        setenv("XDG_STATE_HOME", Saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST(OSSystem, EventsTicksGuidsAndSections)
{
    std::unique_ptr<TEvent> Event = CreateEventObject();
    EXPECT_EQ(WaitForEvent(Event.get(), 1), WaitTimedOut);
    std::thread Signaller([&] { SignalEvent(Event.get()); });
    // The signal may arrive before or during this wait, and the event keeps it until then. The
    // 5000 ms are only an upper bound for a slow machine.
    EXPECT_EQ(WaitForEvent(Event.get(), 5000), WaitSignalled);
    Signaller.join();
    // Auto-reset: the signal was used up by the wait.
    EXPECT_EQ(WaitForEvent(Event.get(), 1), WaitTimedOut);
    CloseEventHandle(Event);
    EXPECT_EQ(Event, nullptr);
    EXPECT_EQ(WaitForEvent(nullptr, 1), WaitFailed);

    // The 32-bit counter wraps: 16 ticks lead from 0xFFFFFFF0 to zero and 16 more to 0x10, which
    // makes 0x20.
    EXPECT_EQ(TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
    const uint32_t Before = GetTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Fewer ticks than the 20 ms slept are accepted, to leave room for a coarse counter.
    EXPECT_GE(TicksBetween(Before, GetTicks()), 15u);

    const std::string Guid = NewGUIDString();
    // 32 hexadecimal digits, four hyphens and two braces make 38. The opening brace shifts the
    // first hyphen from index 8 to 9.
    ASSERT_EQ(Guid.size(), 38u);
    EXPECT_EQ(Guid.front(), '{');
    EXPECT_EQ(Guid.back(), '}');
    for (size_t At : {9u, 14u, 19u, 24u})
        EXPECT_EQ(Guid[At], '-');
    EXPECT_EQ(Guid.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(Guid, NewGUIDString());

    TCriticalSection *Section = AllocCriticalSection();
    // The same thread enters twice, so the section must be recursive; a plain mutex could block
    // here for good.
    LockCriticalSection(Section);
    LockCriticalSection(Section);
    UnlockCriticalSection(Section);
    UnlockCriticalSection(Section);
    FreeCriticalSection(Section);
    EXPECT_EQ(Section, nullptr);
    EXPECT_EQ(GetOSPlatform(), 2);
    EXPECT_GT(GetOSVersion(), 4.0);
    EXPECT_NE(GetThreadID(), 0u);
}
