/*
 * Exercises the index file of a table: which definitions it accepts or refuses, what a header
 * check rejects and a header repair changes, and how pages travel between cache and disk. Tests
 * start from a newly created table in a scratch folder, build definitions with a small helper and
 * register them through the table's index object. Repair findings are read back from the cursor's
 * log, so the wording and order of the messages are pinned too. The page tests write a root leaf,
 * close the table and read it through a second table object opened on the same folder.
 */
#include "table_files_fixture.h"

namespace storage::testing
{
namespace
{

// Leaves KeySize unset, so a test that needs a valid header must fill it in itself. Field numbers
// count from 1; 0 marks an empty position.
TIndexDefinition Index(const std::string &Name, std::vector<int16_t> Fields, bool Unique = false)
{
    TIndexDefinition index;
    index.IndexName = Name;
    index.KeyUnique = Unique;
    index.KeyFieldCount = static_cast<uint8_t>(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i)
        index.KeyFields[i] = Fields[i];
    return index;
}

class IndexFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Field numbers follow this order and the tests use them bare: 1 is the integer, 2 the
        // 40-character string, 3 the graphic blob, 4 the memo, 5 the 512-character string, 6 the
        // BCD number.
        Table.Create(Folder.Root().string(),
                     {Field("NUMERO", ftInteger), Field("NOME", ftString, 40),
                      Field("FOTO", ftBlob, 0, fstGraphic), Field("TESTO", ftBlob, 0, fstMemo),
                      Field("LUNGO", ftString, 512), Field("CIFRA", ftBcd, 0, 0, 2)});
    }
    // The tests that close Table through WriteRootLeaf open it again as their last step, so this
    // finds it open.
    void TearDown() override { Table.Close(); }

    // Page 1 becomes the root leaf of a compressed index on NOME holding
    // Keys keys "Aa", "Ba", ... with record numbers 1, 2, ...; the table is
    // then flushed and closed.
    void WriteRootLeaf(int Keys)
    {
        TIndexDefinition byName = Index("PerNome", {2});
        // 40 characters and a terminator, one flag byte, and the four-byte tail of a non-unique
        // key: 46, the length of the key vectors below.
        byName.KeySize = 41 + 1 + 4;
        byName.KeyCompressionType = kcFull;
        Table.Index.AddSecondaryIndex(byName);
        TestCursor cursor;
        TBuffer *buffer = nullptr;
        // A failing ASSERT leaves only this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Table.Index.GetBuffer(&cursor, 1, buffer, rdNone, false, 1));
        auto *page = static_cast<TPage *>(buffer);
        page->SetPageType(ptRootLeaf);
        for (int i = 0; i < Keys; ++i) {
            std::vector<uint8_t> key(46, 0);
            // The flag byte comes first and the string starts at byte 1, which is where the
            // reading test looks for the letter.
            key[0] = 1;
            key[1] = static_cast<uint8_t>('A' + i % 26);
            key[2] = static_cast<uint8_t>('a' + i / 26);
            // Keys go in by insertion order, not sorted: i = 25 gives "Za" and i = 26 gives "Ab"
            // after it. The reading test finds key i at position i + 1.
            int position = i;
            page->InsertKey(key.data(), position);
            page->SetRecordNumber(position, i + 1);
            page->AdjustCompressedSize(position, true, false);
        }
        Table.Index.SetRootPageNumber(1, 1);
        // The page is handed back before the flush; the root number and the keys must both reach
        // the file for the reopened table to find them.
        Table.Index.PutBuffer(page);
        Table.Flush();
        Table.Close();
    }

    ScratchFolder Folder;
    TestTable Table;
};

