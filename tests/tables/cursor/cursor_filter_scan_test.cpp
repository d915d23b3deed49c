#include "cursor_fixture.h"

#include <chrono>

namespace storage::testing
{
namespace
{

// A filter that no index serves reads the records in runs past the record
// cache. Records the cache holds newer than the file, encrypted records, and
// records scattered too thinly for a run must all be seen as they are.
class CursorFilterScanTest : public CursorTest
{
protected:
    void Fill(TDataCursor &Cursor, int Count)
    {
        for (int i = 1; i <= Count; ++i)
            Append(Cursor, i, i % 3 == 0 ? "axe" : "bed");
    }

    static int32_t Count(TDataCursor &Cursor, const std::string &Text)
    {
        int32_t Handle = 0;
        Cursor.AddFilter(nullptr, Text, Handle, false, false, true, false, nullptr, true, nullptr);
        Cursor.ActivateFilter(Handle);
        const int32_t Result = Cursor.RecordCount();
        Cursor.DropFilter(Handle);
        return Result;
    }

    // The IDs and names a walk in the cursor's order gives, from the start.
    static std::vector<std::pair<int32_t, std::string>> Rows(TDataCursor &Cursor)
    {
        std::vector<std::pair<int32_t, std::string>> rows;
        std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()));
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            rows.emplace_back(GetInt(Cursor, record.data(), "ID"),
                              GetText(Cursor, record.data(), "NAME"));
        return rows;
    }

    static void Rename(TDataCursor &Cursor, int32_t Id, const std::string &Name)
    {
        std::vector<uint8_t> record(static_cast<size_t>(Cursor.RecordSize()));
        Cursor.SetToBegin();
        while (Cursor.GetNextRecord(record.data()) == ARCA_NONE)
            if (GetInt(Cursor, record.data(), "ID") == Id) {
                ASSERT_EQ(Cursor.GetCurrentRecord(record.data(), true), ARCA_NONE);
                SetText(Cursor, record, "NAME", Name);
                Cursor.ModifyRecord(record.data());
                return;
            }
        FAIL() << "no record " << Id;
    }

    // Far more records than the record cache holds, appended in an order of
    // their own: the primary index's order is not the file's.
    void FillShuffled(TDataCursor &Cursor)
    {
        FDirectory->StartTransaction(false, nullptr);
        for (int i = 0; i < ShuffledCount; ++i) {
            const int32_t Id = (i * 379) % ShuffledCount + 1;
            Append(Cursor, Id, Id % 3 == 0 ? "axe" : "bed");
        }
        FDirectory->CommitTransaction(false, true, false);
    }
    static constexpr int ShuffledCount = 3000;

    const std::vector<TFieldDefinition> Fields = {Field("ID", ftInteger),
                                                  Field("NAME", ftString, 10)};
};

TEST_F(CursorFilterScanTest, AWalkInIndexOrderTakesTheRecordsTheScanPassed)
{
    MakeTable("ORDINE", Fields, {}, {1});
    auto Cursor = Open("ORDINE");
    FillShuffled(*Cursor);
    int32_t Handle = 0;
    Cursor->AddFilter(nullptr, "NAME LIKE '%x%'", Handle, false, false, true, false, nullptr, true,
                      nullptr);
    Cursor->ActivateFilter(Handle);
    const TBufferedFile &File = *Cursor->DataTable()->DataFile();
    const int32_t ReadsBefore = File.Reads();
    const auto Walked = Rows(*Cursor);
    // One read per record the cache does not hold was the walk's cost.
    EXPECT_LT(File.Reads() - ReadsBefore, 10);
    ASSERT_EQ(Walked.size(), size_t(ShuffledCount / 3));
    for (size_t i = 0; i < Walked.size(); ++i)
        ASSERT_EQ(Walked[i], std::make_pair(int32_t(3 * (i + 1)), std::string("axe")));
    Cursor->DropFilter(Handle);
}

TEST_F(CursorFilterScanTest, AWalkAfterTheScanShowsWhatOtherCursorsChangedSince)
{
    MakeTable("MUTA", Fields, {}, {1});
    auto Cursor = Open("MUTA");
    FillShuffled(*Cursor);
    auto Other = Open("MUTA");
    int32_t Handle = 0;
    Cursor->AddFilter(nullptr, "NAME LIKE '%x%'", Handle, false, false, true, false, nullptr, true,
                      nullptr);
    Cursor->ActivateFilter(Handle);
    const auto NameOf = [&](int32_t Id) {
        for (const auto &[Walked, Name] : Rows(*Cursor))
            if (Walked == Id)
                return Name;
        return std::string("(left out)");
    };
    // Posted at once, written to the file.
    Rename(*Other, 3, "xyz");
    Rename(*Other, 6, "bed");
    EXPECT_EQ(NameOf(3), "xyz");
    EXPECT_EQ(NameOf(6), "(left out)");
    // Inside a transaction the change stays in the cache until the commit.
    FDirectory->StartTransaction(false, nullptr);
    Rename(*Other, 2997, "fox");
    EXPECT_EQ(NameOf(2997), "fox");
    FDirectory->RollbackTransaction(false);
    EXPECT_EQ(NameOf(2997), "axe");
    Cursor->DropFilter(Handle);
}

