/*
 * Runs the same queries on two tables with equal content, one with indexes and one without, and
 * compares the records that come back. The fixture fills both tables from seeded random rows. A
 * test then adds a filter, activates it and compares; several go on to write through the filtered
 * cursors and compare again. Both tables must take the same writes in the same order, or the
 * comparison means nothing. Other tests look at the optimized expression tree, the optimizer's
 * counts, callback filters, Locate and error codes.
 */
#include "cursor_fixture.h"

#include "tables/cursor/expressions/exp_token.h"
#include "tables/cursor/expressions/expression_evaluator.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace storage::testing
{
namespace
{

using cursor::olFull;
using cursor::olNone;
using cursor::olPartial;

// The order matters: MakeTable numbers the fields from 1 by their place here. The key list {4, 3}
// below means QTY then CODE, the text field {6} means NOTES, and Take finds a record by field 1.
// Moving a field means changing those numbers too.
const std::vector<TFieldDefinition> FilterFields = {
    Field("ID", ftInteger),   Field("NAME", ftString, 10), Field("CODE", ftInteger),
    Field("QTY", ftSmallInt), Field("TAG", ftString, 4),   Field("NOTES", ftString, 30)};

// The same records in a table with indexes on every field but ID and in
// one without any: the first answers from key runs, the second by reading
// every record.
class CursorFiltersTest : public CursorTest
{
protected:
    CursorFiltersTest()
    {
        // Both tables are created before their cursors open, and the rows go in through the
        // cursors afterwards, so the indexes are filled by ordinary appends. NAME has two indexes,
        // one of them case-insensitive, so that the corpus can test both ways of comparing. CODICI
        // is descending, which turns the bounds round in the range test.
        MakeTable("INDEXED", FilterFields,
                  {{"PERID", {1}, true},
                   {"PERNOME", {2}},
                   {"MAIUSCOLE", {2}, false, false, true},
                   {"CODICI", {3}, false, true},
                   {"QUANTI", {4, 3}},
                   {"ETICHETTE", {5}}},
                  {}, 4096, 0, {6});
        MakeTable("PLAIN", FilterFields);
        FIndexed = Open("INDEXED");
        FPlain = Open("PLAIN");
        for (int i = 0; i < 300; ++i)
            AppendBoth(RandomRow());
    }

    // One row in plain values, with markers for null. CODE is drawn from 0 to 20, so -1 is free to
    // mean null. QTY has real negative values such as -32768, so its marker lies outside the
    // SMALLINT range. An empty string can't be stored as a value of its own here: RecordOf leaves
    // that field null.
    struct TRow {
        int32_t Id;
        std::string Name; // empty: NULL
        int32_t Code;     // -1: NULL
        int32_t Qty;      // INT32_MIN: NULL
        std::string Tag;
        std::string Notes;
    };

    // The braces evaluate their items from left to right, so the order of the draws is fixed. CODE
    // takes a second draw only when the first doesn't make it null. An added, removed or moved
    // draw shifts the values that follow and so changes the data of the whole run. FLastId goes up
    // with each call, so an ID isn't given out twice.
    TRow RandomRow()
    {
        static const char *Names[] = {"",    "abc", "ABC",  "Abd", "ab",  "b",
                                      "Bad", "bad", "abcz", "x*y", "zzz", "a"};
        static const int32_t Quantities[] = {INT32_MIN, 0, 1, 2, 32767, -32768, 100, 40};
        static const char *Tags[] = {"", "x", "y", "xy"};
        // Words, prefixes of one another, and stop words alone.
        static const char *Notes[] = {"",          "alpha beta",  "the alpha", "Alphabet soup",
                                      "bet on it", "the and of",  "a",         "BETA alpha",
                                      "soup",      "theory beta", "alp",       "and then"};
        return {++FLastId,
                Names[FRandom() % 12],
                FRandom() % 6 == 0 ? -1 : static_cast<int32_t>(FRandom() % 21),
                Quantities[FRandom() % 8],
                Tags[FRandom() % 4],
                Notes[FNotesRandom() % 12]};
    }

    // Builds the record through the given cursor's own field definitions, so the same row can be
    // written to either table or through a second cursor. Fields with a null marker are left as
    // Blank made them.
    std::vector<uint8_t> RecordOf(TDataCursor &Cursor, const TRow &Row)
    {
        std::vector<uint8_t> record = Blank(Cursor);
        SetInt(Cursor, record, "ID", Row.Id);
        if (!Row.Name.empty())
            SetText(Cursor, record, "NAME", Row.Name);
        if (Row.Code >= 0)
            SetInt(Cursor, record, "CODE", Row.Code);
        if (Row.Qty != INT32_MIN)
            SetInt(Cursor, record, "QTY", Row.Qty);
        if (!Row.Tag.empty())
            SetText(Cursor, record, "TAG", Row.Tag);
        if (!Row.Notes.empty())
            SetText(Cursor, record, "NOTES", Row.Notes);
        return record;
    }

    void AppendBoth(const TRow &Row)
    {
        for (TDataCursor *Cursor : {FIndexed.get(), FPlain.get()}) {
            std::vector<uint8_t> record = RecordOf(*Cursor, Row);
            Cursor->AppendRecord(record.data());
        }
    }

    // Stands on the record with this ID (which passes the cursor's
    // filters) and hands it over for editing.
    static std::vector<uint8_t> Take(TDataCursor &Cursor, int32_t Id)
    {
        // The search record needs just the ID, since Locate is told to compare field 1 alone. The
        // checks are EXPECT because ASSERT returns without a value and can't be used in a function
        // that returns one.
        std::vector<uint8_t> wanted = Blank(Cursor);
        SetInt(Cursor, wanted, "ID", Id);
        const uint16_t Fields[] = {1};
        std::vector<uint8_t> current(static_cast<size_t>(Cursor.RecordSize()));
        EXPECT_TRUE(Cursor.Locate(1, Fields, wanted.data(), false, 0, current.data())) << Id;
        EXPECT_EQ(Cursor.GetCurrentRecord(current.data(), true), ARCA_NONE);
        return current;
    }

    // Inserts, changes and deletes through the filtered cursors.
    void RandomWrites(int Count)
    {
        // Kinds 0 and 1 append, 2 changes and 3 deletes, so about half the steps append; when
        // nothing passes the filter, the step appends instead. The walk is repeated at each step
        // because the write before it may have moved records into or out of the filter.
        for (int i = 0; i < Count; ++i) {
            const std::vector<int32_t> passing = Walk(*FIndexed);
            const int Kind = static_cast<int>(FRandom() % 4);
            if (Kind < 2 || passing.empty()) {
                AppendBoth(RandomRow());
                continue;
            }
            // The ID comes from the indexed cursor's walk, but Take then looks for it through both
            // filtered cursors. Callers therefore compare the two cursors first: if they already
            // disagreed, Take could fail on PLAIN.
            const int32_t id = passing[FRandom() % passing.size()];
            // Drawn for a delete as well, where it goes unused apart from advancing the generators
            // and FLastId. It is drawn once, outside the loop, so that both tables get the same
            // change.
            const TRow changed = RandomRow();
            for (TDataCursor *Cursor : {FIndexed.get(), FPlain.get()}) {
                std::vector<uint8_t> current = Take(*Cursor, id);
                if (Kind == 2) {
                    std::vector<uint8_t> record = RecordOf(*Cursor, changed);
                    SetInt(*Cursor, record, "ID", id);
                    // The first nine bytes remain those of the record Take has just read, and
                    // everything from byte 9 on, where the new field values lie, comes from the
                    // new row. ModifyRecord thus gets the current record's own header with changed
                    // fields.
                    std::copy_n(current.begin(), 1 + 4 + 4, record.begin());
                    std::copy(record.begin() + 9, record.end(), current.begin() + 9);
                    Cursor->ModifyRecord(current.data());
                } else {
                    Cursor->DeleteRecord(current.data());
                }
            }
        }
    }

    static std::vector<int32_t> Sorted(std::vector<int32_t> Ids)
    {
        std::sort(Ids.begin(), Ids.end());
        return Ids;
    }

    // The IDs are sorted because the two cursors may run in different orders; a test of the order
    // itself must compare the walks directly. RecordCount is checked against the walk on both
    // sides, so a count that strays from the records actually passed fails even when the two
    // tables agree.
    void ExpectSameRecords(const std::string &Context)
    {
        const std::vector<int32_t> indexed = Sorted(Walk(*FIndexed));
        const std::vector<int32_t> plain = Sorted(Walk(*FPlain));
        EXPECT_EQ(indexed, plain) << Context;
        EXPECT_EQ(FIndexed->RecordCount(), static_cast<int32_t>(indexed.size())) << Context;
        EXPECT_EQ(FPlain->RecordCount(), static_cast<int32_t>(plain.size())) << Context;
    }

    // Fixed seeds and plain remainders rather than library distributions: the standard fixes the
    // output of mt19937 but not that of the distributions, so this gives the same rows on every
    // platform.
    std::mt19937 FRandom{20261227};
    // Apart, so that the other fields keep the records the cases expect.
    std::mt19937 FNotesRandom{7};
    int32_t FLastId = 0;
    // As members of the derived class, both cursors are destroyed before the body of the
    // CursorTest destructor runs, and so before it resets the session they work with.
    std::unique_ptr<TDataCursor> FIndexed;
    std::unique_ptr<TDataCursor> FPlain;
};

// One filter text, the level the indexed cursor must report for it, and the two options passed on
// to AddFilter. The level isn't checked on PLAIN, which serves to give the right set of records.
struct TFilterCase {
    const char *Text;
    cursor::TOptimizeLevel Level; // on the indexed table
    bool CaseInsensitive = false;
    bool NoPartialMatch = false;
};

// ID + 0 is a computed value that rates olNone, and it shows how levels combine. Joined by AND
// with CODE < 10 it gives olPartial, since the index still narrows the records to be read. Joined
// by OR with CODE = 5 it gives olNone, since a record that fails CODE = 5 may still pass on its
// ID. The constants match the rows of RandomRow: CODE > 17 leaves 18 to 20, 40000 lies above the
// SMALLINT maximum of 32767, and the 16 letters of 'abcdefghijklmnop' exceed NAME's length of 10.
const TFilterCase FilterCorpus[] = {
    {"CODE = 5", olFull},
    {"CODE <> 5", olFull},
    {"CODE < 3", olFull},
    {"CODE <= 3", olFull},
    {"CODE > 17", olFull},
    {"CODE >= 17", olFull},
    {"CODE = NULL", olFull},
    {"CODE <> NULL", olFull},
    {"CODE >= NULL", olFull},
    {"CODE > NULL", olFull},
    // SMALLINT constants beyond the type's range compare exactly.
    {"QTY = 40000", olFull},
    {"QTY < 40000", olFull},
    {"QTY <= 40000", olFull},
    {"QTY >= 40000", olFull},
    {"QTY <> 40000", olFull},
    {"QTY > -40000", olFull},
    {"QTY < -40000", olFull},
    {"QTY = 32767", olFull},
    {"QTY BETWEEN -40000 AND 50", olFull},
    {"QTY BETWEEN 50 AND 40000", olFull},
    {"QTY IN (1, 40000, 100)", olFull},
    // A bare integer field: QTY = 1.
    {"QTY", olFull},
    {"NAME = 'ab*'", olFull},
    {"NAME = 'ab*'", olFull, false, true},
    {"NAME = 'x*'", olFull},
    {"NAME = '*'", olFull},
    {"NAME <> '*'", olFull},
    {"NAME <> 'ab*'", olPartial},
    {"NAME LIKE 'Ab%'", olFull},
    {"NAME NOT LIKE 'b%'", olPartial},
    {"NAME LIKE '%b%'", olNone},
    {"NAME LIKE 'a_c'", olNone},
    {"UPPER(NAME) = UPPER('abc')", olFull},
    {"UPPER(NAME) = 'ABC'", olNone},
    {"NAME = 'abc'", olFull, true},
    {"NAME = 'ab*'", olFull, true},
    {"NAME IN ('abc', 'Bad', 'q')", olFull},
    {"NAME NOT IN ('abc', 'b')", olFull},
    {"NAME < 'b'", olFull},
    {"NAME >= 'b'", olFull},
    {"NAME = NULL", olFull},
    {"NAME <= NULL", olFull},
    {"NAME >= NULL", olFull},
    {"NAME < NULL", olFull},
    {"NAME > NULL", olFull},
    {"NAME = 'abcdefghijklmnop'", olFull},
    {"NAME < 'abcdefghijklmnop'", olFull},
    {"NAME >= 'abcdefghijklmnop'", olFull},
    {"NAME BETWEEN 'ab' AND 'b'", olFull},
    {"NAME NOT BETWEEN 'ab' AND 'b'", olFull},
    {"CODE BETWEEN 3 AND 8", olFull},
    {"CODE NOT BETWEEN 3 AND 8", olFull},
    {"CODE IN (1, 2, NULL)", olFull},
    {"CODE NOT IN (1, 2)", olFull},
    {"NOT (CODE = 5)", olPartial},
    {"NOT (ID + 0 > 100)", olNone},
    {"CODE = 5 OR NAME = 'abc'", olFull},
    {"CODE = 5 OR ID + 0 = 7", olNone},
    {"CODE < 10 AND TAG = 'x'", olFull},
    {"ID + 0 > 50 AND CODE < 10", olPartial},
    // Reading the records of QTY = 0 costs more than the keys of CODE > 4:
    // neither side is demoted.
    {"QTY = 0 AND CODE > 4 OR TAG = NULL", olFull},
    {"1 = 1", olFull},
    {"1 = 0", olFull},
    {"TEXTSEARCH('alpha' IN NOTES)", olFull},
    {"TEXTSEARCH('ALPHA bet*' IN NOTES)", olFull},
    {"TEXTSEARCH('alp*' IN NOTES)", olFull},
    {"TEXTSEARCH('th*' IN NOTES)", olFull},
    {"TEXTSEARCH('the alpha' IN NOTES)", olFull},
    // No usable word passes every record.
    {"TEXTSEARCH('the and' IN NOTES)", olFull},
    {"TEXTSEARCH('' IN NOTES)", olFull},
    {"TEXTSEARCH('nowhere' IN NOTES)", olFull},
    {"NOT TEXTSEARCH('beta' IN NOTES)", olPartial},
    {"TEXTSEARCH('soup' IN NOTES) OR CODE = 5", olFull},
    // A word search costs nothing by the optimizer's figures: TAG = 'x'
    // reads the records it leaves.
    {"TEXTSEARCH('beta' IN NOTES) AND TAG = 'x'", olPartial},
    {"TEXTSEARCH('beta' IN NOTES) AND ID + 0 > 40", olPartial},
    {"TEXTSEARCH(TAG IN NOTES)", olNone},
};

TEST_F(CursorFiltersTest, IndexesAndScansPassTheSameRecordsBeforeAndAfterWrites)
{
    // The cases share one pair of tables, and the writes of each stay in place for the next.
    // Adding, removing or moving a case therefore changes the records that later cases see.
    for (const TFilterCase &Case : FilterCorpus) {
        const std::string Context = std::string(Case.Text) + (Case.CaseInsensitive ? " (ci)" : "") +
                                    (Case.NoPartialMatch ? " (no partial)" : "");
        int32_t indexed = 0, plain = 0;
        FIndexed->AddFilter(nullptr, Case.Text, indexed, Case.NoPartialMatch, Case.CaseInsensitive,
                            true, false, nullptr, true, nullptr);
        FPlain->AddFilter(nullptr, Case.Text, plain, Case.NoPartialMatch, Case.CaseInsensitive,
                          true, false, nullptr, true, nullptr);
        EXPECT_EQ(FIndexed->FilterOptimizeLevel(), Case.Level) << Context;
        FIndexed->ActivateFilter(indexed);
        FPlain->ActivateFilter(plain);
        ExpectSameRecords(Context);
        // A single indexed comparison: the optimizer's count is exact.
        const cursor::TExpToken &Root = *FIndexed->FindFilter(indexed).FilterTokens;
        // The operator test relies on eoEQ to eoLE being neighbours in the enum. Constant roots
        // such as 1 = 1 are left out because they use no field. The check stands before
        // RandomWrites, which changes how many records pass.
        if (Root.OptimizeLevel == olFull && Root.TokenOperator >= cursor::eoEQ &&
            Root.TokenOperator <= cursor::eoLE && Root.TokenType != cursor::etCONST &&
            cursor::ExpressionReferencesField(&Root)) {
            // The text index keeps no key statistics: a word search counts 0.
            EXPECT_EQ(Root.OptimizeCount,
                      Root.LeftExpToken()->IsTextSearchFunction() ? 0 : FIndexed->RecordCount())
                << Context;
        }
        // Stops before the writes, since RandomWrites needs both cursors to pass the same IDs. One
        // wrong case would otherwise bring a trail of failures in Take that hide the first.
        if (::testing::Test::HasFailure())
            return;
        RandomWrites(6);
        ExpectSameRecords(Context + " after writes");
        FIndexed->DropFilter(indexed);
        FPlain->DropFilter(plain);
    }
    // With the last filter dropped, both cursors must show their complete tables again, including
    // the records written while they were hidden by a filter.
    EXPECT_EQ(FIndexed->RecordCount(), FIndexed->TotalRecordCount());
    EXPECT_EQ(Sorted(Walk(*FIndexed)), Sorted(Walk(*FPlain)));
}

TEST_F(CursorFiltersTest, AWordSearchCountsTheKeysOfItsRarestWord)
{
    // The records the scanning table passes for one search word.
    const auto Passing = [&](const std::string &Word) {
        int32_t Handle = 0;
        FPlain->AddFilter(nullptr, "TEXTSEARCH('" + Word + "' IN NOTES)", Handle, false, false,
                          true, false, nullptr, true, nullptr);
        FPlain->ActivateFilter(Handle);
        const int32_t Count = FPlain->RecordCount();
        FPlain->DropFilter(Handle);
        return Count;
    };
    // Usable lists the words that count, written out by hand: "the" and "and" are stop words and
    // drop out. For "soup theory" the expected figure is the smaller of the counts for soup and
    // for theory. No note above holds two words that match the same search word, so counting keys
    // and counting records come to the same.
    struct TCase {
        const char *Words;
        std::vector<std::string> Usable; // none: every record
    };
    const TCase Cases[] = {
        {"alpha", {"alpha"}},
        {"ALPHA bet*", {"alpha", "bet*"}},
        {"the alp*", {"alp*"}},
        {"soup theory", {"soup", "theory"}},
        {"nowhere", {"nowhere"}},
        {"the and", {}},
        {"", {}},
    };
    for (const TCase &Case : Cases) {
        // This starting value stands only when there is no usable word, as for "the and", where
        // the expected count is the whole table. Otherwise the first word replaces it and the
        // later ones can only lower it.
        int32_t Expected = FIndexed->RecordCount();
        for (size_t i = 0; i < Case.Usable.size(); ++i)
            Expected =
                i == 0 ? Passing(Case.Usable[i]) : std::min(Expected, Passing(Case.Usable[i]));
        EXPECT_EQ(FIndexed->GetTextSearchOptimizationCount(6, "NOTES", Case.Words), Expected)
            << Case.Words;
    }
    // PLAIN has no text index to count keys in, so the answer is 0 although records with alpha
    // exist.
    EXPECT_EQ(FPlain->GetTextSearchOptimizationCount(6, "NOTES", "alpha"), 0);
}

TEST_F(CursorFiltersTest, TheOptimizerRunsTheCheapestConditionFirst)
{
    int32_t Handle = 0;
    // An indexed condition moves before one that reads records.
    FIndexed->AddFilter(nullptr, "ID + 0 > 5 AND CODE = 3", Handle, false, false, true, false,
                        nullptr, true, nullptr);
    const cursor::TExpToken *Tree = FIndexed->FindFilter(Handle).FilterTokens;
    EXPECT_TRUE(FIndexed->FindFilter(Handle).Rewritten);
    // The root is the AND, its left child a comparison, and that one's left child the field. CODE
    // stood on the right in the text, so finding it here proves the swap.
    EXPECT_EQ(Tree->LeftExpToken()->LeftExpToken()->FieldName, "CODE");
    EXPECT_EQ(FIndexed->FilterOptimizeLevel(), olPartial);
    FIndexed->DropFilter(Handle);
    // Reading the few records of CODE = 3 costs less than the long key run
    // of QTY >= 0: that side is tested on them instead.
    FIndexed->AddFilter(nullptr, "QTY >= 0 AND CODE = 3", Handle, false, false, true, false,
                        nullptr, true, nullptr);
    // Fetched anew, because the pointer taken above belongs to the filter just dropped.
    Tree = FIndexed->FindFilter(Handle).FilterTokens;
    // Rough figures for 300 rows: CODE = 3 keeps about 12 (5 in 6 aren't null, then 1 value in
    // 21), while QTY >= 0 keeps about 225 (6 of the 8 quantities). The short side goes first and
    // keeps its index. The other turns to olNone, which lowers the whole filter to olPartial, yet
    // it must still pass the same records.
    EXPECT_EQ(Tree->LeftExpToken()->LeftExpToken()->FieldName, "CODE");
    EXPECT_EQ(Tree->LeftExpToken()->OptimizeLevel, olFull);
    EXPECT_EQ(Tree->RightExpToken()->OptimizeLevel, olNone);
    EXPECT_EQ(FIndexed->FilterOptimizeLevel(), olPartial);
    FIndexed->ActivateFilter(Handle);
    int32_t Twin = 0;
    FPlain->AddFilter(nullptr, "QTY >= 0 AND CODE = 3", Twin, false, false, true, false, nullptr,
                      true, nullptr);
    FPlain->ActivateFilter(Twin);
    ExpectSameRecords("demoted");
    // Without costs both sides keep their indexes.
    FIndexed->DropFilter(0);
    FIndexed->AddFilter(nullptr, "QTY >= 0 AND CODE = 3", Handle, false, false, false, false,
                        nullptr, true, nullptr);
    EXPECT_EQ(FIndexed->FilterOptimizeLevel(), olFull);
}

TEST_F(CursorFiltersTest, FiltersWorkInsideARangeAndInPhysicalOrder)
{
    int32_t Indexed = 0, Plain = 0;
    // The range is set on the cursor first and the filter works within it. PLAIN has no such
    // index, so its filter spells the range out as CODE BETWEEN 4 AND 12.
    FIndexed->SetIndexName("CODICI");
    std::vector<uint8_t> low = Blank(*FIndexed), high = Blank(*FIndexed);
    // The index runs downwards: from 12 to 4.
    SetInt(*FIndexed, low, "CODE", 12);
    SetInt(*FIndexed, high, "CODE", 4);
    FIndexed->SetRange(false, low.data(), 1, high.data(), 1);
    FIndexed->AddFilter(nullptr, "TAG = 'x' OR QTY > 1", Indexed, false, false, true, false,
                        nullptr, true, nullptr);
    FIndexed->ActivateFilter(Indexed);
    FPlain->AddFilter(nullptr, "CODE BETWEEN 4 AND 12 AND (TAG = 'x' OR QTY > 1)", Plain, false,
                      false, true, false, nullptr, true, nullptr);
    FPlain->ActivateFilter(Plain);
    ExpectSameRecords("inside a range");
    EXPECT_LE(FIndexed->RecordCount(), FIndexed->TotalRecordCount());
    FIndexed->ResetRange();
    FIndexed->DropFilter(0);
    FPlain->DropFilter(0);

    FIndexed->SetIndexPos(PhysicalOrderPos);
    FPlain->SetIndexPos(PhysicalOrderPos);
    FIndexed->AddFilter(nullptr, "NAME = 'ab*' OR CODE > 15", Indexed, false, false, true, false,
                        nullptr, true, nullptr);
    FPlain->AddFilter(nullptr, "NAME = 'ab*' OR CODE > 15", Plain, false, false, true, false,
                      nullptr, true, nullptr);
    FIndexed->ActivateFilter(Indexed);
    FPlain->ActivateFilter(Plain);
    ExpectSameRecords("physical order");
    RandomWrites(15);
    ExpectSameRecords("physical order, after writes");
    // Compared unsorted this time: both tables took the same appends, changes and deletes in the
    // same order, so in physical order the walks must agree record by record.
    EXPECT_EQ(Walk(*FIndexed), Walk(*FPlain));
    FIndexed->DropFilter(0);
    // Here, in physical order, FiltersInEffect stays true though no filter is left, whereas
    // FilterErrorsNameTheirCause expects false after the same drop with no physical order set. The
    // record count is the complete one in both.
    EXPECT_TRUE(FIndexed->FiltersInEffect());
    EXPECT_EQ(FIndexed->RecordCount(), FIndexed->TotalRecordCount());
}

TEST_F(CursorFiltersTest, AFilteredCursorSeesWhatAnotherCursorWrites)
{
    int32_t Handle = 0;
    FIndexed->AddFilter(nullptr, "CODE = 20", Handle, false, false, true, false, nullptr, true,
                        nullptr);
    FIndexed->ActivateFilter(Handle);
    const int32_t Before = FIndexed->RecordCount();
    // The second cursor has no filter. Its row goes into INDEXED alone, so PLAIN no longer matches
    // and this test compares counts of FIndexed before and after instead. CODE is set to 20 so
    // that the random row is sure to pass.
    std::unique_ptr<TDataCursor> Other = Open("INDEXED");
    TRow Row = RandomRow();
    Row.Code = 20;
    std::vector<uint8_t> record = RecordOf(*Other, Row);
    Other->AppendRecord(record.data());
    const std::vector<int32_t> Seen = Walk(*FIndexed);
    EXPECT_EQ(FIndexed->RecordCount(), Before + 1);
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), Row.Id), Seen.end());
    // The other cursor deletes it again.
    std::vector<uint8_t> current = Take(*Other, Row.Id);
    Other->DeleteRecord(current.data());
    EXPECT_EQ(static_cast<int32_t>(Walk(*FIndexed).size()), Before);
    EXPECT_EQ(FIndexed->RecordCount(), Before);
}

