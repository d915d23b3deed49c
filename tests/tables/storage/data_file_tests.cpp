/*
 * Checks the table data file, and the index and blob files beside it, byte by byte and through
 * their open objects. Expected images are built by hand in Bytes and compared with what a
 * TestTable writes into a scratch folder, so a mistake shared by the writing and reading code
 * still shows up. The later tests share one fixture and cover record sizes, field limits,
 * signature checks, counters, locks and header repair. Changes made in memory have to be flushed
 * or closed before a test reads the file from disk.
 */
#include "table_files_fixture.h"

#include "base/little_endian.h"
#include "tables/storage/table_clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace storage::testing
{
namespace
{

using base::putI16;
using base::putI32;
using base::putU16;

// Bytes assembled by hand from the file layouts, independent of the codecs.
class Bytes
{
public:
    // Starts from zeros, so a comparison also demands that bytes a test does not set are zero in
    // the file.
    explicit Bytes(size_t Size) : FBytes(Size, 0) {}
    Bytes &U8(size_t At, uint8_t Value)
    {
        FBytes[At] = Value;
        return *this;
    }
    Bytes &I16(size_t At, int16_t Value)
    {
        putI16(&FBytes[At], Value);
        return *this;
    }
    // Writes four bytes whatever the width of the field in the layout. Where fields lie closer
    // together than that, calls have to go in ascending offset, because each one overwrites the
    // upper zero bytes of the one before.
    Bytes &I32(size_t At, int32_t Value)
    {
        putI32(&FBytes[At], Value);
        return *this;
    }
    // Stores a length byte followed by the characters, with no terminator. "Rossi" at 378 puts 5
    // in byte 378 and the letters in 379 to 383. The length has to fit in one byte, and the text
    // has to end inside the buffer.
    Bytes &Text(size_t At, const std::string &Value)
    {
        FBytes[At] = static_cast<uint8_t>(Value.size());
        std::memcpy(&FBytes[At + 1], Value.data(), Value.size());
        return *this;
    }
    Bytes &Raw(size_t At, const uint8_t *Value, size_t Size)
    {
        std::memcpy(&FBytes[At], Value, Size);
        return *this;
    }
    const std::vector<uint8_t> &Get() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};

// Copies Size bytes starting at At. There is no bounds check, so callers first assert the size of
// the file or stay inside a known one.
std::vector<uint8_t> Slice(const std::vector<uint8_t> &From, size_t At, size_t Size)
{
    return std::vector<uint8_t>(From.begin() + static_cast<std::ptrdiff_t>(At),
                                From.begin() + static_cast<std::ptrdiff_t>(At + Size));
}

// One field for each case the layout has to show: a required string with a default, decimals, a
// blob with subtype and compression. The order matters, because positions and offsets in the
// expected definitions follow from it.
std::vector<TFieldDefinition> GoldenFields()
{
    TFieldDefinition memo = Field("NOTE", ftBlob, 0, fstMemo);
    memo.Compression = 6;
    TFieldDefinition name = Field("NOME", ftString, 20);
    name.Required = true;
    name.Default = "Rossi";
    return {
        Field("ID", ftInteger), name, Field("IMPORTO", ftBcd, 0, 0, 2), Field("ATTIVO", ftBoolean),
        Field("DATA", ftDate),  memo};
}

TIndexDefinition ByName()
{
    TIndexDefinition index;
    index.IndexName = "PerNome";
    // The 21 is the data size of NOME, a 20-character string plus one byte. The sum, 26, is what
    // the test expects at offset 61 of the stored definition.
    index.KeySize = 21 + 1 + 4;
    index.KeyCaseInsensitive = true;
    index.KeyCompressionType = 3;
    index.KeyFieldCount = 1;
    // Field numbers count from 1, so 2 is NOME.
    index.KeyFields[0] = 2;
    return index;
}

// Pins the clock and the time zone, since the header stores a local time stamp and would otherwise
// differ with each run and machine. Both are process-wide, so TearDown has to put them back for
// the tests that follow.
class GoldenTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        SavedZone = zone ? zone : "";
        // Kept apart from the text because an unset TZ and an empty one are different states, and
        // SavedZone is empty for both.
        HadZone = zone != nullptr;
        ::setenv("TZ", "Europe/Rome", 1);
        ::tzset();
        // 15 March 2026, 10:30 UTC: 11:30 in Rome.
        SetTableFilesClock([] { return std::time_t(1773570600); });
    }
    void TearDown() override
    {
        SetTableFilesClock({});
        if (HadZone)
            ::setenv("TZ", SavedZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::string SavedZone;
    bool HadZone = false;
    ScratchFolder Folder;
};

TEST_F(GoldenTableTest, TheThreeFilesHoldExactlyTheLayouts)
{
    TestTable table;
    table.Create(Folder.Root().string(), GoldenFields(), {ByName()});
    // Closing comes before the reads, so that the files on disk are complete.
    table.Close();
    const auto signature = ReferenceMD5(BuiltInSignature, std::strlen(BuiltInSignature));

    const std::vector<uint8_t> data = ReadWholeFile(Folder.Path("CLIENTI.dat"));
    // A 512-byte header and six field definitions of 768 bytes give 5,120 bytes. No record has
    // been added yet.
    ASSERT_EQ(data.size(), 512u + 6 * 768);
    Bytes header(512);
    header.I32(0, 1).U8(8, 6).Raw(9, signature.data(), 16).I32(29, 1).I32(37, -1);
    // The writes at 45, 47, 49 and 51 overlap on purpose. I32(45, 104) covers bytes 45 to 48, then
    // I32(47, 6) replaces 47 and 48, and so on, leaving 104, 6 and 1 in two bytes each. The 104 is
    // the record length: the last field starts at 95 and takes 1 + 8 bytes.
    header.I32(45, 104).I32(47, 6).I32(49, 1).I32(51, 512).I32(59, 4096);
    header.Text(71, "Tabella di prova").I16(193, 1).U8(197, 1);
    // The time stamp: 2026-03-15 11:30 local, in days from 1899-12-30,
    // less the 693,594 days a reader adds back.
    std::vector<uint8_t> expected = header.Get();
    base::putF64(&expected[63], 46096.0 + 11.5 / 24.0 - 693594.0);
    std::vector<uint8_t> actual = Slice(data, 0, 512);
    // The stamp is a floating-point day count, so it is compared with a tolerance. Its eight bytes
    // are then overwritten with the expected ones, which lets the whole header be compared
    // exactly.
    EXPECT_NEAR(base::getF64(&actual[63]), base::getF64(&expected[63]), 1e-9);
    std::memcpy(&actual[63], &expected[63], 8);
    EXPECT_EQ(actual, expected);

    struct FieldBytes {
        const char *Name;
        uint8_t Type;
        uint8_t SubType;
        uint16_t Length;
        uint8_t Decimals;
        uint16_t DataSize;
        uint16_t Offset;
    };
    // Offsets start at 25, behind the fixed part of a record, and each field takes one byte more
    // than its data size: 25 + 1 + 4 = 30 for NOME, 30 + 1 + 21 = 52 for IMPORTO.
    const FieldBytes fields[] = {{"ID", 6, 0, 0, 0, 4, 25},       {"NOME", 1, 0, 20, 0, 21, 30},
                                 {"IMPORTO", 8, 0, 0, 2, 34, 52}, {"ATTIVO", 4, 0, 0, 0, 2, 87},
                                 {"DATA", 2, 0, 0, 0, 4, 90},     {"NOTE", 3, 22, 0, 0, 8, 95}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(fields[i].Name);
        Bytes definition(768);
        definition.I16(0, static_cast<int16_t>(i + 1)).Text(2, fields[i].Name);
        definition.U8(164, fields[i].Type).U8(165, fields[i].SubType);
        // Decimals go into two places of the definition, 168 and 171.
        definition.I16(166, static_cast<int16_t>(fields[i].Length)).U8(168, fields[i].Decimals);
        definition.I16(169, static_cast<int16_t>(fields[i].DataSize)).U8(171, fields[i].Decimals);
        definition.I16(172, static_cast<int16_t>(fields[i].Offset));
        if (i == 1)
            definition.U8(174, 1).Text(378, "Rossi");
        if (i == 5)
            definition.U8(479, 6);
        EXPECT_EQ(Slice(data, 512 + 768 * static_cast<size_t>(i), 768), definition.Get());
    }

    const std::vector<uint8_t> index = ReadWholeFile(Folder.Path("CLIENTI.idx"));
    // Room for 32 definitions is reserved however few are used: 512 + 32 * 768 = 25,088.
    ASSERT_EQ(index.size(), 25088u);
    Bytes indexHeader(512);
    indexHeader.I32(0, 1).U8(8, 6).Raw(9, signature.data(), 16).I32(29, 1).U8(33, 1).U8(290, 1);
    EXPECT_EQ(Slice(index, 0, 512), indexHeader.Get());
    Bytes primary(768);
    // Key field -1 is the pseudo field RecordID, which the primary index uses when the table
    // declares none of its own.
    primary.I16(61, 5).U8(128, 1).U8(130, 1).I16(259, -1);
    EXPECT_EQ(Slice(index, 512, 768), primary.Get());
    Bytes secondary(768);
    secondary.Text(0, "PerNome").I16(61, 26).U8(127, 1).U8(129, 3).U8(130, 1).I16(259, 2);
    EXPECT_EQ(Slice(index, 512 + 768, 768), secondary.Get());
    Bytes text(768);
    text.Text(0, "Sys Text").I16(61, 68).U8(129, 3).U8(515, 1);
    EXPECT_EQ(Slice(index, 512 + 31 * 768, 768), text.Get());
    // Slot 0 is the primary index, slot 1 PerNome and slot 31 the text index. The 29 slots between
    // have to be zero.
    EXPECT_EQ(Slice(index, 512 + 2 * 768, 29 * 768), std::vector<uint8_t>(29 * 768, 0));

    const std::vector<uint8_t> blob = ReadWholeFile(Folder.Path("CLIENTI.blb"));
    Bytes blobHeader(512);
    blobHeader.I32(0, 1).U8(8, 6).Raw(9, signature.data(), 16).I32(29, 1).U8(33, 1);
    EXPECT_EQ(blob, blobHeader.Get());

    // The same files are read back through the codecs, after the raw comparison has shown that
    // their bytes are right.
    TestTable reopened;
    reopened.Open(Folder.Root().string());
    reopened.Data.CheckHeader();
    reopened.Index.CheckHeader();
    reopened.Blob.CheckHeader();
    EXPECT_EQ(reopened.Data.GetFieldDefinitionByName("nome")->Default, "Rossi");
    EXPECT_NEAR(reopened.Data.LastUpdated(), 46096.0 + 11.5 / 24.0, 1e-9);
}

class DataFileTest : public ::testing::Test
{
protected:
    // Declared before Table so that it is destroyed after it; the folder then outlives the open
    // files.
    ScratchFolder Folder;
    TestTable Table;
};

TEST_F(DataFileTest, OneIntegerFieldMakesThirtyTwoByteRecordsAfter1280Bytes)
{
    Table.Create(Folder.Root().string(), {Field("NUMERO", ftInteger)});
    // The 25 fixed bytes plus 1 + 4 for the integer make 30, rounded up to a multiple of eight.
    EXPECT_EQ(Table.Data.RecordLength(), 32);
    EXPECT_EQ(Table.Data.HeaderSize(), 1280);
    TBuffer *record = nullptr;
    TestCursor cursor;
    ASSERT_TRUE(Table.Data.GetBuffer(&cursor, 0, record, rdNone, false, 1));
    record->Buffer()[0] = 0xA5;
    // Marks the buffer as changed before it goes back, so that Flush has something to write.
    // Record 1 then lands directly behind the header, at byte 1280.
    record->SetIsDirty(true);
    Table.Data.PutBuffer(record);
    Table.Flush();
    const std::vector<uint8_t> bytes = ReadWholeFile(Table.Data.FileName());
    ASSERT_EQ(bytes.size(), 1280u + 32);
    EXPECT_EQ(bytes[1280], 0xA5);
}

TEST_F(DataFileTest, ClearHeaderEmptiesTheTableButKeepsItsDefinitions)
{
    Table.Create(Folder.Root().string(), {Field("NUMERO", ftInteger)});
    TestCursor cursor;
    for (int32_t n = 1; n <= 3; ++n) {
        TBuffer *record = nullptr;
        ASSERT_TRUE(Table.Data.GetBuffer(&cursor, 0, record, rdNone, false, n));
        record->SetIsDirty(true);
        Table.Data.PutBuffer(record);
    }
    // Moves the last record ID off zero, so that its later value of 0 shows a reset and not an
    // untouched counter.
    Table.Data.GetNextRecordID();
    Table.Data.SetRecordCount(3);
    Table.Flush();
    Table.Data.ClearHeader();
    Table.Flush();
    EXPECT_EQ(Table.Data.GetSize(), 1280);
    EXPECT_EQ(Table.Data.IOBlocksUsed(), 0);
    EXPECT_EQ(Table.Data.RecordCount(), 0);
    EXPECT_EQ(Table.Data.GetLastRecordID(), 0);
    Table.Index.ClearHeader();
    Table.Flush();
    // The index file keeps its full size, because its definition slots belong to the fixed part.
    EXPECT_EQ(Table.Index.GetSize(), 25088);
    Table.Close();
    Table.Open(Folder.Root().string());
    EXPECT_EQ(Table.Data.FieldCount(), 1);
    Table.Data.CheckHeader();
    Table.Index.CheckHeader();
}

TEST_F(DataFileTest, FieldLimits)
{
    Table.Create(Folder.Root().string(), {Field("A", ftInteger)});
    std::vector<TFieldDefinition> blobs(256, Field("B", ftBlob));
    Table.Data.SetFieldDefinitions(256, blobs.data());
    // 256 blob fields is the highest accepted count; one more is refused below.
    EXPECT_EQ(Table.Data.BlobFieldCount(), 256);
    blobs.push_back(Field("C", ftBlob));
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.SetFieldDefinitions(257, blobs.data()); }),
              ARCA_BLOBLIMIT);
    // 128 strings of 512 characters: 25 + 128 * 514 bytes is above 65,534.
    std::vector<TFieldDefinition> wide(128, Field("S", ftString, 512));
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.SetFieldDefinitions(128, wide.data()); }),
              ARCA_RECTOOBIG);
    // With 127 strings the sum is 25 + 127 * 514 = 65,303, rounded up to 65,304 and still under
    // the limit. ErrorCodeOf gives 0 when nothing is raised.
    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.SetFieldDefinitions(127, wide.data()); }), 0);
    EXPECT_EQ(Table.Data.RecordLength(), 65304);
}

