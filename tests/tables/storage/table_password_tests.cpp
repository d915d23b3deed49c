/*
 * Checks that a table password protects the files on disk and that password objects can be copied.
 * The fixture creates a table with one record, flushes and closes it; the tests then look at the
 * raw bytes and open the same files through a second TestTable. Positions in those bytes are fixed
 * offsets, so a change of the file or record layout has to be carried over here.
 */
#include "table_files_fixture.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage::testing
{
namespace
{

class EncryptedTableTest : public ::testing::Test
{
protected:
    void CreateWithRecord(const std::string &Password)
    {
        Table.Create(Folder.Root().string(), {Field("NOME", ftString, 30), Field("NOTE", ftBlob)},
                     {}, Password);
        TBuffer *record = nullptr;
        ASSERT_TRUE(Table.Data.GetBuffer(&Cursor, 0, record, rdNone, false, 1));
        // Create gives a field one byte more than its data: here byte 25 is set to 1 and the text
        // starts at 26. The 11 bytes are the text without a terminator.
        std::memcpy(record->Buffer() + 26, "Mario Rossi", 11);
        record->Buffer()[25] = 1;
        // Marked dirty while still held, before PutBuffer gives the buffer back and Flush writes.
        record->SetIsDirty(true);
        Table.Data.PutBuffer(record);
        Table.Flush();
        Table.Close();
    }
    std::string StoredName(TestTable &Reader)
    {
        TBuffer *record = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // string.
        EXPECT_TRUE(Reader.Data.GetBuffer(&Cursor, 0, record, rdNone, false, 1));
        std::string name(reinterpret_cast<const char *>(record->Buffer() + 26));
        Reader.Data.PutBuffer(record);
        return name;
    }

    // Members are destroyed in reverse order, so the table goes before the folder that holds its
    // files.
    ScratchFolder Folder;
    TestTable Table;
    TestCursor Cursor;
};

TEST_F(EncryptedTableTest, OnlyThePasswordThatMadeTheCheckValueOpensTheTable)
{
    CreateWithRecord("Segreto1");
    const std::vector<uint8_t> data = ReadWholeFile(Folder.Path("CLIENTI.dat"));
    EXPECT_EQ(data[172], 1);
    // Bytes 173 to 188 hold the check value, which must be neither the plain MD5 of the password
    // nor blank.
    const auto digest = ReferenceMD5("Segreto1", 8);
    EXPECT_NE(std::memcmp(&data[173], digest.data(), 16), 0);
    EXPECT_NE(std::vector<uint8_t>(data.begin() + 173, data.begin() + 189),
              std::vector<uint8_t>(16, 0));
    // Neither the definitions nor the record are readable on disk.
    const std::string bytes(data.begin(), data.end());
    EXPECT_EQ(bytes.find("NOME"), std::string::npos);
    EXPECT_EQ(bytes.find("Mario"), std::string::npos);
    // The header of the data file stays plain, the other headers do not.
    EXPECT_EQ(data[8], 6);
    EXPECT_NE(ReadWholeFile(Folder.Path("CLIENTI.idx"))[8], 6);
    EXPECT_NE(ReadWholeFile(Folder.Path("CLIENTI.blb"))[8], 6);

    TestTable wrongCase;
    // Both differ from the right password in case alone, so a comparison that ignored case would
    // open the table.
    wrongCase.SessionPasswords = {"segreto1", "SEGRETO1"};
    EXPECT_EQ(ErrorCodeOf([&] { wrongCase.Open(Folder.Root().string()); }),
              ARCA_NOTSUFFTABLERIGHTS);

    TestTable reader;
    // The wrong password comes first, so VerifyDigest has to go on past a mismatch.
    reader.SessionPasswords = {"altro", "Segreto1"};
    reader.Open(Folder.Root().string());
    EXPECT_EQ(reader.Data.GetFieldDefinitionByPos(1)->FieldName, "NOME");
    EXPECT_EQ(StoredName(reader), "Mario Rossi");
    reader.Index.CheckHeader();
    reader.Blob.CheckHeader();
    reader.Close();
}

TEST_F(EncryptedTableTest, APlainTableHasNoCheckValue)
{
    CreateWithRecord("");
    const std::vector<uint8_t> data = ReadWholeFile(Folder.Path("CLIENTI.dat"));
    EXPECT_EQ(data[172], 0);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 173, data.begin() + 189),
              std::vector<uint8_t>(16, 0));
    const std::string bytes(data.begin(), data.end());
    // Finding the text here shows that the same kind of search on the encrypted table could have
    // found it.
    EXPECT_NE(bytes.find("Mario Rossi"), std::string::npos);
    TestTable reader;
    reader.Open(Folder.Root().string());
    EXPECT_EQ(StoredName(reader), "Mario Rossi");
    reader.Close();
}

TEST(TablePasswordTest, CopiesShareTheCipherAndOutliveTheOriginal)
{
    TDataEngine &engine = StartedEngine();
    auto session = std::make_unique<TDataPassword>(nullptr, engine);
    session->Initialize("Chiave");
    EXPECT_TRUE(session->ComparePassword("Chiave"));
    EXPECT_FALSE(session->ComparePassword("chiave"));
    EXPECT_GT(session->DataSize(), 0);
    const TMD5Digest check = session->EncryptedDigest();
    EXPECT_TRUE(session->CompareDigest(check));

    TDataPassword table(nullptr, engine);
    table.Copy(*session);
    EXPECT_EQ(table.DataSize(), 0);
    uint8_t unit[20];
    for (int i = 0; i < 20; ++i)
        unit[i] = static_cast<uint8_t>(i);
    uint8_t original[20];
    std::memcpy(original, unit, 20);
    session->Encrypt(unit, 20);
    // The original goes away between encrypting and decrypting, so the copy has to work without
    // it.
    session.reset();
    // The last four bytes are not a whole block and stay plain.
    EXPECT_EQ(std::memcmp(unit + 16, original + 16, 4), 0);
    EXPECT_NE(std::memcmp(unit, original, 16), 0);
    table.Decrypt(unit, 20);
    EXPECT_EQ(std::memcmp(unit, original, 20), 0);
    EXPECT_TRUE(table.CompareDigest(check));

    TDataPassword other(nullptr, engine);
    other.Initialize("Chiave ");
    EXPECT_FALSE(other.CompareDigest(check));
}

} // namespace
} // namespace storage::testing
