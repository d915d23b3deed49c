/*
 * Tests the storage file layers from the bottom up: in-memory files, the list of locked regions,
 * the operations that open, create, rename and delete by name, and TEngineFile with its copy
 * streams on top. Files of one name share a raw file but have separate handles. The lower calls
 * return negative error codes, while TEngineFile throws, which is why its failures are caught with
 * ErrorCodeOf. In-memory files outlast their handles, so the tests must delete them by name.
 */
#include "table_files_fixture.h"

#include "tables/storage/disk_names.h"
#include "tables/storage/engine_file.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/lock_list.h"
#include "tables/storage/memory_file.h"
#include "tables/storage/physical_file.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage::testing
{
namespace
{

// Starts each test with an empty in-memory file. The first handle is 1, and the next open gives 2.
class MemoryFileTest : public ::testing::Test
{
protected:
    MemoryFileTest() : File("MEMORY\\PROVA.dat")
    {
        File.CreateNew(false, false);
        Handle = 1;
    }
    // Rewrites the file from the start with bytes of i * 7 + 1, cut to eight bits. The pattern
    // repeats only after 256 bytes, so a read from a slightly wrong offset shows. The ASSERT
    // leaves Fill alone, not the test that called it.
    void Fill(int64_t Size)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(Size));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        File.Seek(Handle, 0, 0);
        ASSERT_EQ(File.Write(Handle, bytes.data(), static_cast<int32_t>(Size)), Size);
    }

    TMemoryFile File;
    int32_t Handle = 0;
};

TEST_F(MemoryFileTest, ReadNearTheEndIsClampedAndLeavesThePositionAtTheEnd)
{
    Fill(1000);
    // Seek takes the origin first, 0 for the start, 1 for the current position and 2 for the end,
    // and returns the new position. From 990 in a file of 1000 bytes only 10 are left, and a
    // further read gives 0 without an error.
    File.Seek(Handle, 0, 990);
    uint8_t buffer[100];
    EXPECT_EQ(File.Read(Handle, buffer, 100), 10);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(990 * 7 + 1));
    EXPECT_EQ(File.Seek(Handle, 1, 0), 1000);
    EXPECT_EQ(File.Read(Handle, buffer, 100), 0);
}

TEST_F(MemoryFileTest, WritingNothingCutsButKeepsTheChunks)
{
    Fill(5000);
    File.Seek(Handle, 0, 1000);
    // Writing zero bytes cuts the file at the current position. The cut at 1000 keeps the whole
    // 65536-byte chunk allocated; only the cut at 0 gives the memory back.
    EXPECT_EQ(File.Write(Handle, nullptr, 0), 0);
    EXPECT_EQ(File.GetFileSize(), 1000);
    EXPECT_EQ(File.FileBufferSize(), 65536);
    File.Seek(Handle, 0, 0);
    File.Write(Handle, nullptr, 0);
    EXPECT_EQ(File.FileBufferSize(), 0);
}

TEST_F(MemoryFileTest, GrowingAfterACutReadsZerosInTheGap)
{
    Fill(5000);
    File.Seek(Handle, 0, 1000);
    File.Write(Handle, nullptr, 0);
    const uint8_t last = 0xEE;
    // The cut left the old pattern's chunk in place, so bytes 1000 to 2999 would show stale data
    // unless growing the file clears them.
    File.Seek(Handle, 0, 3000);
    File.Write(Handle, &last, 1);
    std::vector<uint8_t> gap(2000);
    File.Seek(Handle, 0, 1000);
    ASSERT_EQ(File.Read(Handle, gap.data(), 2000), 2000);
    EXPECT_EQ(std::count(gap.begin(), gap.end(), 0), 2000);
}

