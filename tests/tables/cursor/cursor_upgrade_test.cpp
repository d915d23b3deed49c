#include "cursor_fixture.h"

#include "tables/storage/number_utils.h"

#include "base/little_endian.h"

#include <cstring>
#include <fstream>

namespace storage::testing
{
namespace
{

using base::putI16;
using base::putI32;
using base::putI64;
using base::putU16;

constexpr int OldBlockSize = 128;

// A table as an old format version wrote it: ID (integer), NOME (string of
// 12), IMPORTO (BCD of 2 decimals), NOTE (memo), a field named RecordHash
// and, from version 4 on, NATO (date, default "date"); three records with
// memos of one or two blocks, a primary index on ID and one on NOME; a
// version 5 table also has an old text index of two pages.
class OldTable
{
public:
    explicit OldTable(uint8_t Version) : FVersion(Version) {}

    void Write(const std::string &Folder, const std::string &Name, bool Encrypted = false) const
    {
        WriteBytes(Folder + "/" + Name + ".dat", Data(Encrypted));
        WriteBytes(Folder + "/" + Name + ".idx", Index());
        WriteBytes(Folder + "/" + Name + ".blb", Blob());
    }
    static void WriteBytes(const std::string &Path, const std::vector<uint8_t> &Bytes)
    {
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char *>(Bytes.data()),
                   static_cast<std::streamsize>(Bytes.size()));
    }

    struct TOldField {
        const char *Name;
        uint8_t Type;
        uint8_t SubType;
        uint8_t Length;
        uint8_t Decimals;
        int Size; // bytes of the value in the old record
        const char *Default;
    };
    std::vector<TOldField> Fields() const
    {
        std::vector<TOldField> fields{{"ID", ftInteger, 0, 0, 0, 4, ""},
                                      {"NOME", ftString, 0, 12, 0, 13, ""},
                                      {"IMPORTO", ftBcd, 0, 0, 2, FVersion <= 4 ? 8 : 34, ""},
                                      {"NOTE", ftBlob, fstMemo, 0, 0, FVersion >= 4 ? 8 : 4, ""},
                                      {"RecordHash", ftInteger, 0, 0, 0, 4, ""}};
        if (FVersion >= 4)
            fields.push_back({"NATO", ftDate, 0, 0, 0, 4, "date"});
        return fields;
    }
    int FieldSize() const { return FVersion <= 2 ? 265 : 768; }
    int RecordLength() const
    {
        int length = 9;
        for (const TOldField &field : Fields())
            length += field.Size + 1;
        return length;
    }
    static std::string Note(int Record) { return std::string(Record == 2 ? 150 : 30, 'a' + Record); }
    // The byte offset (before version 5) or number of a block.
    int32_t BlockRef(int32_t Block) const
    {
        return FVersion < 5 ? 512 + (Block - 1) * OldBlockSize : Block;
    }