// Passes records whose ID is even and not null, and counts its calls in the int that ClientData
// points to. Testing the first byte is enough because the integer is stored lowest byte first: 258
// is 02 01 00 00, and 2 is even.
bool EvenId(void *ClientData, TDataCursor &Cursor, int32_t, int32_t, const uint8_t *Record)
{
    ++*static_cast<int *>(ClientData);
    bool Blank = false;
    uint8_t Value[4] = {};
    Cursor.GetField(1, Record, Blank, Value);
    return !Blank && Value[0] % 2 == 0;
}

TEST_F(CursorFiltersTest, ACallbackFilterSeesOnlyTheRecordsTheFiltersBeforeItPassed)
{
    int Calls = 0;
    int32_t Expression = 0, Callback = 0, Twin = 0, TwinCallback = 0;
    FIndexed->AddFilter(nullptr, "CODE < 4", Expression, false, false, true, false, nullptr, true,
                        nullptr);
    FIndexed->AddFilter(&Calls, {}, Callback, false, false, false, true, EvenId, true, nullptr);
    FPlain->AddFilter(nullptr, "CODE < 4", Twin, false, false, true, false, nullptr, true, nullptr);
    FPlain->AddFilter(&Calls, {}, TwinCallback, false, false, false, true, EvenId, true, nullptr);
    FIndexed->ActivateFilter(0);
    // Both cursors count into Calls, so the figure is taken before FPlain is activated and covers
    // FIndexed alone.
    const int CallsOfIndexed = Calls;
    FPlain->ActivateFilter(0);
    ExpectSameRecords("CODE < 4 and even");
    EXPECT_TRUE(FIndexed->HasActiveCallbackFilter());
    // The callback was asked only about the records the expression passed.
    FIndexed->DeactivateFilter(Callback);
    // With the callback off, this is the number of records that pass CODE < 4, about 48 of 300.
    // The callback must have been asked at least that often, but less often than there are
    // records.
    const int Below = FIndexed->RecordCount();
    EXPECT_LT(CallsOfIndexed, 300);
    EXPECT_GE(CallsOfIndexed, Below);
    FIndexed->ActivateFilter(Callback);
    RandomWrites(20);
    ExpectSameRecords("CODE < 4 and even, after writes");
    // A callback may answer differently at any time: each read access asks
    // it again, with the client data the cursor was last given.
    int Later = 0;
    // Later replaces Calls as the client data on FIndexed. It starts at 0, so a value above 0
    // after Refresh shows that the callback ran again and with the new pointer. The int must
    // outlive the time the callback can run.
    FIndexed->CheckCallbacks(&Later);
    FIndexed->Refresh();
    EXPECT_GT(Later, 0);
    FIndexed->DeactivateFilter(0);
    EXPECT_FALSE(FIndexed->HasActiveCallbackFilter());
    EXPECT_EQ(FIndexed->RecordCount(), FIndexed->TotalRecordCount());
}

