/*
 * Checks how a cursor orders, finds, ranges and bookmarks records through its indexes. Most tests
 * run on five fixed rows: a test picks an index, builds a record buffer holding the wanted key
 * values, calls the search and then compares the ID under the cursor with the expected one. A
 * second cursor on the same table plays the other user where a record has to vanish. The collation
 * test stands apart, with a table of its own and accented and mixed-case names.
 */
#include "cursor_fixture.h"

namespace storage::testing
{
namespace
{

// Gives each test a fresh NOMI table and an open cursor on it. The rows go in by ascending name,
// so on PERNOME and UNICO the sequence number, the order of entry and the ID are the same number;
// COPPIA, by code and then name, runs 1, 3, 5, 2, 4.
class CursorSearchTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("NOMI",
                  {Field("ID", ftInteger), Field("NOME", ftString, 10), Field("CODICE", ftInteger)},
                  {{"PERNOME", {2}},
                   {"UNICO", {2}, true},
                   {"COPPIA", {3, 2}},
                   {"MISTO", {3, 2}, false, false, false, 0, {false, true}}});
        FCursor = Open("NOMI");
        const struct {
            int32_t Id;
            const char *Name;
            int32_t Code;
        } rows[] = {{1, "ABC", 1}, {2, "ABD", 2}, {3, "B", 1}, {4, "BA", 2}, {5, "C", 1}};
        for (const auto &row : rows) {
            std::vector<uint8_t> record = Blank(*FCursor);
            SetInt(*FCursor, record, "ID", row.Id);
            SetText(*FCursor, record, "NOME", row.Name);
            SetInt(*FCursor, record, "CODICE", row.Code);
            FCursor->AppendRecord(record.data());
        }
    }
    std::vector<uint8_t> Named(const std::string &Name) { return Named(*FCursor, Name); }
    static std::vector<uint8_t> Named(TDataCursor &Cursor, const std::string &Name)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetText(Cursor, record, "NOME", Name);
        return record;
    }
    // Reads the cursor's own buffer, not the one handed to a search, so it tells where the cursor
    // itself stands.
    int32_t Current() { return GetInt(*FCursor, FCursor->CurrentRecordBuffer(), "ID"); }
    std::unique_ptr<TDataCursor> FCursor;
};

// One field of a compound key sorting descending: every walk and search
// follows it, not the bytes of the whole key.
TEST_F(CursorSearchTest, AKeyFieldSortingDescendingOrdersWalksAndFinds)
{
    // Codes ascend and names descend within a code: C, B, ABC for code 1 give 5, 3, 1, then BA,
    // ABD for code 2 give 4, 2.
    FCursor->SetIndexName("MISTO");
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{5, 3, 1, 4, 2}));
    const struct {
        int32_t Code;
        std::string Name;
        bool Soft;
        bool Found;
        int32_t Reached;
    } cases[] = {
        {1, "B", false, true, 3},
        {2, "ABD", false, true, 2},
        {1, "BB", true, false, 3}, // between C and B, going down
        {1, "A", true, false, 4},  // below every name of code 1: code 2 follows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> wanted = Named(c.Name);
        SetInt(*FCursor, wanted, "CODICE", c.Code);
        std::vector<uint8_t> found(static_cast<size_t>(FCursor->RecordSize()));
        EXPECT_EQ(FCursor->Find(false, wanted.data(), 0, c.Soft, 0, found.data()), c.Found);
        EXPECT_EQ(GetInt(*FCursor, found.data(), "ID"), c.Reached);
    }
}

TEST_F(CursorSearchTest, FindByWholeKeysPrefixesAndNearestKeys)
{
    FCursor->SetIndexName("UNICO");
    // PartialLength 2 compares just the first two characters, so AB matches ABC; 0 asks for the
    // whole name. A soft search that misses still moves: BB lies between BA and C and ends on 5,
    // yet answers false.
    const struct {
        std::string Name;
        uint16_t PartialLength;
        bool Soft;
        bool Found;
        int32_t Reached;
    } cases[] = {
        {"ABD", 0, false, true, 2}, // a whole unique key
        {"AB", 2, false, true, 1},  // the first key starting AB
        {"AZ", 2, true, false, 3},  // nearest: the first key above AZ
        {"BA", 0, false, true, 4},  {"BB", 0, true, false, 5},
        {"ZZ", 0, true, false, 5}, // past the end: the last record
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> found(static_cast<size_t>(FCursor->RecordSize()));
        std::vector<uint8_t> wanted = Named(c.Name);
        EXPECT_EQ(FCursor->Find(false, wanted.data(), 0, c.Soft, c.PartialLength, found.data()),
                  c.Found);
        EXPECT_EQ(Current(), c.Reached);
        EXPECT_EQ(GetInt(*FCursor, found.data(), "ID"), c.Reached);
    }
    // A key that is not there leaves a non-soft search where it stood.
    ASSERT_TRUE(FCursor->SetToRecordNumber(2));
    std::vector<uint8_t> missing = Named("ABZ");
    // ABZ would belong between ABD and B; without the soft flag the cursor must stay on 2 instead
    // of moving on to 3.
    EXPECT_FALSE(FCursor->Find(false, missing.data(), 0, false, 0, nullptr));
    EXPECT_EQ(Current(), 2);
    EXPECT_FALSE(FCursor->Find(false, nullptr, 0, false, 0, nullptr));
}