TEST_F(MemoryFileTest, ACutPastTheEndGrowsWithZerosUpToTheLimit)
{
    Fill(5000);
    File.Seek(Handle, 0, 1000);
    File.Write(Handle, nullptr, 0);
    File.Seek(Handle, 0, 3000);
    // Past the end the same empty write extends the file instead, here from 1000 to 3000.
    EXPECT_EQ(File.Write(Handle, nullptr, 0), 0);
    EXPECT_EQ(File.GetFileSize(), 3000);
    // Filled with 0xFF beforehand, so the zeros counted must come from the file and not from the
    // buffer.
    std::vector<uint8_t> gap(2000, 0xFF);
    File.Seek(Handle, 0, 1000);
    ASSERT_EQ(File.Read(Handle, gap.data(), 2000), 2000);
    EXPECT_EQ(std::count(gap.begin(), gap.end(), 0), 2000);
    // One byte over the limit fails with -1 and must leave the size as it was.
    File.Seek(Handle, 0, TMemoryFile::MaximumSize + 1);
    EXPECT_EQ(File.Write(Handle, nullptr, 0), -1);
    EXPECT_EQ(File.GetFileSize(), 3000);
}

TEST_F(MemoryFileTest, SpansChunksAndSeeksFromTheEnd)
{
    Fill(70000);
    // 70000 bytes need two chunks of 65536. The read at 65530 takes 6 bytes from the first chunk
    // and 6 from the second.
    EXPECT_EQ(File.FileBufferSize(), 131072);
    File.Seek(Handle, 0, 65530);
    uint8_t buffer[12];
    ASSERT_EQ(File.Read(Handle, buffer, 12), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(buffer[i], static_cast<uint8_t>((65530 + i) * 7 + 1));
    TMemoryFile small("MEMORY\\SMALL.dat");
    const int32_t handle = small.CreateNew(false, false);
    std::vector<uint8_t> bytes(1000, 1);
    small.Write(handle, bytes.data(), 1000);
    EXPECT_EQ(small.Seek(handle, 2, -40), 960);
}

TEST_F(MemoryFileTest, EveryHandleHasItsOwnPosition)
{
    Fill(100);
    // Open writes its flags through references; marked starts as true so that false proves it was
    // set.
    bool marked = true;
    bool readOnly = true;
    const int32_t second = File.Open(marked, readOnly);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(marked);
    File.Seek(Handle, 0, 50);
    EXPECT_EQ(File.Seek(second, 1, 0), 0);
    EXPECT_EQ(File.UseCount(), 2);
}

TEST(LockListTest, RefusesOverlapsAndTheSameStart)
{
    TLockList locks;
    // Lock takes the length first and then the offset, so this covers bytes 100 to 109.
    ASSERT_TRUE(locks.Lock(10, 100));
    struct Case {
        int64_t Length;
        int64_t Offset;
        bool Granted;
    };
    // The order of the cases matters, since granted locks stay in the list. 6 bytes from 95 reach
    // byte 100 and are refused; 110 and 99 just touch the range and are granted. The last case, 80
    // to 99, fails only because 99 was granted before it.
    const Case cases[] = {{1, 105, false}, {1, 100, false}, {6, 95, false}, {1, 109, false},
                          {1, 110, true},  {1, 99, true},   {20, 80, false}};
    for (const Case &c : cases)
        EXPECT_EQ(locks.Lock(c.Length, c.Offset), c.Granted) << c.Length << "@" << c.Offset;
    // A region is released by its start offset alone, and a second release finds nothing.
    EXPECT_TRUE(locks.Unlock(100));
    EXPECT_FALSE(locks.Unlock(100));
    EXPECT_TRUE(locks.Lock(1, 105));
}

// Gives the tests a started engine, an operations object and a scratch folder. The destructor
// deletes the in-memory names by hand because closing doesn't remove them; names a test never
// created are tried too, and the result is ignored.
class FileOperationsTest : public ::testing::Test
{
protected:
    FileOperationsTest() : Engine(StartedEngine()), Operations(Engine) {}
    ~FileOperationsTest() override
    {
        for (const char *name : {"MEMORY\\A.dat", "MEMORY\\B.dat", "MEMORY\\COPY.dat"})
            Operations.DeleteFile(name, true);
    }

    // Must stay declared before Operations, which is built from it, because members are
    // initialized in order of declaration.
    TDataEngine &Engine;
    TFileOperations Operations;
    ScratchFolder Folder;
};

TEST_F(FileOperationsTest, EngineFilesOfOneNameShareOneRawFile)
{
    WriteWholeFile(Folder.Path("omizone.dat"), {1, 2, 3});
    TEngineFile first(Engine);
    first.SetFileName(Folder.Path("OMIZONE.DAT"));
    first.OpenFile();
    TEngineFile second(Engine);
    // Case and trailing spaces don't make a different file: both names lead to the same raw file,
    // used twice through two handles.
    second.SetFileName(Folder.Path("omizone.dat  "));
    second.OpenFile();
    EXPECT_EQ(first.BaseFile(), second.BaseFile());
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_EQ(first.BaseFile()->UseCount(), 2);
    uint8_t byte = 0;
    second.Seek(0, 2);
    second.Read(&byte, 1);
    EXPECT_EQ(byte, 3);

    TEngineFile exclusive(Engine);
    exclusive.SetFileName(Folder.Path("omizone.dat"));
    // Exclusive use is refused while the shared handles are open, even within one process.
    exclusive.SetExclusive(true);
    EXPECT_EQ(ErrorCodeOf([&] { exclusive.OpenFile(); }), ARCA_OSEACCES);
}

TEST_F(FileOperationsTest, MissingFilesAndFilesInUse)
{
    TBaseFile *file = nullptr;
    bool marked = false;
    bool readOnly = false;
    EXPECT_EQ(
        Operations.OpenFile("MEMORY\\A.dat", true, file, marked, readOnly, false, false, false),
        -ARCA_OSENOENT);
    TEngineFile missing(Engine);
    missing.SetFileName(Folder.Path("nothing.dat"));
    EXPECT_EQ(ErrorCodeOf([&] { missing.OpenFile(); }), ARCA_OSENOENT);

    TEngineFile open(Engine);
    open.SetInMemory(true);
    open.SetFileName("MEMORY\\A.dat");
    open.CreateFile();
    // Renaming, deleting and creating over the name must all fail while a handle is open, or that
    // handle would lose its file.
    EXPECT_EQ(Operations.RenameFile("MEMORY\\A.dat", true, "MEMORY\\B.dat"), -ARCA_OSEACCES);
    EXPECT_EQ(Operations.DeleteFile("MEMORY\\A.dat", true), -ARCA_OSEACCES);
    EXPECT_EQ(Operations.CreateFile("MEMORY\\A.dat", true, file, false, false), -ARCA_OSEACCES);
    open.CloseFile();
    EXPECT_EQ(Operations.CloseFile(file, true, 99), -ARCA_OSENOENT);
}

TEST_F(FileOperationsTest, AnInMemoryFileKeepsItsContentsWhenClosed)
{
    {
        // Nothing closes this file explicitly; leaving the scope does, and the bytes must still be
        // there for the next open under a name in other case.
        TEngineFile file(Engine);
        file.SetInMemory(true);
        file.SetFileName("MEMORY\\A.dat");
        file.CreateFile();
        file.Write("dati", 4);
    }
    TEngineFile again(Engine);
    again.SetInMemory(true);
    again.SetFileName("memory\\a.DAT");
    again.OpenFile();
    char text[4] = {};
    again.Read(text, 4);
    EXPECT_EQ(std::string(text, 4), "dati");
    // Closed here because the rename further down is refused while the file is in use.
    again.CloseFile();

    std::vector<std::string> names;
    // The two flags after the mask keep the folder and the extension: the first call gives
    // MEMORY\\A, the second A.dat. Each call replaces the list rather than adding to it.
    Operations.GetFileNames(true, "MEMORY\\*.dat", true, false, names);
    EXPECT_EQ(names, std::vector<std::string>{"MEMORY\\A"});
    Operations.GetFileNames(true, "MEMORY\\*", false, true, names);
    EXPECT_EQ(names, std::vector<std::string>{"A.dat"});

    EXPECT_EQ(Operations.RenameFile("MEMORY\\A.dat", true, "MEMORY\\B.dat"), 0);
    EXPECT_TRUE(Operations.FileExists("MEMORY\\B.dat", true, false));
    EXPECT_FALSE(Operations.FileExists("MEMORY\\A.dat", true, false));
}

TEST_F(FileOperationsTest, RenamesClosedDiskFilesAndNeverOverwrites)
{
    WriteWholeFile(Folder.Path("uno.dat"), {1});
    WriteWholeFile(Folder.Path("due.dat"), {2});
    EXPECT_EQ(Operations.RenameFile(Folder.Path("uno.dat"), false, Folder.Path("tre.dat")), 0);
    EXPECT_TRUE(std::filesystem::exists(Folder.Path("tre.dat")));
    // The target exists, so the rename must fail and due.dat keep its byte, unlike a plain POSIX
    // rename, which would replace it.
    EXPECT_LT(Operations.RenameFile(Folder.Path("tre.dat"), false, Folder.Path("due.dat")), 0);
    EXPECT_EQ(ReadWholeFile(Folder.Path("due.dat")), std::vector<uint8_t>{2});
    EXPECT_EQ(Operations.DeleteFile(Folder.Path("DUE.DAT"), false), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder.Path("due.dat")));
}