TEST_F(CursorFiltersTest, FilterErrorsNameTheirCause)
{
    int32_t Handle = 0;
    // Turns a throwing call into its error code and message. An action that doesn't throw gives 0
    // and an empty text, which fails the checks below.
    const auto CodeOf = [](auto Action) -> std::pair<uint16_t, std::string> {
        try {
            Action();
        } catch (const EArcaEngineError &Error) {
            return {Error.ErrorCode(), Error.what()};
        }
        return {0, {}};
    };
    const struct {
        const char *Text;
        const char *Message;
    } Cases[] = {
        {"CODE + 1", "filter expression must be a boolean expression"},
        {"NOPE = 1", "NOPE"},
        {"CODE = ", "Missing"},
    };
    for (const auto &Case : Cases) {
        const auto [Code, Message] = CodeOf([&] {
            FIndexed->AddFilter(nullptr, Case.Text, Handle, false, false, true, false, nullptr,
                                true, nullptr);
        });
        EXPECT_EQ(Code, ARCA_INVALIDFILTER) << Case.Text;
        EXPECT_NE(Message.find(Case.Message), std::string::npos) << Message;
    }
    // Arithmetic that overflows on a record's values, not on the text.
    const auto [Overflow, Said] = CodeOf([&] {
        // The product is worked out from left to right: with CODE = 1, 1E308 still fits a double,
        // whose limit is about 1.8E308, but 1E308 * 1E10 doesn't. AddFilter accepts the text, and
        // the error comes once records are tested. Activation and walk both stand inside the
        // action, so it is caught in either.
        FPlain->AddFilter(nullptr, "CODE * 1E308 * 1E10 > 0", Handle, false, false, true, false,
                          nullptr, true, nullptr);
        FPlain->ActivateFilter(Handle);
        Walk(*FPlain);
    });
    EXPECT_EQ(Overflow, ARCA_INVALIDFILTER);
    EXPECT_NE(Said.find("Floating point overflow"), std::string::npos) << Said;
    FPlain->DropFilter(Handle);
    EXPECT_EQ(CodeOf([&] {
                  FIndexed->AddFilter(nullptr, {}, Handle, false, false, true, false, nullptr, true,
                                      nullptr);
              }).second.find("invalid filter specified") != std::string::npos,
              true);
    // The rejected filters must leave nothing behind, so the loop below can fill the cursor right
    // up to MaxFilters before one more is refused.
    EXPECT_EQ(FIndexed->FilterCount(), 0);
    EXPECT_EQ(CodeOf([&] { FIndexed->ActivateFilter(7); }).first, ARCA_NOSUCHFILTER);
    for (int i = 0; i < TDataCursor::MaxFilters; ++i)
        FIndexed->AddFilter(nullptr, "CODE = 1", Handle, false, false, false, false, nullptr, true,
                            nullptr);
    EXPECT_EQ(CodeOf([&] {
                  FIndexed->AddFilter(nullptr, "CODE = 1", Handle, false, false, false, false,
                                      nullptr, true, nullptr);
              }).first,
              ARCA_INTERNALLIMIT);
    FIndexed->ActivateFilter(0);
    // Handle 0 addresses all filters at once, here the full set of MaxFilters.
    FIndexed->DropFilter(0);
    EXPECT_EQ(FIndexed->FilterCount(), 0);
    EXPECT_FALSE(FIndexed->FiltersInEffect());
    EXPECT_EQ(FIndexed->RecordCount(), FIndexed->TotalRecordCount());
}