TEST_F(DataFileTest, VersionAndSignatureAreChecked)
{
    Table.Create(Folder.Root().string(), {Field("A", ftInteger)});
    Table.Close();
    const std::string name = Folder.Path("CLIENTI.dat");
    const std::vector<uint8_t> good = ReadWholeFile(name);
    struct Case {
        size_t At;
        uint8_t Value;
        uint16_t Code;
    };
    // Byte 8 holds the version, 6 in a valid file, and the signature starts at byte 9. A lower
    // version is reported as old, while a higher one counts as a bad signature.
    for (const Case &c : {Case{8, 5, ARCA_OLDVERSION}, Case{8, 7, ARCA_BADSIGNATURE},
                          Case{9, 0x55, ARCA_BADSIGNATURE}}) {
        // Each case starts from the intact bytes, so only one byte is wrong at a time.
        std::vector<uint8_t> bad = good;
        bad[c.At] = c.Value;
        WriteWholeFile(name, bad);
        TestTable table;
        EXPECT_EQ(ErrorCodeOf([&] { table.Open(Folder.Root().string()); }), c.Code) << c.At;
        EXPECT_FALSE(table.Data.IsOpen());
    }
}

TEST_F(DataFileTest, CountersWrapAndPseudoFieldsComeFirst)
{
    // A real field takes the name of a pseudo field here, to show which of the two a lookup by
    // name finds.
    Table.Create(Folder.Root().string(),
                 {Field("recordid", ftInteger), Field("NOME", ftString, 10)});
    // The largest 32-bit value is followed by 1, not by 0 or a negative number.
    Table.Data.SetLastRecordID(2147483647);
    EXPECT_EQ(Table.Data.GetNextRecordID(), 1);
    EXPECT_EQ(Table.Data.GetLastRecordID(), 1);
    Table.Data.SetLastBlobSignature(2147483647);
    EXPECT_EQ(Table.Data.GetNextBlobSignature(), 1);

    EXPECT_EQ(Table.Data.GetFieldNumber("RECORDID"), -1);
    EXPECT_EQ(Table.Data.GetFieldNumber("recordHASH"), -2);
    EXPECT_EQ(Table.Data.GetFieldNumber("nome"), 2);
    // Zero means not found. It cannot clash, since real fields count from 1 and pseudo fields are
    // negative.
    EXPECT_EQ(Table.Data.GetFieldNumber("ASSENTE"), 0);
    const TFieldDefinition *hash = Table.Data.GetFieldDefinitionByName("RecordHash");
    ASSERT_NE(hash, nullptr);
    // The pseudo fields lie in the fixed part of the record: the ID at 5, the hash at 9 to 24, and
    // the first real field at 25.
    EXPECT_EQ(hash->Offset, 9);
    EXPECT_EQ(hash->DataSize, 16);
    EXPECT_EQ(Table.Data.GetFieldDefinitionByName("RecordID")->Offset, 5);
    EXPECT_EQ(Table.Data.GetFieldDefinitionByNumber(2)->FieldPos, 2);

    Table.Data.SetNextFreeRecordNumber(0);
    EXPECT_EQ(Table.Data.GetNextFreeRecordNumber(), 1);
}

