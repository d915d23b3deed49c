/*
 * Checks that a filtered cursor moves the same way whether it keeps a list of passing keys or
 * steps through the index. The engine-wide FilterIndexThreshhold decides which happens when a
 * filter is activated or a cursor refreshed, so tests set it just before those calls. One test
 * pins down the threshold itself; the other compares both kinds of cursor, applies random writes
 * through the listed one, and compares again.
 */
#include "cursor_fixture.h"

#include <random>

namespace storage::testing
{
namespace
{

// Two cursors on one table with the same filter: one keeps the sorted key
// list of the records that pass, the other steps over the index's keys.
// Every move must end on the same record.
class CursorFilterKeysTest : public CursorTest
{
protected:
    // The threshold belongs to the engine, not to a cursor, so it is saved here and put back by
    // the destructor to keep it from reaching other tests.
    CursorFilterKeysTest() : FSavedThreshold(GetDataEngine().FilterIndexThreshhold)
    {
        MakeTable("KEYS",
                  {Field("ID", ftInteger), Field("NAME", ftString, 12), Field("CODE", ftInteger)},
                  {{"BYNAME", {2}, false, true}, {"BYCODE", {3}}});
    }
    ~CursorFilterKeysTest() override { GetDataEngine().FilterIndexThreshhold = FSavedThreshold; }

    void Fill(TDataCursor &Cursor, int Count)
    {
        for (int i = 1; i <= Count; ++i)
            AppendRow(Cursor, i);
    }

    void AppendRow(TDataCursor &Cursor, int32_t Id)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Id);
        // With 50 names for hundreds of records, many keys are equal, so the comparisons also
        // cover the order of records within one name.
        SetText(Cursor, record, "NAME", "n" + std::to_string(FRandom() % 50));
        SetInt(Cursor, record, "CODE", static_cast<int32_t>(FRandom() % 100));
        Cursor.AppendRecord(record.data());
    }

    // Opens a cursor in NAME order, its list kept or never kept.
    std::unique_ptr<TDataCursor> Filtered(bool KeepList, const std::string &Text)
    {
        // 100 percent admits any filter that passes something, 0 admits none. The value stays set
        // after the return, so the last call decides what later code finds.
        GetDataEngine().FilterIndexThreshhold = KeepList ? 100 : 0;
        auto Cursor = Open("KEYS");
        Cursor->SetIndexName("BYNAME");
        int32_t Handle = 0;
        Cursor->AddFilter(nullptr, Text, Handle, false, false, true, false, nullptr, true, nullptr);
        Cursor->ActivateFilter(Handle);
        return Cursor;
    }

    static std::vector<int32_t> WalkBack(TDataCursor &Cursor)
    {
        std::vector<int32_t> ids;
        std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()));
        // The position is behind the last record, so the first GetPriorRecord gives that record.
        Cursor.SetToEnd();
        while (Cursor.GetPriorRecord(record.data()) == ARCA_NONE)
            ids.push_back(GetInt(Cursor, record.data(), "ID"));
        return ids;
    }

    static int32_t CurrentId(TDataCursor &Cursor)
    {
        return GetInt(Cursor, Cursor.CurrentRecordBuffer(), "ID");
    }

    void ExpectSameMoves(TDataCursor &Listed, TDataCursor &Stepped, const std::string &Context)
    {
        // Makes sure the two cursors really work in different ways; if both stepped, the
        // comparisons below would prove nothing.
        ASSERT_GT(Listed.FilterKeyCount(), 0) << Context;
        EXPECT_EQ(Stepped.FilterKeyCount(), 0) << Context;
        EXPECT_EQ(Listed.FilterKeyCount(), Listed.RecordCount()) << Context;
        EXPECT_EQ(Listed.RecordCount(), Stepped.RecordCount()) << Context;
        EXPECT_EQ(Walk(Listed), Walk(Stepped)) << Context;
        EXPECT_EQ(WalkBack(Listed), WalkBack(Stepped)) << Context;
        for (TDataCursor *Cursor : {&Listed, &Stepped}) {
            Cursor->SetToBegin();
            Cursor->SkipRecords(3);
            Cursor->SkipRecords(-1);
        }
        EXPECT_EQ(Listed.PhysicalRecordNumber(), Stepped.PhysicalRecordNumber()) << Context;
        EXPECT_EQ(Listed.RecordNumber(), Stepped.RecordNumber()) << Context;
        // Sequence numbers count the index's keys, also those filtered out.
        for (int32_t Number : {1, 40, 77, 150, 400}) {
            const bool Listing = Listed.SetToRecordNumber(Number);
            EXPECT_EQ(Listing, Stepped.SetToRecordNumber(Number)) << Context << " at " << Number;
            EXPECT_EQ(CurrentId(Listed), CurrentId(Stepped)) << Context << " at " << Number;
            EXPECT_EQ(Listed.IsEOF(), Stepped.IsEOF()) << Context << " at " << Number;
        }
        // A name between the keys, and one past every key.
        for (const char *Name : {"n25", "n250", "n9x", "a"}) {
            std::vector<uint8_t> wanted = Blank(Listed);
            SetText(Listed, wanted, "NAME", Name);
            std::vector<uint8_t> found(static_cast<size_t>(Listed.RecordSize()));
            // The flag asks for the nearest record when the key is missing, so both the answer and
            // the record the cursor lands on must agree.
            const bool Listing = Listed.Find(false, wanted.data(), 1, true, 0, found.data());
            EXPECT_EQ(Listing, Stepped.Find(false, wanted.data(), 1, true, 0, found.data()))
                << Context << " " << Name;
            EXPECT_EQ(CurrentId(Listed), CurrentId(Stepped)) << Context << " " << Name;
        }
    }

    uint8_t FSavedThreshold;
    // A fixed seed makes every run draw the same names, codes and writes.
    std::mt19937 FRandom{20};
};