    std::vector<uint8_t> Data(bool Encrypted) const
    {
        const std::vector<TOldField> fields = Fields();
        const int records = 3;
        std::vector<uint8_t> bytes(127 + fields.size() * static_cast<size_t>(FieldSize()) +
                                   static_cast<size_t>(records * RecordLength()));
        uint8_t *h = bytes.data();
        putI32(h + 4, OldBlockSize);
        h[8] = FVersion;
        putI32(h + 13, records + 1);
        putI32(h + 17, records);
        putU16(h + 21, static_cast<uint16_t>(RecordLength()));
        putU16(h + 23, static_cast<uint16_t>(fields.size()));
        putU16(h + 25, 1);
        PutShortString(h + 35, "Vecchia", 50);
        h[86] = Encrypted ? 1 : 0;
        putI32(h + 112, 3);
        int offset = 9;
        std::vector<int> offsets;
        for (size_t i = 0; i < fields.size(); ++i) {
            uint8_t *p = h + 127 + i * static_cast<size_t>(FieldSize());
            const TOldField &f = fields[i];
            putI16(p, static_cast<int16_t>(i + 1));
            PutShortString(p + 2, f.Name, 30);
            p[84] = f.Type;
            p[85] = f.SubType;
            p[86] = f.Length;
            p[87] = f.Decimals;
            if (FVersion >= 3) {
                p[89] = f.Decimals;
                putU16(p + 90, static_cast<uint16_t>(offset));
                PutShortString(p + 196, f.Default, 50);
            } else {
                putU16(p + 88, static_cast<uint16_t>(offset));
                PutShortString(p + 194, f.Default, 50);
            }
            offsets.push_back(offset);
            offset += f.Size + 1;
        }
        int32_t nextBlock = 1;
        for (int r = 1; r <= records; ++r) {
            uint8_t *rec = h + 127 + fields.size() * static_cast<size_t>(FieldSize()) +
                           static_cast<size_t>((r - 1) * RecordLength());
            putI32(rec + 5, r);
            for (size_t i = 0; i < fields.size(); ++i) {
                uint8_t *slot = rec + offsets[i];
                slot[0] = 1;
                const std::string name = fields[i].Name;
                if (name == "ID" || name == "RecordHash")
                    putI32(slot + 1, r * (name == "ID" ? 1 : 100));
                else if (name == "NOME")
                    std::memcpy(slot + 1, ("nome" + std::to_string(r)).c_str(), 6);
                else if (name == "IMPORTO" && FVersion <= 4)
                    putI64(slot + 1, (1234 + r) * 10 + 2); // 12.3r, two decimals
                else if (name == "IMPORTO") {
                    TBcd bcd;
                    CurrencyToBcd(2, bcd, (1234 + r) * 100);
                    EncodeBcd(bcd, slot + 1);
                } else if (name == "NOTE") {
                    putI32(slot + 1, BlockRef(nextBlock));
                    if (FVersion >= 4)
                        putI32(slot + 5, r);
                    nextBlock += r == 2 ? 2 : 1;
                } else if (name == "NATO")
                    putI32(slot + 1, 730000 + r);
            }
        }
        return bytes;
    }

    std::vector<uint8_t> Index() const
    {
        const size_t header = FVersion <= 2 ? 2560 : 4096;
        std::vector<uint8_t> bytes(FVersion == 5 ? 4096 * 3 : header);
        const int size = FVersion <= 2 ? 76 : 120;
        bytes[13] = 1;
        for (int pos = 0; pos < 2; ++pos) {
            uint8_t *p = bytes.data() + 14 + pos * size;
            PutShortString(p, pos == 0 ? "" : "PERNOME", 30);
            if (FVersion <= 2) {
                p[31] = pos == 0 ? 5 : 18;
                p[34] = pos == 0;
                p[35] = 1;
                putI16(p + 36, static_cast<int16_t>(pos + 1));
            } else {
                putU16(p + 31, pos == 0 ? 5 : 18);
                p[35] = pos == 0;
                p[37] = 1;
                putI16(p + 54, static_cast<int16_t>(pos + 1));
            }
        }
        if (FVersion == 5) {
            bytes[3891] = 1;
            putI16(bytes.data() + 3908, 2);
            putI32(bytes.data() + 3950, 1);
            putI32(bytes.data() + 4096 + 7, 2);
        }
        return bytes;
    }

