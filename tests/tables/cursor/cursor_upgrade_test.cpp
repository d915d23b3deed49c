/*
 * Upgrades tables of old versions to the current one and checks the result, the kept originals and
 * the way back after a failure. THome hides whether a table lies on disk or in the in-memory
 * database, so one test body can serve both. A test writes the files of an OldTable, runs Upgrade,
 * which returns the log lines, and then compares file bytes or reads records through a new cursor.
 * The originals are expected under the extensions .dup, .iup and .bup.
 */
#include "cursor_fixture.h"
#include "old_tables.h"

#include "tables/storage/engine.h"
#include "tables/storage/engine_file.h"
#include "tables/storage/file_operations.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"

#include <array>
#include <cstring>
#include <fstream>

namespace storage::testing
{
namespace
{

using base::putU16;

// The database an old table is put in: a folder on disk, or the in-memory
// database, whose files are reached through the engine's file operations.
struct THome {
    // Names the place in the trace of a failing test.
    const char *What;
    TDataDirectory *Directory;

    bool InMemory() const { return Directory->InMemory(); }
    // The name is put right behind the directory text, so that text has to end in its own
    // separator.
    std::string FileName(const std::string &Name) const { return Directory->Directory() + Name; }
    bool Exists(const std::string &Name) const
    {
        return TFileOperations(GetDataEngine()).FileExists(FileName(Name), InMemory(), false);
    }
    // The in-memory flag has to be set before the file is created, as it decides where the file
    // comes to be.
    void WriteFile(const std::string &Name, const std::vector<uint8_t> &Bytes) const
    {
        TEngineFile file(GetDataEngine());
        file.SetFileName(FileName(Name));
        file.SetInMemory(InMemory());
        file.CreateFile();
        file.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
        file.CloseFile();
    }
    std::vector<uint8_t> ReadFile(const std::string &Name) const
    {
        TEngineFile file(GetDataEngine());
        file.SetFileName(FileName(Name));
        file.SetInMemory(InMemory());
        file.OpenFile();
        std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
        // Reading starts from position 0 explicitly, after the size was asked for.
        file.Seek(0, 0);
        file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        file.CloseFile();
        return bytes;
    }
    // Writes the unencrypted form of the data file, with its index and BLOB files under the same
    // name.
    void WriteOld(const OldTable &Table, const std::string &Name) const
    {
        WriteFile(Name + ".dat", Table.Data(false));
        WriteFile(Name + ".idx", Table.Index());
        WriteFile(Name + ".blb", Table.Blob());
    }
};

class CursorUpgradeTest : public CursorTest
{
protected:
    // FHomes copies the pointer FMemory, so FMemory must stay declared before it: members are
    // initialized in the order of their declaration. The base class has to provide FSession and
    // FDirectory in its constructor, since SetUp would come too late.
    CursorUpgradeTest()
        : FMemory(FSession->OpenDataDirectory("Memory", "Temp", false, false, false)),
          FHomes{{{"on disk", FDirectory}, {"in memory", FMemory}}}
    {
    }
    ~CursorUpgradeTest() override
    {
        // The in-memory database outlives the test: its files go with it.
        std::vector<std::string> names;
        TFileOperations operations(GetDataEngine());
        // The names are gathered before the first deletion, and the directory is closed last
        // because its path is needed for the search.
        operations.GetFileNames(true, FMemory->Directory() + "*", true, true, names);
        for (const std::string &name : names)
            operations.DeleteFile(name, true);
        FSession->CloseDataDirectory(FMemory, false);
    }
    std::vector<std::string> Upgrade(const std::string &Name) { return Upgrade(FDirectory, Name); }
    // The cursor is named and made exclusive but not opened. It is destroyed on return, so callers
    // can read the files or open the table at once. An error leaves as an exception, and the log
    // is then lost.
    static std::vector<std::string> Upgrade(TDataDirectory *Directory, const std::string &Name)
    {
        std::vector<std::string> log;
        TDataCursor cursor(Directory);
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

    TDataDirectory *FMemory;
    std::array<THome, 2> FHomes;
};

TEST_F(CursorUpgradeTest, EveryOldVersionBecomesASoundCurrentTable)
{
    // Two homes times versions 0 to 5 make 12 upgrades; the version in the table name keeps them
    // apart.
    for (const THome &home : FHomes)
    for (uint8_t version = 0; version <= 5; ++version) {
        SCOPED_TRACE(std::string(home.What) + ", version " + std::to_string(version));
        const std::string name = "VECCHIA" + std::to_string(version);
        home.WriteOld(OldTable(version), name);
        const std::vector<std::string> log = Upgrade(home.Directory, name);
        // A search backwards from position 0 can match at the start alone, so this tests for a
        // prefix. The time that follows it in the line is left out.
        EXPECT_EQ(log.front().rfind("Upgrade of table " + name + " to version 4.00 started at ", 0),
                  0u);
        EXPECT_EQ(log.back().rfind("Upgrade of table " + name + " to version 4.00 completed at ", 0),
                  0u);
        EXPECT_TRUE(Has(log, "Field name 'RecordHash' is a reserved field name and has been "
                             "changed to '_RecordHash'"));
        EXPECT_TRUE(Has(log, "3 records of " + name + " upgraded to latest table version 4.00"));
        EXPECT_TRUE(Has(log, "4 BLOB blocks of " + name + " upgraded to latest table version 4.00"));
        // The originals stay beside the new table under these extensions.
        for (const char *ext : {".dup", ".iup", ".bup"})
            EXPECT_TRUE(home.Exists(name + ext)) << ext;
        // The kept data file must equal the old one byte for byte.
        EXPECT_EQ(home.ReadFile(name + ".dup"), OldTable(version).Data(false));

        {
            // The check runs on an exclusive cursor in its own block, so the table is free again
            // for the cursor opened below.
            TDataCursor verify(home.Directory);
            verify.SetTableName(name);
            verify.SetExclusive(true);
            std::vector<std::string> findings;
            verify.SetLogCallback(&findings, Collect);
            EXPECT_TRUE(verify.RepairTable(true, false, false, false, false, false))
                << findings[1];
        }
        auto cursor = std::make_unique<TDataCursor>(home.Directory);
        cursor->SetTableName(name);
        cursor->OpenCursor();
        EXPECT_EQ(cursor->VersionNum(), "4.00");
        EXPECT_EQ(cursor->GetDescription(), "Vecchia");
        EXPECT_EQ(cursor->LastRecordID(), 3);
        EXPECT_TRUE(cursor->FieldExists("_RecordHash"));
        EXPECT_EQ(cursor->DataTable()->GetLastBlobSignature(), 3);
        // The default of NATO is checked for version 4 alone.
        if (version == 4) {
            EXPECT_EQ(cursor->GetFieldDefinitionByName("NATO")->Default, "CURRENT_DATE");
        }
        // In name order nome1, nome2, nome3 come as IDs 1, 2, 3, so the loop counter gives the
        // expected values of each record.
        cursor->SetIndexName("PERNOME");
        std::vector<uint8_t> record = Blank(*cursor);
        cursor->SetToBegin();
        for (int r = 1; r <= 3; ++r) {
            ASSERT_EQ(cursor->GetNextRecord(record.data()), ARCA_NONE);
            EXPECT_EQ(GetInt(*cursor, record.data(), "ID"), r);
            EXPECT_EQ(GetText(*cursor, record.data(), "NOME"), "nome" + std::to_string(r));
            EXPECT_EQ(GetInt(*cursor, record.data(), "_RecordHash"), 100 * r);
            TBcd bcd;
            // The value starts one byte after the field's offset.
            DecodeBcd(record.data() + cursor->GetFieldDefinitionByName("IMPORTO")->Offset + 1, bcd);
            EXPECT_EQ(BcdToCurrency(bcd), (1234 + r) * 100) << "12.3" << r;
            const uint16_t note = static_cast<uint16_t>(cursor->FieldPosByName("NOTE"));
            // OpenBlob gives the length that sizes the string; the BLOB is freed in each round,
            // before the buffer takes the next record.
            int32_t size = 0;
            cursor->OpenBlob(note, record.data(), TDataCursor::bmRead, false, false, size);
            std::string text(static_cast<size_t>(size), '\0');
            int32_t got = 0;
            cursor->GetBlob(note, record.data(), 0, text.data(), size, got, false);
            cursor->FreeBlob(note, record.data(), false, false);
            EXPECT_EQ(text, OldTable::Note(r));
            if (version <= 3) {
                EXPECT_EQ(base::getI32(record.data() +
                                       cursor->GetFieldDefinitionByName("NOTE")->Offset + 5),
                          r)
                    << "one BLOB field: signatures 1, 2, 3";
            }
        }
    }
}

TEST_F(CursorUpgradeTest, ACurrentTableIsLeftAsItIs)
{
    MakeTable("NUOVA", {Field("ID", ftInteger)});
    const std::vector<uint8_t> before = ReadWholeFile(Path("NUOVA.dat"));
    const std::vector<std::string> log = Upgrade("NUOVA");
    // The whole log is this one line: there is no start or completion message.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "NUOVA is already at the highest table version of 4.00, upgrade aborted"}));
    EXPECT_EQ(ReadWholeFile(Path("NUOVA.dat")), before);
}

TEST_F(CursorUpgradeTest, AnOldEncryptedTableIsRefusedBeforeAnythingIsWritten)
{
    // The last argument writes the encrypted form of the table.
    OldTable(3).Write(FFolder.string(), "CIFRATA", true);
    EXPECT_EQ(ErrorCodeOf([&] { Upgrade("CIFRATA"); }), ARCA_OLDVERSION);
    // Neither a kept original nor a half-built new file may exist after the refusal.
    for (const char *name : {"CIFRATA.dup", "CIFRATA.dat.new", "CIFRATA.idx.new"})
        EXPECT_FALSE(std::filesystem::exists(FFolder / name)) << name;
}

// Each case changes one value in the data file of a version 4 table. A value that is wrong in
// itself, such as no fields, an unknown type or a field outside its record, gives
// ARCA_HEADERCORRUPT. A count that would run past the end of the file gives ARCA_FILECORRUPT.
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
        // The type at offset 127 + 84 = 211 is a single byte; writing 16 bits there would change
        // its neighbour as well.
        if (c.Offset == 127 + 84)
            data[c.Offset] = static_cast<uint8_t>(c.Value);
        else
            putU16(data.data() + c.Offset, c.Value);
        // All three files are written anew for each case, and then the data file is replaced by
        // the damaged one.
        table.Write(FFolder.string(), "ROTTA");
        OldTable::WriteBytes(Path("ROTTA.dat"), data);
        EXPECT_EQ(ErrorCodeOf([&] { Upgrade("ROTTA"); }), c.Code);
        // A refused table keeps its bytes, damage included, and no original is set aside.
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
    // The error code depends on how the system refuses the folder, so any code but zero will do.
    EXPECT_NE(ErrorCodeOf([&] { Upgrade("INTERROTTA"); }), 0);
    // The three files must be back under their own names with their old contents, even those
    // already swapped when the BLOB file failed.
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.dat")), table.Data(false));
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.idx")), table.Index());
    EXPECT_EQ(ReadWholeFile(Path("INTERROTTA.blb")), table.Blob());
    // The name INTERROTTA.bup is not in this list, because the folder that blocks it is still
    // there.
    for (const char *name : {"INTERROTTA.dup", "INTERROTTA.iup", "INTERROTTA.dat.new",
                             "INTERROTTA.idx.new", "INTERROTTA.blb.new"})
        EXPECT_FALSE(std::filesystem::exists(FFolder / name)) << name;
}

TEST_F(CursorUpgradeTest, InMemoryEarlierUpgradeCopiesAreReplacedAndAFailedSwapIsPutBack)
{
    // The second home is the in-memory one.
    const THome &memory = FHomes[1];
    OldTable table(5);
    memory.WriteOld(table, "RIFATTA");
    // Copies left by an earlier upgrade give way to the new ones.
    for (const char *ext : {".dup", ".iup", ".bup"})
        memory.WriteFile(std::string("RIFATTA") + ext, {1, 2, 3});
    Upgrade(FMemory, "RIFATTA");
    // The planted files held three bytes; equality with the old table's files shows that they were
    // replaced, not kept or added to.
    EXPECT_EQ(memory.ReadFile("RIFATTA.dup"), table.Data(false));
    EXPECT_EQ(memory.ReadFile("RIFATTA.iup"), table.Index());
    EXPECT_EQ(memory.ReadFile("RIFATTA.bup"), table.Blob());

    memory.WriteOld(table, "INTERROTTA");
    // The BLOB file's upgrade name is held open, so it will not go.
    memory.WriteFile("INTERROTTA.bup", {1, 2, 3});
    // An open in-memory file cannot be deleted, which stops the swap at the BLOB file.
    TEngineFile held(GetDataEngine());
    held.SetFileName(memory.FileName("INTERROTTA.bup"));
    held.SetInMemory(true);
    held.OpenFile();
    EXPECT_EQ(ErrorCodeOf([&] { Upgrade(FMemory, "INTERROTTA"); }), ARCA_OSEACCES);
    // Closed before the checks, and so that the fixture's destructor can delete the file.
    held.CloseFile();
    EXPECT_EQ(memory.ReadFile("INTERROTTA.dat"), table.Data(false));
    EXPECT_EQ(memory.ReadFile("INTERROTTA.idx"), table.Index());
    EXPECT_EQ(memory.ReadFile("INTERROTTA.blb"), table.Blob());
    for (const char *name : {"INTERROTTA.dup", "INTERROTTA.iup", "INTERROTTA.dat.new",
                             "INTERROTTA.idx.new", "INTERROTTA.blb.new"})
        EXPECT_FALSE(memory.Exists(name)) << name;
}

} // namespace
} // namespace storage::testing