TEST_F(IndexFileTest, KeySizesAddAFlagByteToEachFieldAndATailToNonUniqueKeys)
{
    struct Case {
        std::vector<int16_t> Fields;
        int Size;
    };
    // The integer takes 4 + 1 bytes, the BCD number is keyed in 8 + 1, and the string in 41 + 1 =
    // 42. The negative numbers, which are no column of the table, come to 5 and 17.
    const Case cases[] = {{{1}, 5}, {{-1}, 5}, {{-2}, 17}, {{6}, 9}, {{1, 2}, 5 + 42}};
    for (const Case &c : cases)
        EXPECT_EQ(Table.Index.KeyFieldsSize(Index("X", c.Fields)), c.Size);
    // The non-unique form carries four bytes more.
    TIndexDefinition byNumber = Index("PerNumero", {1});
    byNumber.KeySize = 5 + 4;
    Table.Index.AddSecondaryIndex(byNumber);
    // CheckHeader reports a bad header by throwing, so returning normally is the assertion: 9 is
    // the right size here.
    Table.Index.CheckHeader();
}

TEST_F(IndexFileTest, AThirdOfThePageBoundsTheKeys)
{
    // 4,096-byte pages: a third of 4,083 data bytes is 1,361.
    TIndexDefinition wide = Index("Largo", {5, 5, 5});
    // Each 512-character field needs 512 + 1 + 1 = 514 bytes, so 1,546 is the correct sum and only
    // the page bound is broken. The message below quotes 1,542, the size without the four-byte
    // tail.
    wide.KeySize = static_cast<uint16_t>(3 * 514 + 4);
    Table.Index.AddSecondaryIndex(wide);
    TestCursor cursor;
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.CheckHeader(); }), ARCA_HEADERCORRUPT);
    // The result is false because something was found, even though the repair has dealt with it.
    EXPECT_FALSE(Table.Index.RepairHeader(&cursor, false));
    EXPECT_EQ(cursor.Log,
              std::vector<std::string>{
                  "Invalid key size of 1542 for index Largo, error fixed and index removed"});
    EXPECT_EQ(Table.Index.IndexCount(), 0);
}

TEST_F(IndexFileTest, SecondaryIndexesAreLimitedAndNamed)
{
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddSecondaryIndex(Index("", {1})); }),
              ARCA_INDEXNAMEREQUIRED);
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddSecondaryIndex(Index("1Indice", {1})); }),
              ARCA_INVALIDINDEXNAME);
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddSecondaryIndex(Index("PerFoto", {3})); }),
              ARCA_SEARCHCOLREQD);
    // Thirty secondary indexes fit and the next is refused. Root pages 101 to 130 tag each index,
    // so that the deletion below can be followed.
    for (int i = 1; i <= 30; ++i) {
        TIndexDefinition index = Index("_Indice" + std::to_string(i), {1});
        Table.Index.AddSecondaryIndex(index);
        Table.Index.SetRootPageNumber(i, 100 + i);
    }
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddSecondaryIndex(Index("Altro", {1})); }),
              ARCA_INDEXLIMIT);
    // Field 3 is a blob: the primary index is held to the same rule on searchable fields as the
    // secondary ones.
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddPrimaryIndex(Index("", {3})); }),
              ARCA_SEARCHCOLREQD);
    // Later indexes move down one slot together with their root pages: number 30 becomes 29 and
    // keeps root 130, while the vacated slot 30 reads 0.
    Table.Index.DeleteIndex(3, true);
    EXPECT_EQ(Table.Index.IndexCount(), 29);
    EXPECT_EQ(Table.Index.GetIndexDefinition(29).IndexName, "_Indice30");
    EXPECT_EQ(Table.Index.GetRootPageNumber(29), 130);
    EXPECT_EQ(Table.Index.GetRootPageNumber(30), 0);
    EXPECT_TRUE(Table.Index.IndexExists("_INDICE4"));
    EXPECT_FALSE(Table.Index.IndexExists("_Indice3"));
    // Names collide regardless of case and surrounding blanks. With 29 indexes left, the limit
    // cannot be the error reported.
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddSecondaryIndex(Index(" _indice4 ", {1})); }),
              ARCA_INDEXEXISTS);
}