TEST_F(FileOperationsTest, TempFileNamesSkipExistingFiles)
{
    // Asking for a name doesn't create the file, so a second call gives the same one. Only once it
    // exists does the number go from 0 to 1.
    const std::string first =
        Operations.GetTempFileName(Folder.Root().string(), ".tmp", false, false);
    EXPECT_EQ(Operations.GetTempFileName(Folder.Root().string(), ".tmp", false, false), first);
    WriteWholeFile(first, {0});
    const std::string second =
        Operations.GetTempFileName(Folder.Root().string(), ".tmp", false, false);
    EXPECT_NE(second, first);
    EXPECT_EQ(first.substr(first.size() - 5), "0.tmp");
    EXPECT_EQ(second.substr(second.size() - 5), "1.tmp");
}

TEST_F(FileOperationsTest, ExistenceIsAnyDateButNeverAFolder)
{
    const std::string old = Folder.Path("vecchio.dat");
    WriteWholeFile(old, {1});
    // Sixty years back can fall before 1970, where Unix times are negative; such a date must not
    // be taken for a missing file.
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() -
                                              std::chrono::hours(24 * 365 * 60));
    EXPECT_TRUE(Operations.FileExists(old, false, false));
    std::filesystem::create_directory(Folder.Path("cartella.dat"));
    EXPECT_FALSE(Operations.FileExists(Folder.Path("cartella.dat"), false, false));
}

