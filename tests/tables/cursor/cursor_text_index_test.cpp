/*
 * Checks how the words of a title and a memo become keys of a text index and how they are
 * searched. The helpers write records through one cursor, FCursor; TextKeys then counts the keys
 * in a dump of the index, and VerifyTextIndexWords tells whether a record's words are present. A
 * memo is opened in the record buffer, posted with the record and released afterwards, in that
 * order. Tests that need the table exclusively reset FCursor before they open it again.
 */
#include "cursor_fixture.h"

#include <algorithm>

#include "tables/storage/index_file.h"

#include <regex>

namespace storage::testing
{
namespace
{

constexpr uint16_t NoteField = 3;

class CursorTextIndexTest : public CursorTest
{
protected:
    void SetUp() override
    {
        // The last argument puts TITOLO and TESTO, fields 2 and 3, in the text index; there are no
        // other indexes to disturb the counts.
        MakeTable("NOTIZIE",
                  {Field("ID", ftInteger), Field("TITOLO", ftString, 60),
                   Field("TESTO", ftBlob, 0, fstMemo)},
                  {}, {}, 4096, 0, {2, 3});
        FCursor = Open("NOTIZIE");
    }
    // Every key of the text index, counted over its leaves.
    int TextKeys()
    {
        // The dump is kept in a variable because the regex iterators refer into it for as long as
        // they run.
        const std::string Dump = FCursor->DumpIndex(TextIndexSlot);
        static const std::regex Leaf("External Page # \\d+\\r\\n=+\\r\\nKey Count: (\\d+)");
        int Count = 0;
        for (std::sregex_iterator It(Dump.begin(), Dump.end(), Leaf), End; It != End; ++It)
            Count += std::stoi((*It)[1]);
        return Count;
    }
    void SetNote(std::vector<uint8_t> &Record, const std::string &Text)
    {
        int32_t Size = 0;
        FCursor->OpenBlob(NoteField, Record.data(), TDataCursor::bmReadWrite, false, false, Size);
        // Without the cut to length 0, a shorter text would leave the tail of the old memo behind
        // it, and the tail's words would be indexed too.
        FCursor->TruncateBlob(NoteField, Record.data(), 0, false);
        FCursor->PutBlob(NoteField, Record.data(), 0, Text.data(),
                         static_cast<int32_t>(Text.size()), false);
    }
    void Release(std::vector<uint8_t> &Record)
    {
        // A record written without a note has no open BLOB, so the handle is tested before it is
        // freed.
        if (FCursor->ValidBlobHandle(NoteField, Record.data(), false))
            FCursor->FreeBlob(NoteField, Record.data(), false, false);
    }
    // An empty title or note is not written at all: the field stays blank and no BLOB is opened.
    void Add(int32_t Id, const std::string &Title, const std::string &Note = {})
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        SetInt(*FCursor, record, "ID", Id);
        if (!Title.empty())
            SetText(*FCursor, record, "TITOLO", Title);
        if (!Note.empty())
            SetNote(record, Note);
        FCursor->AppendRecord(record.data());
        Release(record);
    }
    // Finds record Id and reads it for editing.
    std::vector<uint8_t> Edit(int32_t Id)
    {
        FCursor->SetToBegin();
        std::vector<uint8_t> record = Blank(*FCursor);
        while (FCursor->GetNextRecord(record.data()) == ARCA_NONE)
            if (GetInt(*FCursor, record.data(), "ID") == Id) {
                // Passing true starts an edit, so each caller has to end it by modifying, deleting
                // or cancelling. A failure is recorded without stopping, since a fatal assertion
                // cannot be used in a function that returns a value.
                EXPECT_EQ(FCursor->GetCurrentRecord(record.data(), true), ARCA_NONE);
                return record;
            }
        ADD_FAILURE() << "no record " << Id;
        return record;
    }
    bool Verified(int32_t Id)
    {
        const std::vector<uint8_t> record = Edit(Id);
        // The edit is given up at once; the check needs just the field values, which the buffer
        // still holds.
        FCursor->CancelRecord();
        return FCursor->VerifyTextIndexWords(record.data());
    }
    void Modify(std::vector<uint8_t> &Record)
    {
        // The BLOB must stay open until the record is posted, because the post takes the new memo
        // text from it.
        FCursor->ModifyRecord(Record.data());
        Release(Record);
    }
    // No stored record is involved: the search words are matched with the text passed in.
    bool Search(const std::string &Words, const std::string &Text)
    {
        return FCursor->TextSearch(2, "TITOLO", Words.data(), static_cast<int32_t>(Words.size()),
                                   Text.data(), static_cast<int32_t>(Text.size()));
    }
    int32_t Occurs(const std::string &Words, const std::string &Text)
    {
        return FCursor->TextOccurs(2, "TITOLO", Words.data(), static_cast<int32_t>(Words.size()),
                                   Text.data(), static_cast<int32_t>(Text.size()));
    }
    std::unique_ptr<TDataCursor> FCursor;
};

TEST_F(CursorTextIndexTest, SearchMatchesWordsPrefixesAndSkipsStopWords)
{
    struct TCase {
        const char *Words;
        const char *Text;
        bool Found;
    };
    // Several words must all occur, without regard to case, and a star matches any ending. Stop
    // words are dropped from the search, so "the" leaves nothing to look for and matches like an
    // empty search. An apostrophe joins its neighbours: "cat's" becomes CATS.
    const TCase Cases[] = {
        {"cat dog", "the cat and the dog", true},
        {"cat dog", "a cat alone", false},
        {"the", "nothing in common", true},
        {"", "anything", true},
        {"ca*", "Cattle", true},
        {"CAT", "a cat", true},
        {"dog*", "a cat", false},
        {"cats", "The cat's toy", true},
        {"l'albero", "sotto L'ALBERO", true},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(Search(Case.Words, Case.Text), Case.Found) << Case.Words << " in " << Case.Text;
}

TEST_F(CursorTextIndexTest, OccurrencesAddUpOverSearchWords)
{
    EXPECT_EQ(Occurs("ca*", "cat cattle cat"), 3);
    EXPECT_EQ(Occurs("cat", "cat cattle cat"), 2);
    // THE is not counted, CAT occurs twice and DOG not at all: 2 + 0. Unlike in a search, a
    // missing word does not spoil the result.
    EXPECT_EQ(Occurs("the cat dog", "the cat, the cat"), 2);
    EXPECT_EQ(Occurs("dog", "cat"), 0);
}

TEST_F(CursorTextIndexTest, KeysFollowInsertsModificationsAndDeletes)
{
    Add(1, "The cat's toy");
    EXPECT_EQ(TextKeys(), 2); // CATS and TOY; THE is a stop word
    EXPECT_TRUE(Verified(1));

    std::vector<uint8_t> record = Edit(1);
    SetText(*FCursor, record, "TITOLO", "red green");
    Modify(record);
    record = Edit(1);
    SetText(*FCursor, record, "TITOLO", "green blue");
    Modify(record);
    // The second edit keeps GREEN and trades RED for BLUE, so the count stays at two.
    EXPECT_EQ(TextKeys(), 2);
    EXPECT_TRUE(Verified(1));

    Add(2, {}, "Una nota sulla casa");
    // None of the four Italian words is a stop word, so the memo adds 4 to the 2 keys of record 1.
    EXPECT_EQ(TextKeys(), 6);
    // An edit that leaves the memo alone leaves its keys alone.
    record = Edit(2);
    SetText(*FCursor, record, "TITOLO", "tetto");
    Modify(record);
    EXPECT_EQ(TextKeys(), 7);
    EXPECT_TRUE(Verified(2));

    record = Edit(2);
    SetNote(record, "casa");
    Modify(record);
    // The memo's four old keys go and CASA comes: 7 - 4 + 1 = 4.
    EXPECT_EQ(TextKeys(), 4);
    EXPECT_TRUE(Verified(2));

    record = Edit(1);
    FCursor->DeleteRecord(record.data());
    EXPECT_EQ(TextKeys(), 2);
    record = Edit(2);
    FCursor->DeleteRecord(record.data());
    EXPECT_EQ(TextKeys(), 0);
}

TEST_F(CursorTextIndexTest, LongWordsAreCutAndMissingKeysFailVerification)
{
    Add(1, {}, std::string(70, 'a') + " " + std::string(61, 'a') + "b");
    // Both words agree in their first 61 letters: one key.
    EXPECT_EQ(TextKeys(), 1);
    std::vector<uint8_t> record = Edit(1);
    EXPECT_TRUE(FCursor->VerifyTextIndexWords(record.data()));
    FCursor->CancelRecord();
    FCursor->DeleteTextIndexWords(record.data());
    EXPECT_EQ(TextKeys(), 1) << "the memo's keys go only with a modified BLOB";
    // The new title is in the buffer alone and was never posted, so NUOVO has no key and
    // verification fails.
    SetText(*FCursor, record, "TITOLO", "nuovo");
    EXPECT_FALSE(FCursor->VerifyTextIndexWords(record.data()));
}

TEST_F(CursorTextIndexTest, TheTextIndexIsRebuiltFromTheRecordsAndTheirStoredMemos)
{
    Add(1, "primo titolo", "nota del primo rogito");
    // A memo over several BLOB blocks is read back whole from its chain.
    Add(2, "secondo", "una nota lunga " + std::string(1200, 'x') + " fine");
    Add(3, "terzo titolo");
    const int Keys = TextKeys();
    // The old cursor has to go first: an assignment alone would run the exclusive Open while the
    // shared cursor still holds the table.
    FCursor.reset();
    FCursor = Open("NOTIZIE", true);
    FCursor->DataTable()->EmptyIndex();
    ASSERT_EQ(TextKeys(), 0);
    FCursor->SetIndexPos(255);
    const auto EachRecord = [&](const std::function<void(std::vector<uint8_t> &)> &Visit) {
        std::vector<uint8_t> record = Blank(*FCursor);
        FCursor->SetToBegin();
        // The visits are counted because a walk that finds no record would otherwise pass without
        // testing anything.
        int Visited = 0;
        while (FCursor->GetNextRecord(record.data()) == ARCA_NONE) {
            ASSERT_EQ(FCursor->GetCurrentRecord(record.data(), false), ARCA_NONE);
            Visit(record);
            ++Visited;
        }
        EXPECT_EQ(Visited, 3);
    };
    // Verification must fail before the words are added; otherwise its success in the second pass
    // would prove nothing about AddTextIndexWords.
    EachRecord([&](std::vector<uint8_t> &Record) {
        EXPECT_FALSE(FCursor->VerifyTextIndexWords(Record.data()));
        FCursor->AddTextIndexWords(Record.data());
    });
    EXPECT_EQ(TextKeys(), Keys);
    EachRecord([&](std::vector<uint8_t> &Record) {
        EXPECT_TRUE(FCursor->VerifyTextIndexWords(Record.data()));
    });
    EXPECT_EQ(FCursor->IndexPos(), 255) << "the rebuild leaves the cursor's order alone";
}

TEST_F(CursorTextIndexTest, AMemoPostedAgainInANewRecordIndexesItsWordsAgain)
{
    std::vector<uint8_t> record = Blank(*FCursor);
    SetInt(*FCursor, record, "ID", 1);
    SetNote(record, "rogito notarile");
    FCursor->AppendRecord(record.data());
    // The buffer still carries the open memo of the first append. The second record has to get
    // keys of its own, two words for each of two records, which makes the four expected below.
    SetInt(*FCursor, record, "ID", 2);
    FCursor->AppendRecord(record.data());
    Release(record);
    EXPECT_EQ(TextKeys(), 4);
    EXPECT_TRUE(Verified(2));
}

TEST_F(CursorTextIndexTest, ARecordPurgedByAnIndexBuildTakesItsWordsAndBlobsAlong)
{
    Add(1, "primo titolo", "nota del primo");
    Add(1, "secondo titolo", "nota del secondo");
    // Each record has 2 title words and 3 memo words. Words that both records share, such as
    // TITOLO, count once for each record.
    EXPECT_EQ(TextKeys(), 10); // the title's and the memo's words are keys of their own
    FCursor.reset();
    FCursor = Open("NOTIZIE", true);
    TIndexDefinition Unique;
    Unique.IndexName = "PERID";
    Unique.KeyUnique = true;
    // Both records have ID 1, so a unique index on field 1 can keep just one of them.
    Unique.KeyFields[0] = 1;
    FCursor->AddSecondaryIndex(Unique, true, false, false);
    EXPECT_EQ(FCursor->RecordCount(), 1);
    // Either record leaves 2 + 3 = 5 keys, so the count does not depend on which one was purged.
    EXPECT_EQ(TextKeys(), 5);

    // The purged record's slot comes back with its emptied chain.
    Add(2, "terzo");
    FCursor->SetIndexPos(PhysicalOrderPos);
    FCursor->SetToBegin();
    std::vector<uint8_t> record = Blank(*FCursor);
    // Of the two records left, one has its memo and the new one has none. Text left over from the
    // purged record would make this 0.
    int Empty = 0;
    while (FCursor->GetNextRecord(record.data()) == ARCA_NONE) {
        int32_t Size = 0;
        FCursor->OpenBlob(NoteField, record.data(), TDataCursor::bmRead, false, false, Size);
        Empty += Size == 0;
        FCursor->FreeBlob(NoteField, record.data(), false, false);
    }
    EXPECT_EQ(Empty, 1);
}

TEST_F(CursorTextIndexTest, FiltersFindMemoWordsThroughTheIndexAsRecordByRecord)
{
    Add(1, "uno", "the cat sleeps");
    Add(2, "due", "a dog");
    Add(3, "tre", "Cattle and CAT");
    Add(4, "quattro");
    struct TCase {
        const char *Text;
        std::vector<int32_t> Ids;
    };
    // The second form reads every record: its OR has no index.
    const TCase Cases[] = {
        {"TEXTSEARCH('cat' IN TESTO)", {1, 3}},
        {"TEXTSEARCH('cat' IN TESTO) OR ID + 0 < 0", {1, 3}},
        {"TEXTSEARCH('catt*' IN TESTO)", {3}},
        {"TEXTSEARCH('catt*' IN TESTO) OR ID + 0 < 0", {3}},
        {"TEXTSEARCH('the' IN TESTO)", {1, 2, 3, 4}},
        {"TEXTSEARCH('the' IN TESTO) OR ID + 0 < 0", {1, 2, 3, 4}},
    };
    // Each pair of filters must find the same records: ID + 0 < 0 is false for IDs 1 to 4, so it
    // changes the way of reading but not the result. A search for the stop word alone accepts
    // record 4 too, which has no memo.
    for (const TCase &Case : Cases) {
        int32_t Handle = 0;
        FCursor->AddFilter(nullptr, Case.Text, Handle, false, false, true, false, nullptr, true,
                           nullptr);
        FCursor->ActivateFilter(Handle);
        std::vector<int32_t> Ids = Walk(*FCursor);
        // The order of the walk is not what is tested, so the IDs are sorted before the
        // comparison.
        std::sort(Ids.begin(), Ids.end());
        EXPECT_EQ(Ids, Case.Ids) << Case.Text;
        FCursor->DropFilter(Handle);
    }
    // A record written under the filter is tested on its memo's words.
    int32_t Handle = 0;
    FCursor->AddFilter(nullptr, "TEXTSEARCH('cat' IN TESTO)", Handle, false, false, true, false,
                       nullptr, true, nullptr);
    FCursor->ActivateFilter(Handle);
    // Edit walks under the active filter and reaches matching records alone. Record 1 keeps its
    // memo and stays visible; record 3 is found while it still matches and drops out once its memo
    // is replaced.
    std::vector<uint8_t> record = Edit(1);
    SetText(*FCursor, record, "TITOLO", "primo");
    Modify(record);
    record = Edit(3);
    SetNote(record, "no more");
    Modify(record);
    EXPECT_EQ(Walk(*FCursor), std::vector<int32_t>{1});
    FCursor->DropFilter(Handle);
}

} // namespace
} // namespace storage::testing