TEST_F(CursorFilterScanTest, AWalkAfterTheScanShowsARecordChangedInTheCacheSince)
{
    MakeTable("CACHE", Fields, {}, {1});
    auto Cursor = Open("CACHE");
    FillShuffled(*Cursor);
    auto Other = Open("CACHE");
    FDirectory->StartTransaction(false, nullptr);
    // Inside a transaction the changes stay in the cache.
    Rename(*Other, 3, "fox");
    // The other cursor stands on a record, which the cache then holds.
    std::vector<uint8_t> record = Blank(*Other);
    SetInt(*Other, record, "ID", 2997);
    ASSERT_TRUE(Other->Find(false, record.data(), 0, false, 0, record.data()));
    int32_t Handle = 0;
    Cursor->AddFilter(nullptr, "NAME LIKE '%x%'", Handle, false, false, true, false, nullptr, true,
                      nullptr);
    Cursor->ActivateFilter(Handle);
    const TBufferedFile &File = *Cursor->DataTable()->DataFile();
    const uint64_t Additions = File.CacheAdditions();
    ASSERT_EQ(Other->GetCurrentRecord(record.data(), true), ARCA_NONE);
    SetText(*Other, record, "NAME", "xylophone");
    Other->ModifyRecord(record.data());
    // No block came into the cache: the walk cannot tell the change by that.
    ASSERT_EQ(File.CacheAdditions(), Additions);
    std::string Name = "(left out)";
    for (const auto &[Id, Walked] : Rows(*Cursor))
        if (Id == 2997)
            Name = Walked;
    EXPECT_EQ(Name, "xylophone");
    Cursor->DropFilter(Handle);
    FDirectory->RollbackTransaction(false);
}

TEST_F(CursorFilterScanTest, AScanSeesTheChangesTheCacheHoldsBeforeTheFileDoes)
{
    MakeTable("RUNS", Fields);
    auto Cursor = Open("RUNS");
    Fill(*Cursor, 1000);
    EXPECT_EQ(Count(*Cursor, "NAME LIKE '%x%'"), 333);
    // Inside a transaction the changed records stay in the cache.
    FDirectory->StartTransaction(false, nullptr);
    std::vector<uint8_t> record(static_cast<size_t>(Cursor->RecordSize()));
    Cursor->SetToBegin();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Cursor->GetNextRecord(record.data()), ARCA_NONE);
        ASSERT_EQ(Cursor->GetCurrentRecord(record.data(), true), ARCA_NONE);
        SetText(*Cursor, record, "NAME", "fox");
        Cursor->ModifyRecord(record.data());
    }
    const int32_t Changed = 10 - 3; // three of the first ten held "axe" already
    EXPECT_EQ(Count(*Cursor, "NAME LIKE '%x%'"), 333 + Changed);
    // Records appended meanwhile lie beyond the end of the file.
    for (int i = 1001; i <= 1005; ++i)
        Append(*Cursor, i, "box");
    EXPECT_EQ(Count(*Cursor, "NAME LIKE '%x%'"), 333 + Changed + 5);
    FDirectory->RollbackTransaction(false);
    EXPECT_EQ(Count(*Cursor, "NAME LIKE '%x%'"), 333);
}

TEST_F(CursorFilterScanTest, LongListsAndFlatChainsAreFilteredWhole)
{
    MakeTable("LISTE", Fields, {}, {1});
    auto Cursor = Open("LISTE");
    Fill(*Cursor, 600);
    // A hundred thousand items, every other ID: the list is read and
    // applied in well under a second on an idle machine; a list built in
    // quadratic time took minutes, so the bound leaves room for a busy one.
    std::string List = "ID IN (0";
    for (int i = 2; i < 200000; i += 2)
        List += ", " + std::to_string(i);
    const auto Started = std::chrono::steady_clock::now();
    EXPECT_EQ(Count(*Cursor, List + ")"), 300);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(5));

    // Chains of one operator thousands of terms long are flat, not deep.
    struct TChain {
        const char *Link;
        const char *Term;
        int First;
        int Terms;
        int32_t Expected;
    };
    for (const TChain &Chain :
         {TChain{" OR ", "ID = ", 1, 2000, 600}, TChain{" AND ", "ID <> ", 101, 1500, 100},
          TChain{" OR ", "NAME = 'axe' AND ID = ", 1, 3000, 200}}) {
        SCOPED_TRACE(std::string(Chain.Link) + Chain.Term);
        std::string Text = Chain.Term + std::to_string(Chain.First);
        for (int i = Chain.First + 1; i < Chain.First + Chain.Terms; ++i)
            Text += Chain.Link + std::string(Chain.Term) + std::to_string(i);
        EXPECT_EQ(Count(*Cursor, Text), Chain.Expected);
    }
}