TEST_F(IndexFileTest, OnlyOneUserPrimaryIndex)
{
    EXPECT_TRUE(Table.Index.AutoPrimaryIndex());
    TIndexDefinition primary = Index("ignorato", {1});
    // Flag byte plus four integer bytes; a primary key is unique and has no tail.
    primary.KeySize = 5;
    Table.Index.AddPrimaryIndex(primary);
    EXPECT_FALSE(Table.Index.AutoPrimaryIndex());
    // Slot 0 drops the name it was given and becomes unique although the definition said
    // otherwise.
    EXPECT_TRUE(Table.Index.GetIndexDefinition(0).IndexName.empty());
    EXPECT_TRUE(Table.Index.GetIndexDefinition(0).KeyUnique);
    EXPECT_EQ(ErrorCodeOf([&] { Table.Index.AddPrimaryIndex(primary); }), ARCA_PRIMARYKEYREDEFINE);
    // Deleting the user's primary index brings the automatic one back, so the header still passes
    // its check.
    Table.Index.DeleteIndex(0, false);
    EXPECT_TRUE(Table.Index.AutoPrimaryIndex());
    Table.Index.CheckHeader();
}

TEST_F(IndexFileTest, TheFullTextSlotMustBeSysText)
{
    TestTable fresh("NUOVA");
    fresh.Data.SetFileName(Folder.Path("NUOVA.dat"));
    fresh.Data.CreateFile();
    fresh.Data.UpdateHeader(0, 1, 0, 512, 4096, "", {}, false, 0);
    std::vector<TFieldDefinition> fields = {Field("A", ftInteger)};
    fields[0].FieldNum = 1;
    fields[0].Offset = 25;
    fresh.Data.SetFieldDefinitions(1, fields.data());
    fresh.Index.SetFileName(Folder.Path("NUOVA.idx"));
    fresh.Index.CreateFile();
    // With slot 0 valid, the one finding left for the repair is the full text slot, which this
    // hand-built file never received.
    fresh.Index.SetIndexDefinition(0, TIndexFile::AutomaticPrimaryIndex());
    EXPECT_EQ(ErrorCodeOf([&] { fresh.Index.CheckHeader(); }), ARCA_HEADERCORRUPT);
    TestCursor cursor;
    EXPECT_FALSE(fresh.Index.RepairHeader(&cursor, false));
    // The gap before the comma is where the name of the index goes: the slot has none.
    EXPECT_EQ(cursor.Log,
              std::vector<std::string>{"Invalid index definition for index , error fixed"});
    fresh.Index.CheckHeader();
    fresh.Close();
}