TEST_F(FileOperationsTest, ReadOnlyFilesOpenForReadingOnly)
{
    const std::string name = Folder.Path("sola.dat");
    WriteWholeFile(name, {1, 2});
    ::chmod(name.c_str(), 0444);
    TEngineFile file(Engine);
    file.SetFileName(name);
    file.OpenFile();
    // ReadOnly tells how the file was opened and MarkedReadOnly what its mode bits say. Here both
    // hold; an immutable file has only the first.
    EXPECT_TRUE(file.ReadOnly());
    EXPECT_TRUE(file.MarkedReadOnly());
    // Locks are off on a file that cannot be written.
    EXPECT_TRUE(file.LockRegion(true, 1, 1000));
    EXPECT_EQ(ErrorCodeOf([&] { file.Write("x", 1); }), ARCA_WRITEERR);
}

// Sets or clears the immutable attribute; false where the file system or
// the user cannot.
bool SetImmutable(const std::string &Name, bool On)
{
    // Opened for reading because an immutable file can't be opened for writing, not even to clear
    // the attribute.
    const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes. If that fails, the
    // later && skips the write, which would otherwise wipe the other flags.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(FileOperationsTest, AFileThatOnlyRefusesWritingOpensReadOnlyWithoutTheMark)
{
    const std::string name = Folder.Path("bloccato.dat");
    WriteWholeFile(name, {1, 2});
    if (!SetImmutable(name, true))
        GTEST_SKIP() << "no immutable files here";
    // The attribute is the mode's write bits, whatever this user may do.
    const int attribute = IsFileReadOnly(name);
    TEngineFile file(Engine);
    file.SetFileName(name);
    file.OpenFile();
    // Cleared before any expectation, since an immutable file can't be deleted and would stay
    // behind in the scratch folder. The handle opened earlier stays read-only.
    SetImmutable(name, false);
    EXPECT_EQ(attribute, 0);
    EXPECT_TRUE(file.ReadOnly());
    EXPECT_FALSE(file.MarkedReadOnly());
    uint8_t bytes[2] = {};
    EXPECT_EQ(file.Read(bytes, 2), 2);
    EXPECT_EQ(bytes[1], 2);
}

TEST_F(FileOperationsTest, ATemporaryFileGoesWithItsLastHandle)
{
    for (bool inMemory : {false, true}) {
        TEngineFile file(Engine);
        file.SetInMemory(inMemory);
        file.SetTemporary(true);
        file.SetFileName(inMemory ? "MEMORY\\A.dat" : Folder.Path("temporaneo.dat"));
        file.CreateFile();
        // The second file isn't set as temporary, yet its close is the one that deletes. The mark
        // therefore belongs to the shared raw file and not to the handle that created it.
        TEngineFile second(Engine);
        second.SetInMemory(inMemory);
        second.SetFileName(file.FileName());
        second.OpenFile();
        file.CloseFile();
        EXPECT_TRUE(second.Exists());
        second.CloseFile();
        EXPECT_FALSE(second.Exists()) << inMemory;
    }
}

TEST_F(FileOperationsTest, NamesAreFoundWithoutRegardToCaseAndInWindows1252)
{
    std::filesystem::create_directory(Folder.Path("Archivio"));
    const std::string onDisk = Folder.Path("Archivio") + "/Citt\xC3\xA0.dat";
    WriteWholeFile(onDisk, {9});
    // The engine's name is in Windows-1252, upper case and with a backslash. Byte C0 is the
    // capital of E0, which is C3 A0 in UTF-8, so finding the file takes both a conversion and a
    // comparison without case.
    const std::string engineName = Folder.Path("ARCHIVIO") + "\\CITT\xC0.DAT";
    EXPECT_EQ(ToSystemPath(engineName), onDisk);
    EXPECT_EQ(FromSystemName("Citt\xC3\xA0.dat"), "Citt\xE0.dat");
    std::vector<std::string> names;
    Operations.GetFileNames(false, Folder.Path("archivio") + "/*.DAT", false, false, names);
    EXPECT_EQ(names, std::vector<std::string>{"Citt\xE0"});
}

TEST_F(FileOperationsTest, StringsCarryALengthByteCappedAt255)
{
    TEngineFile file(Engine);
    file.SetInMemory(true);
    file.SetFileName("MEMORY\\A.dat");
    file.CreateFile();
    // Of 300 characters 255 are kept, the most one length byte can count, which makes 256 bytes on
    // file.
    file.WriteString(std::string(300, 'x'));
    EXPECT_EQ(file.GetSize(), 256);
    file.Seek(0, 0);
    std::string text;
    EXPECT_EQ(file.ReadString(text), 255);
    EXPECT_EQ(text, std::string(255, 'x'));
    file.Seek(0, 0);
    // Empties the file, so that not even the length byte can be read.
    file.Write(nullptr, 0);
    EXPECT_EQ(ErrorCodeOf([&] { file.ReadString(text); }), ARCA_READERR);
}

struct CopyCase {
    size_t Size;
    uint8_t Level;
};

class CopyStreamTest : public FileOperationsTest, public ::testing::WithParamInterface<CopyCase>
{
};

// Copies a file out and restores it over another. Level 0 writes the bare bytes; other levels put
// a header in front, the MD5 of ARCA_COMP in 16 bytes and then the level, so an empty source still
// makes 17 bytes.
TEST_P(CopyStreamTest, CopiesAndRestoresTheBytes)
{
    const CopyCase c = GetParam();
    std::vector<uint8_t> source(c.Size);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>((i / 100) ^ (i % 7));
    WriteWholeFile(Folder.Path("sorgente.dat"), source);
    TEngineFile from(Engine);
    from.SetFileName(Folder.Path("sorgente.dat"));
    from.OpenFile();
    std::vector<uint16_t> percents;
    auto progress = [](void *client, const std::string &, uint16_t percent) {
        static_cast<std::vector<uint16_t> *>(client)->push_back(percent);
    };
    from.CopyToFile(Folder.Path("copia.bin"), c.Level, 10, progress, &percents);
    // Progress must be reported even for an empty file, starting at 0 and ending at 100.
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);

    const std::vector<uint8_t> copy = ReadWholeFile(Folder.Path("copia.bin"));
    if (c.Level == 0) {
        EXPECT_EQ(copy, source);
    } else {
        ASSERT_GE(copy.size(), 17u);
        const auto marker = ReferenceMD5("ARCA_COMP", 9);
        EXPECT_EQ(std::memcmp(copy.data(), marker.data(), 16), 0);
        EXPECT_EQ(copy[16], c.Level);
        if (c.Size == 0) {
            EXPECT_EQ(copy.size(), 17u);
        }
    }

    // The target is longer than the largest source, 150000 bytes, so the comparison fails unless
    // restoring also cuts off the old tail.
    WriteWholeFile(Folder.Path("ripristino.dat"), std::vector<uint8_t>(200000, 0xAB));
    TEngineFile to(Engine);
    to.SetFileName(Folder.Path("ripristino.dat"));
    to.OpenFile();
    to.CopyFromFile(Folder.Path("copia.bin"), nullptr, 10, nullptr);
    to.CloseFile();
    EXPECT_EQ(ReadWholeFile(Folder.Path("ripristino.dat")), source);
}