TEST_F(CursorFilterScanTest, LikeOnATextFieldPassesWhatThePatternSays)
{
    struct TCase {
        const char *Text;
        std::vector<int32_t> Ids;
    };
    // NULL is like no pattern, so it passes every NOT LIKE; ID 5 is as long
    // as the field allows; ID 7 is "citta" with an accented a.
    const std::vector<std::pair<int32_t, std::string>> Names = {
        {1, "axe"}, {2, ""},   {3, "a_b"},        {4, "a%b"},
        {5, "abcdefghij"}, {6, "xx"}, {7, "citt\xE0"}, {8, "Axe"}};
    const TCase Plain[] = {
        {"NAME LIKE '%x%'", {1, 6, 8}},
        {"NAME NOT LIKE '%x%'", {2, 3, 4, 5, 7}},
        {"NAME LIKE '%xe'", {1, 8}},
        {"NAME LIKE 'a_e'", {1}},
        {"NAME LIKE '%j'", {5}},
        {"NAME LIKE '%abcdefghij%'", {5}},
        {"NAME LIKE '%abcdefghijk%'", {}},
        {"NAME LIKE '%\\_%' ESCAPE '\\'", {3}},
        {"NAME LIKE '%\\%%' ESCAPE '\\'", {4}},
        {"NAME LIKE '%_%'", {1, 3, 4, 5, 6, 7, 8}},
        {"NAME LIKE '%citta%'", {}},
        {"NAME LIKE NULL", {}},
        {"NAME NOT LIKE NULL", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ID > 4 AND NAME LIKE '%x%'", {6, 8}},
        {"NAME LIKE '%e' OR NAME LIKE '%b'", {1, 3, 4, 8}},
    };
    // Under a locale an accent counts for nothing, the case still does.
    const TCase Italian[] = {
        {"NAME LIKE '%citta%'", {7}},
        {"NAME LIKE '%x%'", {1, 6, 8}},
        {"NAME LIKE 'a%'", {1, 3, 4, 5}},
    };
    for (const auto &[Table, Locale, Cases] :
         {std::tuple{"LIKE0", 0, std::vector<TCase>(std::begin(Plain), std::end(Plain))},
          std::tuple{"LIKEIT", 0x0410,
                     std::vector<TCase>(std::begin(Italian), std::end(Italian))}}) {
        MakeTable(Table, Fields, {}, {}, 4096, Locale);
        auto Cursor = Open(Table);
        for (const auto &[Id, Name] : Names)
            Append(*Cursor, Id, Name);
        for (const TCase &Case : Cases) {
            SCOPED_TRACE(std::string(Table) + ": " + Case.Text);
            int32_t Handle = 0;
            Cursor->AddFilter(nullptr, Case.Text, Handle, false, false, true, false, nullptr,
                              true, nullptr);
            Cursor->ActivateFilter(Handle);
            std::vector<int32_t> Ids;
            for (const auto &[Id, Name] : Rows(*Cursor))
                Ids.push_back(Id);
            std::sort(Ids.begin(), Ids.end());
            EXPECT_EQ(Ids, Case.Ids);
            Cursor->DropFilter(Handle);
        }
    }
}

TEST_F(CursorFilterScanTest, AScanOfAnEncryptedTableReadsItsRecords)
{
    MakeTable("CIFRATA", Fields, {}, {}, 4096, 0, {}, "segreto");
    auto Cursor = Open("CIFRATA");
    Fill(*Cursor, 400);
    EXPECT_EQ(Count(*Cursor, "NAME LIKE 'a%e'"), 133);
}

TEST_F(CursorFilterScanTest, ThinRecordsAndDeletedOnesAreReadOneByOne)
{
    MakeTable("RADA", Fields, {}, {1});
    auto Cursor = Open("RADA");
    Fill(*Cursor, 600);
    // The index leaves four records in question, too few for a run.
    EXPECT_EQ(Count(*Cursor, "ID IN (3, 30, 300, 301) AND NAME LIKE '%x%'"), 3);
    EXPECT_EQ(Count(*Cursor, "ID MOD 10 = 0 AND NAME LIKE '%e%'"), 60);
    std::vector<uint8_t> record(static_cast<size_t>(Cursor->RecordSize()));
    Cursor->SetToBegin();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Cursor->GetNextRecord(record.data()), ARCA_NONE);
        Cursor->DeleteRecord(record.data());
    }
    EXPECT_EQ(Count(*Cursor, "NAME LIKE '%e%'"), 595);
}

} // namespace
} // namespace storage::testing