    std::vector<uint8_t> Blob() const
    {
        // Blocks 1 (record 1), 2-3 (record 2), 4 (record 3).
        std::vector<uint8_t> bytes(512 + 4 * OldBlockSize);
        putI32(bytes.data() + 9, 0);
        putI32(bytes.data() + 13, BlockRef(5));
        const int data = OldBlockSize - 18;
        int block = 1;
        for (int r = 1; r <= 3; ++r) {
            const std::string note = Note(r);
            const int count = r == 2 ? 2 : 1;
            for (int k = 0; k < count; ++k, ++block) {
                uint8_t *b = bytes.data() + 512 + (block - 1) * OldBlockSize;
                putI32(b, k == 0 ? 0 : BlockRef(block - 1));
                putI32(b + 4, k + 1 < count ? BlockRef(block + 1) : 0);
                const int length = std::min<int>(data, static_cast<int>(note.size()) - k * data);
                putU16(b + 8, static_cast<uint16_t>(length));
                putI32(b + 10, 77); // a signature the repair puts right
                putI32(b + 14, static_cast<int32_t>(note.size()));
                std::memcpy(b + 18, note.data() + k * data, static_cast<size_t>(length));
            }
        }
        return bytes;
    }

private:
    uint8_t FVersion;
};

void Collect(void *Client, const std::string &Message)
{
    static_cast<std::vector<std::string> *>(Client)->push_back(Message);
}

class CursorUpgradeTest : public CursorTest
{
protected:
    std::vector<std::string> Upgrade(const std::string &Name)
    {
        std::vector<std::string> log;
        TDataCursor cursor(FDirectory);
        cursor.SetTableName(Name);
        cursor.SetExclusive(true);
        cursor.SetLogCallback(&log, Collect);
        cursor.UpgradeTable(false, false);
        return log;
    }
    static bool Has(const std::vector<std::string> &Log, const std::string &Line)
    {
        return std::find(Log.begin(), Log.end(), Line) != Log.end();
    }
};

TEST_F(CursorUpgradeTest, EveryOldVersionBecomesASoundCurrentTable)
{
    for (uint8_t version = 0; version <= 5; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string name = "VECCHIA" + std::to_string(version);
        OldTable(version).Write(FFolder.string(), name);
        const std::vector<std::string> log = Upgrade(name);
        EXPECT_EQ(log.front().rfind("Upgrade of table " + name + " to version 4.00 started at ", 0),
                  0u);
        EXPECT_EQ(log.back().rfind("Upgrade of table " + name + " to version 4.00 completed at ", 0),
                  0u);
        EXPECT_TRUE(Has(log, "Field name 'RecordHash' is a reserved field name and has been "
                             "changed to '_RecordHash'"));
        EXPECT_TRUE(Has(log, "3 records of " + name + " upgraded to latest table version 4.00"));
        EXPECT_TRUE(Has(log, "4 BLOB blocks of " + name + " upgraded to latest table version 4.00"));
        for (const char *ext : {".dup", ".iup", ".bup"})
            EXPECT_TRUE(std::filesystem::exists(FFolder / (name + ext))) << ext;

        {
            TDataCursor verify(FDirectory);
            verify.SetTableName(name);
            verify.SetExclusive(true);
            std::vector<std::string> findings;
            verify.SetLogCallback(&findings, Collect);
            EXPECT_TRUE(verify.RepairTable(true, false, false, false, false, false))
                << findings[1];
        }
        auto cursor = Open(name);
        EXPECT_EQ(cursor->VersionNum(), "4.00");
        EXPECT_EQ(cursor->GetDescription(), "Vecchia");
        EXPECT_EQ(cursor->LastRecordID(), 3);
        EXPECT_TRUE(cursor->FieldExists("_RecordHash"));
        EXPECT_EQ(cursor->DataTable()->GetLastBlobSignature(), 3);
        if (version == 4)
            EXPECT_EQ(cursor->GetFieldDefinitionByName("NATO")->Default, "CURRENT_DATE");
        cursor->SetIndexName("PERNOME");
        std::vector<uint8_t> record = Blank(*cursor);
        cursor->SetToBegin();
        for (int r = 1; r <= 3; ++r) {
            ASSERT_EQ(cursor->GetNextRecord(record.data()), ARCA_NONE);
            EXPECT_EQ(GetInt(*cursor, record.data(), "ID"), r);
            EXPECT_EQ(GetText(*cursor, record.data(), "NOME"), "nome" + std::to_string(r));
            EXPECT_EQ(GetInt(*cursor, record.data(), "_RecordHash"), 100 * r);
            TBcd bcd;
            DecodeBcd(record.data() + cursor->GetFieldDefinitionByName("IMPORTO")->Offset + 1, bcd);
            EXPECT_EQ(BcdToCurrency(bcd), (1234 + r) * 100) << "12.3" << r;
            const uint16_t note = static_cast<uint16_t>(cursor->FieldPosByName("NOTE"));
            int32_t size = 0;
            cursor->OpenBlob(note, record.data(), TDataCursor::bmRead, false, false, size);
            std::string text(static_cast<size_t>(size), '\0');
            int32_t got = 0;
            cursor->GetBlob(note, record.data(), 0, text.data(), size, got, false);
            cursor->FreeBlob(note, record.data(), false, false);
            EXPECT_EQ(text, OldTable::Note(r));
            if (version <= 3)
                EXPECT_EQ(base::getI32(record.data() +
                                       cursor->GetFieldDefinitionByName("NOTE")->Offset + 5),
                          r)
                    << "one BLOB field: signatures 1, 2, 3";
        }
    }
}

TEST_F(CursorUpgradeTest, ACurrentTableIsLeftAsItIs)
{
    MakeTable("NUOVA", {Field("ID", ftInteger)});
    const std::vector<uint8_t> before = ReadWholeFile(Path("NUOVA.dat"));
    const std::vector<std::string> log = Upgrade("NUOVA");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "NUOVA is already at the highest table version of 4.00, upgrade aborted"}));
    EXPECT_EQ(ReadWholeFile(Path("NUOVA.dat")), before);
}

