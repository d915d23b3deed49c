// Damaged index files never hang a cursor: a descent or a leaf chain that
// circles is refused as corrupt index pages, by a step and by an optimize
// that walks the leaves, which leaves the table as it was.

#include "cursor_fixture.h"

#include "base/little_endian.h"

#include <fstream>
#include <numeric>

namespace storage::testing
{
namespace
{

class CursorDamageTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ROTTA", {Field("ID", ftInteger)}, {{"PERID", {1}, true}}, {}, 1024);
        auto cursor = Open("ROTTA");
        for (int32_t id = 1; id <= 400; ++id)
            Append(*cursor, id);
        cursor->SetIndexName("PERID");
        FRoot = cursor->GetRootPageNumber();
        std::string dump = cursor->DumpIndex(1);
        ASSERT_EQ(dump.find("Root Page # " + std::to_string(FRoot)), 4u);
    }
    // Writes a 32-bit value into the data area of an index page.
    void Patch(int32_t Page, int32_t Offset, int32_t Value)
    {
        std::fstream file(Path("ROTTA.idx"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(IndexFileHeaderSize + static_cast<int64_t>(Page - 1) * 1024 + Offset);
        uint8_t bytes[4];
        base::putI32(bytes, Value);
        file.write(reinterpret_cast<const char *>(bytes), 4);
    }
    // The first leaf of the PERID index.
    int32_t FirstLeaf()
    {
        auto probe = Open("ROTTA");
        probe->SetIndexName("PERID");
        const std::string dump = probe->DumpIndex(1);
        const size_t at = dump.find("External Page # ");
        return at == std::string::npos ? 0 : std::stoi(dump.substr(at + 16));
    }
    int32_t FRoot = 0;
};

TEST_F(CursorDamageTest, ADescentThatCirclesIsRefused)
{
    // The root's first entry names the root itself as its child.
    Patch(FRoot, TPageHeader::Size + 5, FRoot);
    auto cursor = Open("ROTTA");
    EXPECT_EQ(ErrorCodeOf([&] { cursor->SetIndexName("PERID"); }), ARCA_INDEXCORRUPT);
}

TEST_F(CursorDamageTest, ALeafChainThatCirclesIsRefused)
{
    // The first leaf's right neighbour becomes the first leaf itself.
    const int32_t leaf = FirstLeaf();
    ASSERT_NE(leaf, 0);
    Patch(leaf, 5, leaf);
    auto cursor = Open("ROTTA");
    std::vector<uint8_t> record(static_cast<size_t>(cursor->RecordSize()));
    uint16_t code = 0;
    int steps = 0;
    EXPECT_EQ(ErrorCodeOf([&] {
                  cursor->SetIndexName("PERID");
                  while ((code = cursor->GetNextRecord(record.data())) == ARCA_NONE && steps < 1000)
                      ++steps;
              }),
              ARCA_INDEXCORRUPT);
    EXPECT_LT(steps, 400);
}

TEST_F(CursorDamageTest, AnOptimizeAlongALeafChainThatCirclesIsRefusedAndTheTableKept)
{
    const int32_t leaf = FirstLeaf();
    ASSERT_NE(leaf, 0);
    Patch(leaf, 5, leaf);
    const std::vector<uint8_t> index = ReadWholeFile(Path("ROTTA.idx"));
    {
        TDataCursor closed(FDirectory);
        closed.SetTableName("ROTTA");
        closed.SetExclusive(true);
        EXPECT_EQ(ErrorCodeOf([&] { closed.OptimizeTable("PERID", true, false); }),
                  ARCA_INDEXCORRUPT);
    }
    EXPECT_EQ(ReadWholeFile(Path("ROTTA.idx")), index);
    auto cursor = Open("ROTTA");
    std::vector<int32_t> expected(400);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(Walk(*cursor), expected);
}

TEST_F(CursorDamageTest, AnotherCursorsRecordIsFoundInThisOrderOrRefused)
{
    auto source = Open("ROTTA");
    source->SetIndexName("PERID");
    ASSERT_TRUE(source->SetToRecordNumber(123));
    auto cursor = Open("ROTTA");
    cursor->SetIndexName("PERID");
    cursor->SetToDataCursor(*source);
    EXPECT_EQ(GetInt(*cursor, cursor->CurrentRecordBuffer(), "ID"), 123);
    std::vector<uint8_t> record(static_cast<size_t>(source->RecordSize()));
    ASSERT_EQ(source->GetCurrentRecord(record.data(), false), ARCA_NONE);
    source->DeleteRecord(record.data());
    std::vector<uint8_t> gone = Blank(*cursor);
    SetInt(*cursor, gone, "ID", 123);
    EXPECT_FALSE(source->Find(false, gone.data(), 0, true, 0, nullptr));
    ASSERT_EQ(GetInt(*source, source->CurrentRecordBuffer(), "ID"), 124);
    EXPECT_EQ(ErrorCodeOf([&] {
                  // The source stands on 124 now; this cursor's range ends
                  // before it.
                  std::vector<uint8_t> end = Blank(*cursor);
                  SetInt(*cursor, end, "ID", 100);
                  cursor->SetRange(false, nullptr, 0, end.data(), 0);
                  cursor->SetToDataCursor(*source);
              }),
              ARCA_RECNOTFOUND);
}

} // namespace
} // namespace storage::testing