TEST_F(DataFileTest, RecordAndSemaphoreLocksExcludeOtherOpeners)
{
    Table.Create(Folder.Root().string(), {Field("A", ftInteger)}, {}, {}, false);
    TestTable other;
    other.Open(Folder.Root().string(), false);
    ASSERT_TRUE(Table.Data.LockRecord(5));
    EXPECT_FALSE(other.Data.LockRecord(5));
    EXPECT_TRUE(other.Data.LockRecord(6));
    // Refused while record locks are held on the file, 5 by this opener and 6 by the other. Both
    // have to go before the table lock succeeds.
    EXPECT_FALSE(Table.Data.LockTable());
    EXPECT_TRUE(other.Data.UnlockRecord(6));
    EXPECT_TRUE(Table.Data.UnlockRecord(5));
    EXPECT_TRUE(Table.Data.LockTable());
    EXPECT_FALSE(other.Data.LockRecord(1));
    // Semaphores are separate from record locks: this one is granted although the other opener
    // holds the table lock.
    EXPECT_TRUE(other.Data.LockSemaphore(3));
    EXPECT_FALSE(Table.Data.LockSemaphore(3));
    other.Close();
}

TEST_F(DataFileTest, RepairHeaderReportsAndMendsEveryFinding)
{
    Table.Create(Folder.Root().string(),
                 {Field("NUMERO", ftInteger), Field("NOME", ftString, 10), Field("DATA", ftDate)});
    TestCursor cursor;
    // With true the header is only examined, with false it is also mended. The result says whether
    // it was found clean, so a mending run returns false as well.
    EXPECT_TRUE(Table.Data.RepairHeader(&cursor, true));
    EXPECT_TRUE(cursor.Log.empty());
    TFieldDefinition *number = Table.Data.GetFieldDefinitionByPos(1);
    TFieldDefinition *name = Table.Data.GetFieldDefinitionByPos(2);
    TFieldDefinition *date = Table.Data.GetFieldDefinitionByPos(3);
    number->FieldName = "1NUMERO";
    number->Decimals = 2;
    name->FieldName = "numero";
    // Only the length is changed here, yet the offset of the next field and the record length are
    // reported too, since both depend on it.
    name->Length = 600;
    date->FieldName.clear();
    date->Default = "2026-02-30";
    date->FieldNum = 9;
    Table.Flush();
    // Half a record at the end of the file.
    Table.Data.Seek(2, 0);
    Table.Data.Write("abcdefghijklmnop", 16);

    EXPECT_EQ(ErrorCodeOf([&] { Table.Data.CheckHeader(); }), ARCA_HEADERCORRUPT);
    // The order is part of the expectation: fields by position, then the record length, then the
    // size of the file.
    const std::vector<std::string> findings = {
        "Invalid field name (first character) for field 1NUMERO in table header",
        "Invalid field decimals for field 1NUMERO in table header",
        "Invalid field length for field numero in table header (600)",
        "Invalid field name (blank) for field # 9 in table header",
        "Invalid default value for field  in table header",
        "Invalid field offset for field  in table header",
        "Invalid field number for field  in table header",
        "Invalid physical record length in table header",
        "Physical records not aligned on even record size boundaries",
    };
    EXPECT_FALSE(Table.Data.RepairHeader(&cursor, true));
    EXPECT_EQ(cursor.Log, findings);
    // The examining run has left the bad length alone.
    EXPECT_EQ(Table.Data.GetFieldDefinitionByPos(2)->Length, 600);

    cursor.Log.clear();
    EXPECT_FALSE(Table.Data.RepairHeader(&cursor, false));
    ASSERT_EQ(cursor.Log.size(), findings.size());
    EXPECT_EQ(cursor.Log[0], findings[0] + ", error fixed");
    EXPECT_EQ(cursor.Log[2], findings[2] + ", error fixed");
    // The text still shows number 9, although the same run sets the number to 3.
    EXPECT_EQ(cursor.Log[3],
              "Invalid field name (blank) for field # 9 in table header, error fixed");
    EXPECT_EQ(Table.Data.GetFieldDefinitionByPos(1)->FieldName, "_1NUMERO");
    EXPECT_EQ(Table.Data.GetFieldDefinitionByPos(2)->Length, 512);
    // A blank name is replaced by one built from the field number as it was found, 9.
    EXPECT_EQ(Table.Data.GetFieldDefinitionByPos(3)->FieldName, "Repaired_Fld9");
    EXPECT_EQ(Table.Data.GetFieldDefinitionByPos(3)->FieldNum, 3);
    EXPECT_TRUE(Table.Data.GetFieldDefinitionByPos(3)->Default.empty());
    Table.Flush();
    cursor.Log.clear();
    EXPECT_TRUE(Table.Data.RepairHeader(&cursor, true)) << ::testing::PrintToString(cursor.Log);
    // Adding 7 and cutting to whole eights rounds up: 555 / 8 gives 69, and 69 * 8 = 552.
    EXPECT_EQ(Table.Data.RecordLength(), (25 + 5 + 513 + 5 + 7) / 8 * 8);
    Table.Data.CheckHeader();
}

TEST_F(DataFileTest, DuplicateNamesAndCountsBeyondTheFile)
{
    // The leading blank breaks the rule for the first character, and the name still counts as a
    // duplicate of NOME, so names are compared without surrounding blanks or case.
    Table.Create(Folder.Root().string(),
                 {Field("NOME", ftString, 10), Field(" nome", ftString, 10)});
    TestCursor cursor;
    Table.Data.SetNextFreeRecordNumber(3);
    // Two records on disk, the header says five.
    Table.Data.Seek(2, 0);
    // Written straight to the file and not through GetBuffer and PutBuffer, so the header's
    // counters do not learn of these records.
    std::vector<uint8_t> records(2 * static_cast<size_t>(Table.Data.RecordLength()), 0);
    Table.Data.Write(records.data(), static_cast<int32_t>(records.size()));
    EXPECT_FALSE(Table.Data.RepairHeader(&cursor, true));
    EXPECT_EQ(cursor.Log,
              (std::vector<std::string>{
                  "Invalid field name (first character) for field  nome in table header",
                  "Invalid field name (duplicate) for field  nome in table header",
                  "Physical record count not correct", "Invalid next free record pointer"}));
}

} // namespace
} // namespace storage::testing
