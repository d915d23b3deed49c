// The space statistics of an index's pages, and the marking of the records
// of a key range along the leaf chain.

#include "cursor_fixture.h"

namespace storage::testing
{
namespace
{

constexpr int32_t Records = 600;
constexpr int32_t PageSize = 1024;

class CursorIndexSpaceTest : public CursorTest
{
protected:
    void SetUp() override
    {
        // Small pages: 600 keys fill many leaves under branch pages.
        MakeTable("SPAZIO", {Field("ID", ftInteger), Field("NOME", ftString, 20)},
                  {{"PERID", {1}, true}, {"PERNOME", {2}, false, false, false, 1}}, {}, PageSize);
        FCursor = Open("SPAZIO");
        for (int32_t id = 1; id <= Records; ++id)
            Append(*FCursor, id, "NOME" + std::to_string(id % 7));
        FCursor->SetIndexName("PERID");
    }

    // The leftmost leaf of the current index, fetched.
    TPage *FirstLeaf()
    {
        TPage *page = nullptr;
        int32_t number = FCursor->GetRootPageNumber();
        for (;;) {
            EXPECT_TRUE(
                FCursor->DataTable()->GetPage(FCursor.get(), FCursor->IndexPos(), number, page));
            if (page->IsLeaf())
                return page;
            number = page->GetRecordNumber(1);
            FCursor->DataTable()->PutPage(page);
        }
    }

    std::vector<uint8_t> KeyOf(int32_t Id)
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", Id);
        std::vector<uint8_t> key(TKeyBuffer().size());
        FCursor->GetKeyValues(record.data(), key.data());
        return key;
    }

    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorIndexSpaceTest, FreeAndUsedSpaceAddUpToThePagesOfAnUncompressedIndex)
{
    const int64_t buffer = PageSize - 13;
    const auto used = FCursor->GetIndexSpaceStats(1);
    const auto free = FCursor->GetIndexFreeSpaceStats(1);
    EXPECT_EQ(used.KeyCount, Records);
    EXPECT_GT(used.ExternalCount, 1);
    EXPECT_GE(used.InternalCount, 1);
    EXPECT_EQ(free.ExternalCount, used.ExternalCount);
    EXPECT_EQ(free.InternalCount, used.InternalCount);
    EXPECT_EQ(free.KeyCount, 0);
    // A 4-byte integer key is 5 bytes: its value byte and the integer.
    EXPECT_EQ(used.ExternalSpace, Records * (5 + 4));
    EXPECT_EQ(used.ExternalSpace + free.ExternalSpace, used.ExternalCount * buffer);
    EXPECT_EQ(used.InternalSpace + free.InternalSpace, used.InternalCount * buffer);
    // The walk switches to the index asked for and back.
    EXPECT_EQ(FCursor->IndexName(), "PERID");
}

TEST_F(CursorIndexSpaceTest, ACompressedIndexCountsItsPackedLeaves)
{
    const auto used = FCursor->GetIndexSpaceStats(2);
    const auto plain = FCursor->GetIndexSpaceStats(1);
    EXPECT_EQ(used.KeyCount, Records);
    // Seven names over 600 keys pack far below their plain size.
    EXPECT_LT(used.ExternalSpace, Records * (FCursor->KeySize() + 4));
    EXPECT_GT(used.ExternalSpace, 0);
    EXPECT_EQ(plain.KeyCount, Records);
}

TEST_F(CursorIndexSpaceTest, AnEmptyIndexHasNoPagesToCount)
{
    MakeTable("VUOTA", {Field("ID", ftInteger)}, {{"PERID", {1}, true}});
    auto cursor = Open("VUOTA");
    const auto used = cursor->GetIndexSpaceStats(1);
    const auto free = cursor->GetIndexFreeSpaceStats(1);
    for (const auto &space : {used, free}) {
        EXPECT_EQ(space.InternalCount, 0);
        EXPECT_EQ(space.InternalSpace, 0);
        EXPECT_EQ(space.ExternalCount, 0);
        EXPECT_EQ(space.ExternalSpace, 0);
        EXPECT_EQ(space.KeyCount, 0);
    }
}

TEST_F(CursorIndexSpaceTest, MarkKeyRangeSetsTheRecordsUpToTheEndKeyAcrossLeaves)
{
    struct TCase {
        int StartCounter;
        int32_t EndId;
        int32_t FirstMarked;
        int32_t LastMarked; // 0: none
    };
    // Record numbers follow the IDs: the records were appended in order.
    const TCase cases[] = {
        {3, 250, 3, 250},              // across several leaves, stopping inside one
        {1, 1, 1, 1},                  // the first key alone
        {1, Records + 50, 1, Records}, // past the last key: to the end of the chain
        {5, 2, 0, 0},                  // an end below the start marks nothing
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.EndId);
        TDataBitmap bitmap;
        bitmap.SetBitCount(Records);
        TPage *page = FirstLeaf();
        bool retry = true;
        FCursor->MarkKeyRange(page, bitmap, retry, c.StartCounter, KeyOf(c.EndId).data());
        EXPECT_FALSE(retry);
        FCursor->DataTable()->PutPage(page);
        const int32_t expected = c.LastMarked == 0 ? 0 : c.LastMarked - c.FirstMarked + 1;
        EXPECT_EQ(bitmap.TotalBitsSet(), expected);
        if (expected > 0) {
            EXPECT_TRUE(bitmap.BitSet(c.FirstMarked));
            EXPECT_TRUE(bitmap.BitSet(c.LastMarked));
        }
    }
}

} // namespace
} // namespace storage::testing
