// The rollback journal on its own: the files of a change that died are put
// back from it, and nothing else is, whatever earlier changes left in the
// file behind the last one.

#include "table_files_fixture.h"

#include "tables/storage/crypto/crc32c.h"
#include "tables/storage/rollback_journal.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <numeric>

namespace storage::testing
{
namespace
{

// A first argument of 0 starts a new checksum, and passing an earlier result continues it, so data
// can be summed in pieces with the same outcome.
TEST(Crc32cTest, GivesTheStandardsCheckValues)
{
    std::vector<uint8_t> rising(32);
    std::iota(rising.begin(), rising.end(), uint8_t(0));
    std::vector<uint8_t> falling(rising.rbegin(), rising.rend());
    const std::string digits = "123456789";
    const struct {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint32_t Crc;
    } cases[] = {
        {"nine digits", {digits.begin(), digits.end()}, 0xE3069283},
        {"32 zeros", std::vector<uint8_t>(32, 0x00), 0x8A9136AA},
        {"32 ones", std::vector<uint8_t>(32, 0xFF), 0x62A8AB43},
        {"rising", rising, 0x46DD794E},
        {"falling", falling, 0x113FDB5C},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Crc32c(0, c.Bytes.data(), c.Bytes.size()), c.Crc);
        // Continued over two pieces, the second not a whole number of words.
        const uint32_t head = Crc32c(0, c.Bytes.data(), 3);
        // After 3 bytes, 6 remain of the nine digits and 29 of the 32-byte cases, so a loop that
        // works by words has to handle both an odd start and a tail.
        EXPECT_EQ(Crc32c(head, c.Bytes.data() + 3, c.Bytes.size() - 3), c.Crc);
    }
}

// Provides two parts with known contents, open as engine files, and helpers that change them under
// a journal. Results are read back from disk by name, so they show what a later opener would find.
class RollbackJournalTest : public ::testing::Test
{
protected:
    RollbackJournalTest()
    {
        // RollBack takes a name for each part, so the whole array is filled although just the
        // first two files are created.
        for (int part = 0; part < TRollbackJournal::Parts; ++part)
            FNames[static_cast<size_t>(part)] = Folder.Path("T" + std::to_string(part));
        WriteWholeFile(FNames[0], std::vector<uint8_t>(8192, 'a'));
        WriteWholeFile(FNames[1], std::vector<uint8_t>(4096, 'i'));
        for (int part = 0; part < 2; ++part) {
            auto &file = FFiles[static_cast<size_t>(part)];
            file = std::make_unique<TEngineFile>(StartedEngine());
            file->SetFileName(FNames[static_cast<size_t>(part)]);
            file->OpenFile();
        }
    }
    ~RollbackJournalTest() override
    {
        for (auto &file : FFiles)
            if (file)
                file->CloseFile();
    }
    // Each call makes a new object on the same journal file. It knows of a change only through
    // what is on disk, like an engine that starts after a crash.
    std::unique_ptr<TRollbackJournal> Journal()
    {
        auto journal = std::make_unique<TRollbackJournal>(StartedEngine());
        journal->SetFileName(Folder.Path("T.jnl"));
        return journal;
    }
    // Saves, then overwrites Size bytes at Position of a part with Fill.
    void Change(TRollbackJournal &Journal, int Part, int64_t Position, int64_t Size, char Fill)
    {
        TEngineFile &file = *FFiles[static_cast<size_t>(Part)];
        // Protect has to run while the file still holds the old bytes, and Settle before the write
        // below. With the write first, the journal would save the new bytes and a rollback would
        // restore nothing.
        Journal.Protect(Part, file, Position, Size);
        Journal.Settle(false);
        const std::vector<uint8_t> bytes(static_cast<size_t>(Size), static_cast<uint8_t>(Fill));
        file.Seek(0, Position);
        file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::string Contents(int Part) const
    {
        const std::vector<uint8_t> bytes = ReadWholeFile(FNames[static_cast<size_t>(Part)]);
        return {bytes.begin(), bytes.end()};
    }

    // Declared first and therefore destroyed last, so the folder outlives the engine files opened
    // in it.
    ScratchFolder Folder;
    std::array<std::string, TRollbackJournal::Parts> FNames;
    std::array<std::unique_ptr<TEngineFile>, 2> FFiles;
};

TEST_F(RollbackJournalTest, AChangeThatDiedIsPutBackAndNoEarlierChangeBehindIt)
{
    auto writer = Journal();
    // A change that ends whole: its entries stay in the file behind later
    // ones, the index's where a shorter change's end would read on.
    Change(*writer, 0, 0, 100, 'b');
    Change(*writer, 1, 0, 4096, 'j');
    writer->Finish(false);
    EXPECT_FALSE(Journal()->HoldsChange()) << "a finished change leaves nothing to put back";

    // The same start of a change that dies half way.
    Change(*writer, 0, 0, 100, 'c');
    // Abandoning the change and dropping the writer stands in for a process that died: the
    // unfinished change stays in the journal on disk.
    writer->Abandon();
    writer.reset();

    auto opener = Journal();
    ASSERT_TRUE(opener->HoldsChange());
    EXPECT_TRUE(opener->RollBack(FNames));
    // The first 100 bytes return to 'b', the state left by the finished change, and not to 'a'
    // from before it. The other 8092 bytes were never touched.
    EXPECT_EQ(Contents(0), std::string(100, 'b') + std::string(8092, 'a'));
    EXPECT_EQ(Contents(1), std::string(4096, 'j')) << "the finished change is kept";
    EXPECT_FALSE(opener->HoldsChange());
    EXPECT_FALSE(Journal()->RollBack(FNames)) << "played back once";
}

TEST_F(RollbackJournalTest, AFileGrownByAChangeThatDiedIsCutBack)
{
    auto writer = Journal();
    // Bytes 4000 to 11999 reach past the end at 8192, so the rollback must restore 4192 old bytes
    // and also the old length.
    Change(*writer, 0, 4000, 8000, 'c');
    // Starts exactly at the old end, so there are no old bytes to put back and only the growth to
    // 4396 has to be undone.
    Change(*writer, 1, 4096, 300, 'k');
    writer->Abandon();
    writer.reset();
    EXPECT_TRUE(Journal()->RollBack(FNames));
    EXPECT_EQ(Contents(0), std::string(8192, 'a'));
    EXPECT_EQ(Contents(1), std::string(4096, 'i'));
}

TEST_F(RollbackJournalTest, AJournalGrownLargeIsCutWhenCleared)
{
    auto writer = Journal();
    Change(*writer, 0, 0, 8192, 'b');
    writer->Finish(false);
    const auto small = std::filesystem::file_size(Folder.Path("T.jnl"));
    // The journal had to take in the 8192 old bytes, and finishing the change does not shrink it.
    EXPECT_GT(small, 8192u) << "a small journal keeps its size for the next change";

    const int64_t large = int64_t(2) << 20;
    // This only appends to the part, so there are no old bytes to save. It makes the part large
    // enough for the next change to overwrite more than 2 MiB, and that is what makes the journal
    // large.
    Change(*writer, 0, 8192, large, 'c');
    writer->Finish(false);
    Change(*writer, 0, 0, 8192 + large, 'd');
    writer->Finish(false);
    EXPECT_EQ(std::filesystem::file_size(Folder.Path("T.jnl")), 0u);
    writer->Close(true);
    EXPECT_FALSE(std::filesystem::exists(Folder.Path("T.jnl"))) << "an empty journal goes";
}

// A journal left by a build that wrote the first layout: entries without
// the change's mark, checked with CRC-32.
TEST_F(RollbackJournalTest, AJournalOfTheFirstLayoutIsStillPutBack)
{
    // Builds an entry by hand: part, kind, position in 8 bytes, length in 4, the bytes themselves
    // and a CRC-32 over everything before it. Numbers go low byte first, so position 8192 (0x2000)
    // becomes 00 20 and six zero bytes.
    const auto entry = [](uint8_t Part, uint8_t Kind, int64_t Position, const std::string &Bytes) {
        std::vector<uint8_t> made{Part, Kind};
        for (int i = 0; i < 8; ++i)
            made.push_back(static_cast<uint8_t>(static_cast<uint64_t>(Position) >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            made.push_back(static_cast<uint8_t>(Bytes.size() >> (8 * i)));
        made.insert(made.end(), Bytes.begin(), Bytes.end());
        const uint32_t crc =
            static_cast<uint32_t>(::crc32(0L, made.data(), static_cast<uInt>(made.size())));
        for (int i = 0; i < 4; ++i)
            made.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        return made;
    };
    std::vector<uint8_t> journal{'A', 'R', 'C', 'A', 'J', 'N', 'L', '1'};
    // Kind 1 carries an old file length in its position field, and kind 2 carries old bytes for
    // that position. Part 0 thus goes back to 8192 bytes with "xyz" at 10, and part 1 is cut to
    // 1000.
    for (const auto &piece : {entry(0, 1, 8192, ""), entry(0, 2, 10, "xyz"), entry(1, 1, 1000, "")})
        journal.insert(journal.end(), piece.begin(), piece.end());
    WriteWholeFile(Folder.Path("T.jnl"), journal);
    // Longer than the recorded 8192, so that the length entry has something to cut.
    WriteWholeFile(FNames[0], std::vector<uint8_t>(9000, 'a'));

    auto opener = Journal();
    EXPECT_TRUE(opener->RollBack(FNames));
    // 10 + 3 + 8179 bytes give the recorded length of 8192.
    EXPECT_EQ(Contents(0), std::string(10, 'a') + "xyz" + std::string(8192 - 13, 'a'));
    EXPECT_EQ(Contents(1), std::string(1000, 'i'));
    EXPECT_FALSE(opener->HoldsChange());
}

} // namespace
} // namespace storage::testing
