/*
 * Checks that text index parameters are stored with a table and read back, that damaged parameter
 * pages are reported, and that two kinds of stored data, file headers and length-prefixed replies,
 * are read correctly. The parameter tests set values through one cursor, let it go out of scope,
 * and read them through a new one, so the values have to pass through the file. The damage test
 * writes into the index file between two openings.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include "base/little_endian.h"

#include <fstream>

namespace storage::testing
{
namespace
{

class CursorTextParamsTest : public CursorTest
{
protected:
    void SetUp() override { MakeTable("TESTI", {Field("ID", ftInteger)}, {}, {}, 1024); }
    std::vector<std::string> Words(const TLocaleStringList &List)
    {
        std::vector<std::string> words;
        for (int i = 0; i < List.Count(); ++i)
            words.push_back(List.Strings(i));
        return words;
    }
};

TEST_F(CursorTextParamsTest, ATableWithoutStoredParametersHasTheEngineDefaults)
{
    auto cursor = Open("TESTI");
    std::vector<std::string> stopWords;
    TCharSet space;
    TCharSet include;
    TDataEngine::GetDefaultTextIndexParams(stopWords, space, include);
    // The default stop words are compared by number alone, the two character sets by content.
    EXPECT_EQ(cursor->TextStopWords().Count(), 22);
    EXPECT_TRUE(cursor->TextSpaceChars() == space);
    EXPECT_TRUE(cursor->TextIncludeChars() == include);
}

TEST_F(CursorTextParamsTest, ParametersSetAndClosedAreReadBackAcrossPagesWithoutSplitPieces)
{
    // Enough words for several pages of 1,011 bytes; lengths vary so that
    // pieces meet the page ends at every offset.
    std::vector<std::string> words;
    // For i = 14 this gives two letters o and the number, "oo14"; the number keeps the words
    // distinct.
    for (int i = 0; i < 300; ++i)
        words.push_back(std::string(1 + i % 13, static_cast<char>('a' + i % 26)) +
                        std::to_string(i));
    // One word as long as the data part of a page, the 1,011 bytes named above.
    words.push_back(std::string(1011, 'x'));
    TCharSet space;
    space.Include(' ');
    space.Include(',');
    TCharSet include;
    include.Include('@');
    {
        auto cursor = Open("TESTI");
        cursor->SetTextIndexParams(&words, space, include);
    }
    auto cursor = Open("TESTI");
    const int32_t root = cursor->DataTable()->GetDataRootPageNumber(TextIndexSlot);
    ASSERT_NE(root, 0);
    // The expected words go through the same list type as the stored ones, so both sides follow
    // its ordering rules.
    TLocaleStringList expected;
    for (const std::string &word : words)
        expected.Add(word);
    EXPECT_EQ(Words(cursor->TextStopWords()), Words(expected));
    EXPECT_TRUE(cursor->TextSpaceChars() == space);
    EXPECT_TRUE(cursor->TextIncludeChars() == include);
    EXPECT_GT(cursor->DataTable()->PhysicalPagesUsed(), 4);
}

TEST_F(CursorTextParamsTest, ADamagedParameterPageIsReportedAsCorruptIndexPages)
{
    const std::vector<std::string> words = {"il", "la"};
    {
        auto cursor = Open("TESTI");
        cursor->SetTextIndexParams(&words, TCharSet{}, TCharSet{});
    }
    int32_t root = 0;
    {
        auto cursor = Open("TESTI");
        root = cursor->DataTable()->GetDataRootPageNumber(TextIndexSlot);
    }
    const struct {
        int32_t Offset;
        int32_t Value;
    } damages[] = {{0, -1}, {4, 5000}, {0, 400}};
    for (const auto &damage : damages) {
        {
            // Opening for both reading and writing keeps the file's contents. The block closes the
            // stream, so the bytes are in the file before the next cursor opens it.
            std::fstream file(Path("TESTI.idx"), std::ios::in | std::ios::out | std::ios::binary);
            // Pages count from 1, so root 1 would start right after the file header. The damage
            // goes behind the page's own header, into the parameter data.
            file.seekp(IndexFileHeaderSize + (root - 1) * 1024 + TPageHeader::Size + damage.Offset);
            uint8_t bytes[4];
            base::putI32(bytes, damage.Value);
            file.write(reinterpret_cast<const char *>(bytes), 4);
        }
        auto cursor = Open("TESTI");
        // Opening the table succeeds, and the error comes when the stop words are asked for.
        EXPECT_EQ(ErrorCodeOf([&] { cursor->TextStopWords(); }), ARCA_INDEXCORRUPT)
            << damage.Offset << " " << damage.Value;
    }
}

TEST_F(CursorTextParamsTest, HeaderValuesOfAClosedCursorComeFromTheDataFile)
{
    TDataCursor cursor(FDirectory);
    cursor.SetTableName("TESTI");
    EXPECT_EQ(cursor.IndexPageSize(), 1024);
    // 1,024 bytes of page less 13 that are not available for data.
    EXPECT_EQ(cursor.IndexPageBufferSize(), 1011);
    EXPECT_EQ(cursor.BlobBlockBufferSize(), 512 - 18);
    EXPECT_EQ(cursor.VersionNum(), "4.00");
    EXPECT_EQ(cursor.UserMajorVersion(), 1);
    // Reading the header values must not leave the table open.
    EXPECT_FALSE(FDirectory->HasOpenTables());
}

TEST_F(CursorTextParamsTest, ReplyItemsAreReadWithinTheReply)
{
    TDataCursor cursor(FDirectory);
    std::vector<uint8_t> reply(TDataCursor::ReplyHeaderSize, 0);
    // An item is a 32-bit length followed by that many bytes, so an empty item still takes 4.
    const auto Item = [&](const std::string &Bytes) {
        uint8_t length[4];
        base::putI32(length, static_cast<int32_t>(Bytes.size()));
        reply.insert(reply.end(), length, length + 4);
        reply.insert(reply.end(), Bytes.begin(), Bytes.end());
    };
    Item("abcd");
    Item("");
    Item("xyz");
    // The last item now has its length of 3 but two of its bytes, which leaves 4 + 2 = 6 bytes
    // once the first two items are read.
    reply.resize(reply.size() - 1);
    cursor.SetLocalReply(reply);
    char out[8] = {};
    EXPECT_EQ(cursor.LocalUnpack(out, sizeof out), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(cursor.LocalSkip(), 0);
    EXPECT_EQ(cursor.LocalRemaining(), 6);
    EXPECT_EQ(ErrorCodeOf([&] { cursor.LocalUnpack(out, sizeof out); }), ARCA_UNCOMPRESS);
    // Three bytes after the header are too few even for a length.
    cursor.SetLocalReply(std::vector<uint8_t>(TDataCursor::ReplyHeaderSize + 3, 0));
    EXPECT_EQ(ErrorCodeOf([&] { cursor.LocalSkip(); }), ARCA_UNCOMPRESS);
}

} // namespace
} // namespace storage::testing