TEST_F(IndexFileTest, RepairHeaderMendsDefinitions)
{
    TIndexDefinition byName = Index("PerNome", {2, 0, 1});
    // The list now reads 2, 0, 1, 2 with a count of 3: a hole in the middle and a field beyond the
    // count.
    byName.KeyFields[3] = 2;
    byName.KeySize = 99;
    Table.Index.AddSecondaryIndex(byName);
    TIndexDefinition twice = Index("pernome", {1});
    twice.KeySize = 9;
    // AddSecondaryIndex would refuse a name differing only in case, so the duplicate is written
    // over an accepted index. The finding of key size 0 shows that the update does not carry the 9
    // across.
    Table.Index.AddSecondaryIndex(Index("Altro", {1}));
    Table.Index.UpdateIndexDefinition(2, twice);
    TIndexDefinition text = Table.Index.GetIndexDefinition(TextIndexSlot);
    text.KeyFields[0] = 4;
    text.KeyFields[1] = 1;
    text.KeyFieldCount = 2;
    Table.Index.SetIndexDefinition(TextIndexSlot, text);
    Table.Index.SetNextFreePageNumber(7);

    TestCursor cursor;
    // With true the findings are only reported; the next call meets the same faults again and
    // mends them.
    EXPECT_FALSE(Table.Index.RepairHeader(&cursor, true));
    const std::vector<std::string> findings = {
        "Invalid free index page pointer",
        "Invalid field number 0 in index PerNome",
        "Invalid key size of 99 for index PerNome",
        "Invalid key field count of 3 for index PerNome",
        "Duplicate index name for index pernome",
        "Invalid key size of 0 for index pernome",
        "Invalid field type INTEGER in index Sys Text",
    };
    EXPECT_EQ(cursor.Log, findings);
    cursor.Log.clear();
    EXPECT_FALSE(Table.Index.RepairHeader(&cursor, false));
    EXPECT_EQ(cursor.Log[1], "Invalid field number 0 in index PerNome, error fixed and field "
                             "removed from index");
    EXPECT_EQ(Table.Index.GetIndexDefinition(1).KeyFieldCount, 3);
    // Closing the hole leaves fields 2, 1, 2, hence three fields and 42 + 5 + 42 + 4 = 93 bytes.
    EXPECT_EQ(Table.Index.GetIndexDefinition(1).KeySize, 42 + 5 + 42 + 4);
    EXPECT_EQ(Table.Index.GetIndexDefinition(2).IndexName, "_pernome");
    EXPECT_EQ(Table.Index.GetIndexDefinition(TextIndexSlot).KeyFields[0], 4);
    EXPECT_EQ(Table.Index.GetIndexDefinition(TextIndexSlot).KeyFields[1], 0);
    cursor.Log.clear();
    // The free page pointer is only reported: the table's repair rebuilds.
    EXPECT_FALSE(Table.Index.RepairHeader(&cursor, true));
    EXPECT_EQ(cursor.Log, std::vector<std::string>{"Invalid free index page pointer"});
}

TEST_F(IndexFileTest, PagesGoThroughTheCacheAndComeBackFromDisk)
{
    ASSERT_NO_FATAL_FAILURE(WriteRootLeaf(50));
    TestCursor cursor;
    TBuffer *buffer = nullptr;
    TestTable reopened;
    reopened.Open(Folder.Root().string());
    EXPECT_EQ(reopened.Index.GetRootPageNumber(1), 1);
    ASSERT_TRUE(reopened.Index.GetBuffer(&cursor, 1, buffer, rdNone, false, 1));
    auto *page = static_cast<TPage *>(buffer);
    EXPECT_EQ(page->NumberOfKeys(), 50);
    // Position 27 holds the key made with i = 26, whose first letter has come round to 'A' again.
    EXPECT_EQ(page->GetKey(27)[1], 'A' + 26 % 26);
    EXPECT_EQ(page->GetRecordNumber(50), 50);
    reopened.Index.PutBuffer(page);
    reopened.Close();
    Table.Open(Folder.Root().string());
}

// A page image that does not decode is damage every time it is asked for:
// the buffer it was being read into does not stay in the cache to stand for
// the page, empty or holding the block it held before.
TEST_F(IndexFileTest, APageThatFailsToDecodeIsNotLeftInTheCache)
{
    ASSERT_NO_FATAL_FAILURE(WriteRootLeaf(3));
    const std::string name = Table.Index.FileName();
    std::vector<uint8_t> bytes = ReadWholeFile(name);
    // A page starts with its type, and page 1 directly follows the file header.
    bytes[IndexFileHeaderSize] = ptData + 1; // page 1's type
    WriteWholeFile(name, bytes);
    TestTable reopened;
    reopened.Open(Folder.Root().string());
    TestCursor cursor;
    const int32_t cached = reopened.Index.BufferCount();
    // One attempt would not be enough: a buffer left behind by the first failure would show itself
    // when the second request found it in the cache.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TBuffer *buffer = nullptr;
        EXPECT_EQ(
            ErrorCodeOf([&] { reopened.Index.GetBuffer(&cursor, 1, buffer, rdNone, false, 1); }),
            ARCA_INDEXCORRUPT);
        EXPECT_EQ(reopened.Index.BufferCount(), cached);
    }
    reopened.Close();
    Table.Open(Folder.Root().string());
}

} // namespace
} // namespace storage::testing