// Sizes of nothing, exactly 64 KiB and 150000 bytes, each tried once plain and once compressed.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyStreamTest,
                         ::testing::Values(CopyCase{0, 0}, CopyCase{0, 6}, CopyCase{65536, 0},
                                           CopyCase{65536, 6}, CopyCase{150000, 0},
                                           CopyCase{150000, 9}));

TEST_F(FileOperationsTest, EntriesOfAPackedStreamFollowOneAnother)
{
    TEngineFile pack(Engine);
    pack.SetInMemory(true);
    pack.SetFileName("MEMORY\\B.dat");
    pack.CreateFile();
    const std::vector<std::vector<uint8_t>> entries = {std::vector<uint8_t>(70000, 1),
                                                       std::vector<uint8_t>(300, 2)};
    const uint8_t levels[] = {6, 0};
    for (size_t i = 0; i < entries.size(); ++i) {
        TEngineFile source(Engine);
        source.SetInMemory(true);
        source.SetFileName("MEMORY\\A.dat");
        source.CreateFile();
        source.Write(entries[i].data(), static_cast<int32_t>(entries[i].size()));
        source.CopyTo(pack, levels[i], 50, nullptr, nullptr);
        source.CloseFile();
        // The same name serves for both entries, and closing keeps an in-memory file, so it is
        // removed before the next round.
        Operations.DeleteFile("MEMORY\\A.dat", true);
    }
    pack.Seek(0, 0);
    // The skip is given the unpacked size, 70000, although the first entry is stored compressed.
    // It must stop exactly at the second entry, or the copy of 300 bytes would start in the wrong
    // place.
    pack.SkipFrom(pack, 70000);
    TEngineFile target(Engine);
    target.SetInMemory(true);
    target.SetFileName("MEMORY\\COPY.dat");
    target.CreateFile();
    target.CopyFrom(pack, nullptr, 50, nullptr, 300);
    std::vector<uint8_t> restored(300);
    target.Seek(0, 0);
    EXPECT_EQ(target.Read(restored.data(), 400, true), 300);
    EXPECT_EQ(restored, entries[1]);
}

TEST_F(FileOperationsTest, ADamagedChunkLengthIsAReadError)
{
    // Marker, level and a four-byte length, with no data after it. Setting only the last byte
    // gives 0x7F000000, or 2130706432, with the low byte first. The length has to be refused
    // before it is used to size a read.
    std::vector<uint8_t> stream(16 + 1 + 4);
    const auto marker = ReferenceMD5("ARCA_COMP", 9);
    std::copy(marker.begin(), marker.end(), stream.begin());
    stream[16] = 6;
    stream[20] = 0x7F; // a chunk length far beyond any piece
    WriteWholeFile(Folder.Path("rotto.bin"), stream);
    WriteWholeFile(Folder.Path("dest.dat"), {});
    TEngineFile to(Engine);
    to.SetFileName(Folder.Path("dest.dat"));
    to.OpenFile();
    EXPECT_EQ(ErrorCodeOf([&] { to.CopyFromFile(Folder.Path("rotto.bin"), nullptr, 10, nullptr); }),
              ARCA_READERR);
}

} // namespace
} // namespace storage::testing