TEST_F(CursorUpgradeTest, AnOldEncryptedTableIsRefusedBeforeAnythingIsWritten)
{
    OldTable(3).Write(FFolder.string(), "CIFRATA", true);
    EXPECT_EQ(ErrorCodeOf([&] { Upgrade("CIFRATA"); }), ARCA_OLDVERSION);
    for (const char *name : {"CIFRATA.dup", "CIFRATA.dat.new", "CIFRATA.idx.new"})
        EXPECT_FALSE(std::filesystem::exists(FFolder / name)) << name;
}

TEST_F(CursorUpgradeTest, DamagedOldLayoutsAreRefused)
{
    struct TCase {
        const char *What;
        size_t Offset;
        uint16_t Value;
        uint16_t Code;
    };
    for (const TCase &c : {TCase{"no fields", 23, 0, ARCA_HEADERCORRUPT},
                           TCase{"fields beyond the file", 23, 900, ARCA_FILECORRUPT},
                           TCase{"records beyond the file", 13, 40, ARCA_FILECORRUPT},
                           TCase{"a field beyond its record", 127 + 768 + 90, 400, ARCA_HEADERCORRUPT},
                           TCase{"an unknown type", 127 + 84, 99, ARCA_HEADERCORRUPT}}) {
        SCOPED_TRACE(c.What);
        OldTable table(4);
        std::vector<uint8_t> data = table.Data(false);
        if (c.Offset == 127 + 84)
            data[c.Offset] = static_cast<uint8_t>(c.Value);
        else
            putU16(data.data() + c.Offset, c.Value);
        table.Write(FFolder.string(), "ROTTA");
        OldTable::WriteBytes(Path("ROTTA.dat"), data);
        EXPECT_EQ(ErrorCodeOf([&] { Upgrade("ROTTA"); }), c.Code);
        EXPECT_EQ(ReadWholeFile(Path("ROTTA.dat")), data);
        EXPECT_FALSE(std::filesystem::exists(Path("ROTTA.dup")));
    }
}

TEST_F(CursorUpgradeTest, AFailedSwapPutsBackWhatItSwapped)
{
    OldTable table(5);
    table.Write(FFolder.string(), "INTERROTTA");
    // The BLOB file's upgrade name is taken by a folder that will not go.
    std::filesystem::create_directories(FFolder / "INTERROTTA.bup" / "occupato");
    EXPECT_NE(ErrorCodeOf([&] { Upgrade("INTERROTTA"); }), 0);
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.dat")), table.Data(false));
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.idx")), table.Index());
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.blb")), table.Blob());
    for (const char *name : {"INTERROTTA.dup", "INTERROTTA.iup", "INTERROTTA.dat.new",
                             "INTERROTTA.idx.new", "INTERROTTA.blb.new"})
        EXPECT_FALSE(std::filesystem::exists(FFolder / name)) << name;
}

} // namespace
} // namespace storage::testing
