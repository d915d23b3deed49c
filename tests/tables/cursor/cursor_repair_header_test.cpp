/*
 * Damages the counts in a table's data header, or cuts its data file short, and checks that a
 * repair brings the header back in line with the records the file holds. For each case the table
 * is built anew, its data file is changed in memory and written back, and then it is verified,
 * repaired and verified again. The order matters, because verification must report the damage and
 * leave the data and index files alone before the repair changes them. At the end the header is
 * read from the raw bytes and the rows are walked through both indexes.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <algorithm>
#include <functional>

namespace storage::testing
{
namespace
{

// The data header's values that say how many records the file holds.
constexpr size_t NextEndingRecordAt = 29;
// Holds the number of records, 4 in the sound table, while the value above holds one more than the
// last record's number, 5 there. The checks after the repair rely on that difference of one.
constexpr size_t RecordCountAt = 41;

// A table of four records whose data file is damaged by hand: the header's
// counts changed, or the file cut short, as a crash or a copy broken off
// leaves it.
class CursorRepairHeaderTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("NUMERI", {Field("ID", ftInteger), Field("NOME", ftString, 20)},
                  {{"PERNOME", {2}}}, {1});
        auto cursor = Open("NUMERI");
        const char *names[] = {"uno", "due", "tre", "quattro"};
        for (int32_t id = 1; id <= 4; ++id)
            Append(*cursor, id, names[id - 1]);
        FRecordLength = cursor->RecordSize();
        // Works back from the end of the file, so it gives the start of the records only when all
        // four are in it. This spares the test from knowing the size of the header and the field
        // definitions.
        FRecordsAt = ReadWholeFile(DataPath()).size() - 4u * static_cast<size_t>(FRecordLength);
    }
    std::string DataPath() const { return Path("NUMERI.dat"); }
    std::pair<bool, std::vector<std::string>> Run(bool VerifyOnly)
    {
        return RepairRun("NUMERI", VerifyOnly);
    }
    static int32_t HeaderValue(const std::vector<uint8_t> &File, size_t At)
    {
        return base::getI32(File.data() + At);
    }

    int32_t FRecordLength = 0;
    size_t FRecordsAt = 0;
};

TEST_F(CursorRepairHeaderTest, DamagedRecordCountsAreReportedAndRepairedToTheRecordsHeld)
{
    struct TCase {
        const char *What;
        std::function<void(std::vector<uint8_t> &)> Damage;
        std::vector<std::string> Found;
        std::vector<std::string> Fixed;
        std::vector<int32_t> Rows;
    };
    // Returns the change instead of making it. The offset and the value are captured by copy,
    // since the parameters are gone by the time a case runs it.
    const auto put = [](size_t At, int32_t Value) {
        return [At, Value](std::vector<uint8_t> &File) { base::putI32(File.data() + At, Value); };
    };
    const size_t half = static_cast<size_t>(FRecordLength) / 2;
    // Where the fourth record begins. Half a record more leaves three whole records and a
    // remainder that belongs to none, which the repair must cut off.
    const size_t fourth = FRecordsAt + 3u * static_cast<size_t>(FRecordLength);
    // The header is judged against the file. An end of data of 3 admits two records, so
    // verification also finds the count of 4 and the indexes wrong; the repair sets it back to 5,
    // and both fit again. After a cut the fourth record is truly gone, so there the indexes are
    // rebuilt and the count is lowered as well.
    const std::vector<TCase> cases{
        {"a record count above the records held",
         put(RecordCountAt, 10),
         {"Invalid total record count of 10"},
         {"Invalid total record count of 10, error fixed"},
         {1, 2, 3, 4}},
        {"an end of data past the file's end",
         put(NextEndingRecordAt, 11),
         {"Physical record count not correct"},
         {"Physical record count not correct, error fixed"},
         {1, 2, 3, 4}},
        {"an end of data below the records held",
         put(NextEndingRecordAt, 3),
         // Verification reads only the records the header admits: the
         // two it leaves out show in the indexes and the count as well.
         {"Physical record count not correct", "Indexes do not match record data and are invalid",
          "Invalid total record count of 4"},
         {"Physical record count not correct, error fixed"},
         {1, 2, 3, 4}},
        {"both past the records held",
         [put](std::vector<uint8_t> &File) {
             // Each call makes a change and applies it at once to the same bytes, so both wrong
             // values reach the file in one write.
             put(RecordCountAt, 10)(File);
             put(NextEndingRecordAt, 11)(File);
         },
         {"Physical record count not correct", "Invalid total record count of 10"},
         {"Physical record count not correct, error fixed",
          "Invalid total record count of 10, error fixed"},
         {1, 2, 3, 4}},
        {"a file cut short in the middle of its last record",
         [fourth, half](std::vector<uint8_t> &File) { File.resize(fourth + half); },
         {"Physical records not aligned on even record size boundaries",
          "Physical record count not correct", "Indexes do not match record data and are invalid",
          "Invalid total record count of 4"},
         {"Physical records not aligned on even record size boundaries, error fixed",
          "Physical record count not correct, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed", "Invalid total record count of 4, error fixed"},
         {1, 2, 3}},
        {"a file cut right after its field definitions",
         [this](std::vector<uint8_t> &File) { File.resize(FRecordsAt); },
         {"Physical record count not correct", "Indexes do not match record data and are invalid",
          "Invalid total record count of 4"},
         {"Physical record count not correct, error fixed",
          "Indexes do not match record data and are invalid, starting to fix indexes",
          "Invalid indexes fixed", "Invalid total record count of 4, error fixed"},
         {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        std::vector<uint8_t> damaged = ReadWholeFile(DataPath());
        c.Damage(damaged);
        WriteWholeFile(DataPath(), damaged);
        // No case damages the index file. It is kept to show that verification leaves it alone
        // even when it reports the indexes as invalid.
        const std::vector<uint8_t> indexFile = ReadWholeFile(Path("NUMERI.idx"));

        const auto [verified, found] = Run(true);
        EXPECT_FALSE(verified);
        EXPECT_EQ(found, c.Found);
        EXPECT_EQ(ReadWholeFile(DataPath()), damaged) << "verification writes nothing";
        EXPECT_EQ(ReadWholeFile(Path("NUMERI.idx")), indexFile);

        const auto [repaired, fixed] = Run(false);
        EXPECT_FALSE(repaired);
        EXPECT_EQ(fixed, c.Fixed);
        const std::vector<uint8_t> mended = ReadWholeFile(DataPath());
        const auto held = static_cast<int32_t>(c.Rows.size());
        // The file must end exactly with its last whole record. Cut in the middle of the fourth it
        // shrinks to three records; cut after the definitions it holds none, with an end of data
        // of 1 and a count of 0.
        EXPECT_EQ(mended.size(), FRecordsAt + static_cast<size_t>(held * FRecordLength));
        EXPECT_EQ(HeaderValue(mended, NextEndingRecordAt), held + 1);
        EXPECT_EQ(HeaderValue(mended, RecordCountAt), held);

        const auto [clean, after] = Run(true);
        EXPECT_TRUE(clean);
        for (const std::string &line : after)
            ADD_FAILURE() << line;
        for (const char *index : {"", "PERNOME"}) {
            auto cursor = Open("NUMERI");
            cursor->SetIndexName(index);
            EXPECT_EQ(cursor->RecordCount(), held);
            // The count from the header and the number of record slots in use must agree, as this
            // table has no deleted records.
            EXPECT_EQ(cursor->DataTable()->PhysicalRecordsUsed(), held);
            std::vector<int32_t> rows = Walk(*cursor);
            // By name the sound rows come as 2, 4, 3, 1 (due, quattro, tre, uno). Sorting lets one
            // list of IDs serve for both indexes.
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, c.Rows) << index;
        }
    }
}

} // namespace
} // namespace storage::testing
