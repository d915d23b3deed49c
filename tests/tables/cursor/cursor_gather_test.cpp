// Walks in index order over a table far larger than the record cache: the
// records read ahead for the keys that follow come back in the index's
// order, forwards and backwards, inside a range, and each is read once.

#include "cursor_fixture.h"

#include <algorithm>
#include <random>

namespace storage::testing
{
namespace
{

constexpr int32_t Records = 3000;

class CursorGatherTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("GRANDE", {Field("ID", ftInteger), Field("NOME", ftString, 20)},
                  {{"PERNOME", {2}}});
        FCursor = Open("GRANDE");
        std::mt19937 random(7);
        for (int32_t id = 1; id <= Records; ++id) {
            std::string name(12, ' ');
            for (char &c : name)
                c = static_cast<char>('a' + random() % 26);
            Append(*FCursor, id, name);
            FNames.emplace_back(name, id);
        }
        std::sort(FNames.begin(), FNames.end());
        FCursor->SetIndexName("PERNOME");
        FCursor->FreeBuffers(false, false, false);
    }
    // The IDs from the current position on, with GetNextRecord or
    // GetPriorRecord.
    std::vector<int32_t> Steps(bool Forward)
    {
        std::vector<int32_t> ids;
        std::vector<uint8_t> record = Blank(*FCursor);
        while ((Forward ? FCursor->GetNextRecord(record.data())
                        : FCursor->GetPriorRecord(record.data())) == ARCA_NONE)
            ids.push_back(GetInt(*FCursor, record.data(), "ID"));
        return ids;
    }
    std::vector<int32_t> Expected(size_t From, size_t To) const
    {
        std::vector<int32_t> ids;
        for (size_t i = From; i < To; ++i)
            ids.push_back(FNames[i].second);
        return ids;
    }
    std::unique_ptr<TDataCursor> FCursor;
    std::vector<std::pair<std::string, int32_t>> FNames;
};

TEST_F(CursorGatherTest, WalksBothWaysReturnTheIndexOrderReadingEachRecordOnce)
{
    const int32_t MissesBefore = FCursor->DataTable()->DataFile()->CacheMisses();
    FCursor->SetToBegin();
    EXPECT_EQ(Steps(true), Expected(0, FNames.size()));
    EXPECT_LE(FCursor->DataTable()->DataFile()->CacheMisses() - MissesBefore, Records);
    FCursor->SetToEnd();
    std::vector<int32_t> backwards = Expected(0, FNames.size());
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(Steps(false), backwards);
}

TEST_F(CursorGatherTest, ARangeWalkStopsAtItsEnd)
{
    const size_t From = 1000;
    const size_t To = 1100;
    std::vector<uint8_t> low = Blank(*FCursor);
    std::vector<uint8_t> high = Blank(*FCursor);
    SetText(*FCursor, low, "NOME", FNames[From].first);
    SetText(*FCursor, high, "NOME", FNames[To - 1].first);
    FCursor->SetRange(false, low.data(), 1, high.data(), 1);
    FCursor->SetToBegin();
    EXPECT_EQ(Steps(true), Expected(From, To));
    // Stepping back from the end of the range walks it backwards whole.
    std::vector<int32_t> back = Expected(From, To);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(Steps(false), back);
}

} // namespace
} // namespace storage::testing