TEST_F(CursorSearchTest, FindOnANonUniqueIndexStandsOnTheFirstOfEqualKeys)
{
    FCursor->SetIndexName("COPPIA");
    std::vector<uint8_t> wanted = Blank(*FCursor);
    SetInt(*FCursor, wanted, "CODICE", 2);
    // The third argument counts the key fields compared: with 1 the blank name is ignored and the
    // first key of code 2, ABD, is reached; with 0 both fields count, which leads to BA.
    EXPECT_TRUE(FCursor->Find(false, wanted.data(), 1, false, 0, nullptr));
    EXPECT_EQ(Current(), 2);
    SetText(*FCursor, wanted, "NOME", "BA");
    EXPECT_TRUE(FCursor->Find(false, wanted.data(), 0, false, 0, nullptr));
    EXPECT_EQ(Current(), 4);
}

TEST_F(CursorSearchTest, LocateUsesAnIndexOrVisitsTheRecordsAndKeepsThePositionOnAMiss)
{
    ASSERT_TRUE(FCursor->SetToRecordNumber(2));
    std::vector<uint8_t> found(static_cast<size_t>(FCursor->RecordSize()));
    const uint16_t byName[] = {2};
    std::vector<uint8_t> wanted = Named("ba");
    EXPECT_FALSE(FCursor->Locate(1, byName, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(Current(), 2);
    // Case is ignored on this second try, so "ba" finds BA. The active index stays at 0, whichever
    // way Locate took.
    EXPECT_TRUE(FCursor->Locate(1, byName, wanted.data(), true, 0, found.data()));
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(FCursor->IndexPos(), 0);
    const uint16_t byCode[] = {3};
    wanted = Blank(*FCursor);
    SetInt(*FCursor, wanted, "CODICE", 2);
    EXPECT_TRUE(FCursor->Locate(1, byCode, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(Current(), 2);
    SetInt(*FCursor, wanted, "CODICE", 9);
    EXPECT_FALSE(FCursor->Locate(1, byCode, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(Current(), 2);
    int available = -1;
    // Both PERNOME and UNICO start with NOME and the first of them is answered; for CODICE it is
    // COPPIA at 3, ahead of MISTO. No index starts with the ID, so the last call answers false.
    EXPECT_TRUE(FCursor->IndexAvailableForFields(1, byName, false, false, available));
    EXPECT_EQ(available, 1);
    EXPECT_TRUE(FCursor->IndexAvailableForFields(1, byCode, false, false, available));
    EXPECT_EQ(available, 3);
    const uint16_t byId[] = {1};
    EXPECT_FALSE(FCursor->IndexAvailableForFields(1, byId, false, false, available));
}

TEST_F(CursorSearchTest, RangesCountTheirKeysAndAnInvertedRangeHoldsNothing)
{
    FCursor->SetIndexName("COPPIA");
    std::vector<uint8_t> one = Blank(*FCursor);
    SetInt(*FCursor, one, "CODICE", 1);
    FCursor->SetRange(false, one.data(), 1, one.data(), 1);
    EXPECT_EQ(FCursor->RecordCount(), 3);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 3, 5}));
    std::vector<uint8_t> two = Blank(*FCursor);
    SetInt(*FCursor, two, "CODICE", 2);
    // The start, code 2, sorts after the end, code 1, so the range is empty and the cursor is at
    // both ends at once.
    FCursor->SetRange(false, two.data(), 1, one.data(), 1);
    EXPECT_EQ(FCursor->RecordCount(), 0);
    EXPECT_TRUE(FCursor->IsBOF());
    EXPECT_TRUE(FCursor->IsEOF());
    FCursor->ResetRange();
    EXPECT_EQ(FCursor->RecordCount(), 5);
    FCursor->SetIndexName("PERNOME");
    std::vector<uint8_t> from = Named("ABD");
    std::vector<uint8_t> to = Named("BA");
    FCursor->SetRange(false, from.data(), 1, to.data(), 1);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{2, 3, 4}));
    // Searches outside the range stop at its ends.
    std::vector<uint8_t> before = Named("A");
    // Without the range this soft search would reach ABC, record 1; the range starts at ABD, so it
    // stops at 2.
    FCursor->Find(false, before.data(), 0, true, 0, nullptr);
    EXPECT_EQ(Current(), 2);
}

TEST_F(CursorSearchTest, BookmarksFollowTheirRecordOrTheNextOne)
{
    FCursor->SetIndexName("PERNOME");
    std::vector<uint8_t> first(KeyBufferSize);
    std::vector<uint8_t> second(KeyBufferSize);
    ASSERT_TRUE(FCursor->SetToRecordNumber(2));
    FCursor->GetBookmark(first.data());
    ASSERT_TRUE(FCursor->SetToRecordNumber(3));
    FCursor->GetBookmark(second.data());
    EXPECT_EQ(FCursor->CompareBookmarks(first.data(), second.data()), -1);
    EXPECT_EQ(FCursor->CompareBookmarks(second.data(), first.data()), 1);

    auto other = Open("NOMI");
    other->SetIndexName("PERNOME");
    ASSERT_TRUE(other->SetToRecordNumber(2));
    std::vector<uint8_t> record(static_cast<size_t>(other->RecordSize()));
    ASSERT_EQ(other->GetCurrentRecord(record.data(), false), ARCA_NONE);
    other->DeleteRecord(record.data());
    // The other cursor deleted record 2, so the exact bookmark answers false and leaves the cursor
    // on the next key, B; with true as the second argument the same bookmark is accepted.
    EXPECT_FALSE(FCursor->SetToBookmark(first.data(), false));
    EXPECT_EQ(Current(), 3);
    EXPECT_TRUE(FCursor->SetToBookmark(first.data(), true));

    FCursor->SetIndexPos(PhysicalOrderPos);
    EXPECT_EQ(FCursor->BookmarkSize(), 4);
    FCursor->ClearBookmark(first.data());
    // Physical order keeps no sequence numbers: the moves answer false.
    FCursor->SetToRecordNumber(1);
    EXPECT_EQ(Current(), 1);
    FCursor->GetBookmark(first.data());
    // Record 2 is gone, so physical order holds 1, 3, 4, 5 and its third record has ID 4.
    FCursor->SetToRecordNumber(3);
    EXPECT_EQ(Current(), 4);
    FCursor->GetBookmark(second.data());
    EXPECT_EQ(FCursor->CompareBookmarks(first.data(), second.data()), -1);
    EXPECT_TRUE(FCursor->SetToBookmark(second.data(), false));
    EXPECT_EQ(Current(), 4);
}

class CursorLocaleTest : public CursorTest
{
};

TEST_F(CursorLocaleTest, KeysOfATableWithALocaleFollowItsCollation)
{
    MakeTable("ITALIANA", {Field("ID", ftInteger), Field("NOME", ftString, 10)},
              {{"PERNOME", {2}}, {"MAIUSCOLE", {2}, false, false, true}}, {}, 4096, 0x0410);
    auto cursor = Open("ITALIANA");
    // The second literal is split after \xE0 because b, a and c are hex digits and would otherwise
    // be read as part of the escape.
    const std::vector<std::string> names = {"Zucca",
                                            "\xE0"
                                            "baco",
                                            "zeta", "Abete", "abete"};
    for (size_t i = 0; i < names.size(); ++i)
        Append(*cursor, static_cast<int32_t>(i + 1), names[i]);
    // In byte order the accented word would come last and "Zucca" first.
    cursor->SetIndexName("PERNOME");
    const std::vector<int32_t> order = Walk(*cursor);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.front(), 2);
    EXPECT_EQ(order.back(), 1);
    EXPECT_EQ(order[3], 3);
    // Ignoring case, "Abete" and "abete" are one key and keep their order
    // of entry.
    cursor->SetIndexName("MAIUSCOLE");
    const std::vector<int32_t> folded = Walk(*cursor);
    EXPECT_EQ(std::vector<int32_t>(folded.begin() + 1, folded.begin() + 3),
              (std::vector<int32_t>{4, 5}));
    std::vector<uint8_t> wanted = Blank(*cursor);
    SetText(*cursor, wanted, "NOME", "ABETE");
    // All three spellings fold to one key, so the find stands on the first one entered, 4.
    EXPECT_TRUE(cursor->Find(false, wanted.data(), 1, false, 0, nullptr));
    EXPECT_EQ(GetInt(*cursor, cursor->CurrentRecordBuffer(), "ID"), 4);
}

} // namespace
} // namespace storage::testing