TEST_F(CursorFiltersTest, LocateWithoutAnIndexFindsTheFirstMatchInTheCurrentOrder)
{
    // PLAIN has no index on NAME and CODE: a temporary filter finds them.
    std::vector<uint8_t> wanted = Blank(*FPlain);
    SetText(*FPlain, wanted, "NAME", "Bad");
    SetInt(*FPlain, wanted, "CODE", 7);
    const uint16_t Fields[] = {2, 3};
    std::vector<uint8_t> found(static_cast<size_t>(FPlain->RecordSize()));
    std::vector<int32_t> matches;
    std::vector<uint8_t> record(static_cast<size_t>(FPlain->RecordSize()));
    FPlain->SetToBegin();
    while (FPlain->GetNextRecord(record.data()) == ARCA_NONE)
        if (GetText(*FPlain, record.data(), "NAME") == "Bad" &&
            GetInt(*FPlain, record.data(), "CODE") == 7)
            matches.push_back(GetInt(*FPlain, record.data(), "ID"));
    // RandomRow gives about one such record in 300 rows (1 name in 12, then 5/6 * 1/21), so its
    // presence depends on the fixed seed. If the draws change, a name and code that do occur may
    // have to be chosen.
    ASSERT_FALSE(matches.empty());
    // The walk above left the cursor behind the last record, so Locate has to look from the
    // beginning to return the first match. The temporary filter must be gone afterwards.
    ASSERT_TRUE(FPlain->Locate(2, Fields, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(GetInt(*FPlain, found.data(), "ID"), matches.front());
    EXPECT_EQ(FPlain->FilterCount(), 0);
    // Case-insensitive, and a prefix of the last field.
    SetText(*FPlain, wanted, "NAME", "BA");
    // wanted still holds CODE = 7, but with one field listed just NAME is compared. The length 2
    // with case ignored lets "BA" find "Bad" or "bad".
    const uint16_t ByName[] = {2};
    EXPECT_TRUE(FPlain->Locate(1, ByName, wanted.data(), true, 2, found.data()));
    std::string Prefix = GetText(*FPlain, found.data(), "NAME").substr(0, 2);
    for (char &C : Prefix)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(Prefix, "ba");
    // A null value matches only nulls; a miss keeps the position.
    SetNull(*FPlain, wanted, "NAME");
    ASSERT_TRUE(FPlain->Locate(1, ByName, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(GetText(*FPlain, found.data(), "NAME"), "");
    // A copy of the cursor's own record buffer rather than of found, since it is the cursor's
    // position that must survive the miss.
    const std::vector<uint8_t> before(FPlain->CurrentRecordBuffer(),
                                      FPlain->CurrentRecordBuffer() + FPlain->RecordSize());
    SetText(*FPlain, wanted, "NAME", "nessuno");
    EXPECT_FALSE(FPlain->Locate(1, ByName, wanted.data(), false, 0, found.data()));
    EXPECT_EQ(std::vector<uint8_t>(FPlain->CurrentRecordBuffer(),
                                   FPlain->CurrentRecordBuffer() + FPlain->RecordSize()),
              before);
}

} // namespace
} // namespace storage::testing