TEST_F(CursorFilterKeysTest, OnlyAFilterAtOrBelowTheThresholdKeepsAList)
{
    auto Writer = Open("KEYS");
    Fill(*Writer, 1000);
    struct TCase {
        uint8_t Threshold;
        const char *Text;
        bool Listed;
    };
    // 0.5 % and 2 % of the records; physical order never keeps one.
    const TCase Cases[] = {{1, "ID <= 5", true},  {1, "ID <= 20", false}, {2, "ID <= 20", true},
                           {1, "ID <= 10", true}, {1, "ID <= 11", false}, {1, "ID > 5000", false}};
    for (const TCase &Case : Cases) {
        GetDataEngine().FilterIndexThreshhold = Case.Threshold;
        auto Cursor = Open("KEYS");
        Cursor->SetIndexName("BYCODE");
        int32_t Handle = 0;
        Cursor->AddFilter(nullptr, Case.Text, Handle, false, false, true, false, nullptr, true,
                          nullptr);
        Cursor->ActivateFilter(Handle);
        EXPECT_EQ(Cursor->FilterKeyCount() > 0, Case.Listed) << Case.Text;
        if (Case.Listed) {
            EXPECT_EQ(Cursor->FilterKeyCount(), Cursor->RecordCount()) << Case.Text;
        }
        // Leaving the index gives up the list, and coming back to it builds the list again without
        // activating the filter anew.
        Cursor->SetIndexPos(PhysicalOrderPos);
        EXPECT_EQ(Cursor->FilterKeyCount(), 0) << Case.Text;
        Cursor->SetIndexName("BYCODE");
        EXPECT_EQ(Cursor->FilterKeyCount() > 0, Case.Listed) << Case.Text;
        Cursor->DropFilter(0);
        EXPECT_EQ(Cursor->FilterKeyCount(), 0) << Case.Text;
    }
}

TEST_F(CursorFilterKeysTest, TheListMovesLikeTheIndexBeforeAndAfterWrites)
{
    {
        auto Writer = Open("KEYS");
        Fill(*Writer, 400);
    }
    const std::string Text = "CODE < 10";
    auto Listed = Filtered(true, Text);
    auto Observer = Filtered(true, Text);
    auto Stepped = Filtered(false, Text);
    ExpectSameMoves(*Listed, *Stepped, Text);
    // An ASSERT inside the helper ends only the helper, so the test has to stop itself.
    if (HasFailure())
        return;
    // Writes through one listed cursor: its list follows each record.
    std::vector<uint8_t> record(static_cast<size_t>(Listed->RecordSize()));
    int32_t NextId = 401;
    for (int i = 0; i < 30; ++i) {
        const int Kind = static_cast<int>(FRandom() % 3);
        // An empty list also leads to an append, since the modulo below must not divide by zero.
        if (Kind == 0 || Listed->RecordCount() == 0) {
            AppendRow(*Listed, NextId++);
            continue;
        }
        Listed->SetToBegin();
        // Reads one record more than the number drawn: with 40 records the draw is 0 to 39, giving
        // 1 to 40 reads, so the walk never runs past the end.
        for (int32_t Step = FRandom() % Listed->RecordCount(); Step >= 0; --Step)
            ASSERT_EQ(Listed->GetNextRecord(record.data()), ARCA_NONE);
        ASSERT_EQ(Listed->GetCurrentRecord(record.data(), true), ARCA_NONE);
        if (Kind == 1) {
            SetText(*Listed, record, "NAME", "n" + std::to_string(FRandom() % 50));
            // The record passed "CODE < 10" until now; a new code from 0 to 19 keeps about half of
            // them in the list, under a new name, and drops the rest.
            SetInt(*Listed, record, "CODE", static_cast<int32_t>(FRandom() % 20));
            Listed->ModifyRecord(record.data());
        } else {
            Listed->DeleteRecord(record.data());
        }
    }
    // The cursors that only read notice the writes at their next access;
    // the threshold then decides anew whether they keep a list.
    GetDataEngine().FilterIndexThreshhold = 0;
    // Refreshed while the threshold is 0, or it would build a list and fail the check that it has
    // none. Listed is not refreshed, as its list has to be right from its own writes.
    Stepped->Refresh();
    GetDataEngine().FilterIndexThreshhold = 100;
    Observer->Refresh();
    ExpectSameMoves(*Listed, *Stepped, Text + " after writes");
    // A cursor that only reads builds its list again when it notices the
    // writes.
    ExpectSameMoves(*Observer, *Stepped, Text + " after writes, seen by another cursor");
}

} // namespace
} // namespace storage::testing
