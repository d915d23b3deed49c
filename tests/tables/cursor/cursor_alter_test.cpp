/*
 * Alters a small three-record table in several ways and checks what is kept, what is reported as
 * lost and which files are rewritten. A test takes the present definitions from Current, changes
 * them and hands them to Alter, whose losses reach a TLostLog through RecordLost. The table is
 * then opened again to see what the alter left. Alter takes the table exclusively, so no cursor of
 * a test may still be open when it runs.
 */
#include "cursor_fixture.h"

#include "tables/storage/data_table.h"

#include <filesystem>

namespace storage::testing
{
namespace
{

// Holds the losses in the order they are reported, each a cause with its context: a field's name
// for a lost value, an index's name for a key violation. The alter gets it as a bare pointer, so
// it must outlive the call.
struct TLostLog {
    std::vector<std::pair<uint8_t, std::string>> Reports;
    bool StopAt = false;     // clear Continue at the first report
    bool StopAsking = false; // set StopAsking at the first report
};

// Client is the TLostLog given to SetDataLostCallback. Left untouched, the two references let the
// alter go on and report the next loss as well.
void RecordLost(void *Client, uint8_t Cause, const std::string &Context, bool &Continue,
                bool &StopAsking)
{
    auto *log = static_cast<TLostLog *>(Client);
    log->Reports.emplace_back(Cause, Context);
    if (log->StopAt)
        Continue = false;
    if (log->StopAsking)
        StopAsking = true;
}

// The table's definitions as an alter takes them.
struct TDefinitions {
    std::vector<TFieldDefinition> Fields;
    // Sized for every slot because AlterTable gets only a pointer, and TextIndexSlot has to lie
    // inside the array. Secondary indexes start at slot 1; slot 0 is not counted in Secondaries.
    std::vector<TIndexDefinition> Indexes = std::vector<TIndexDefinition>(TIndexHeader::SlotCount);
    uint8_t Secondaries = 0;
    int32_t LastAutoInc = 0;
};

class CursorAlterTest : public CursorTest
{
protected:
    void SetUp() override
    {
        MakeTable("ALTERARE",
                  {Field("ID", ftInteger), Field("NOME", ftString, 20), Field("CODICE", ftString, 10),
                   Field("NOTE", ftBlob, 0, fstMemo)},
                  {{"PERNOME", {2}}});
        auto cursor = Open("ALTERARE");
        for (const auto &[id, name, code] : std::vector<std::tuple<int, const char *, const char *>>{
                 {1, "Rossi", "12"}, {2, "Verdi", "x7"}, {3, "Rossi", "30"}}) {
            std::vector<uint8_t> record = Blank(*cursor);
            SetInt(*cursor, record, "ID", id);
            SetText(*cursor, record, "NOME", name);
            SetText(*cursor, record, "CODICE", code);
            cursor->AppendRecord(record.data());
        }
        // 41 lies apart from the IDs 1 to 3, so a kept value cannot be mistaken for one derived
        // from the records.
        cursor->SetLastAutoIncID(41);
    }
    TDefinitions Current()
    {
        auto cursor = Open("ALTERARE");
        TDefinitions d;
        for (int pos = 1; pos <= cursor->FieldCount(); ++pos)
            d.Fields.push_back(*cursor->DataTable()->GetFieldDefinitionByPos(pos));
        d.Secondaries = static_cast<uint8_t>(cursor->IndexCount());
        // The bound is inclusive because slot 0 comes on top of the count: with PERNOME alone,
        // slots 0 and 1 are copied.
        for (int pos = 0; pos <= d.Secondaries; ++pos)
            d.Indexes[static_cast<size_t>(pos)] = cursor->DataTable()->GetIndexDefinition(pos);
        d.Indexes[TextIndexSlot] = cursor->DataTable()->GetIndexDefinition(TextIndexSlot);
        d.LastAutoInc = cursor->LastAutoIncID();
        return d;
    }
    void Alter(TDefinitions d, TLostLog *Log = nullptr, int32_t LastAutoInc = -1)
    {
        TDataCursor cursor(FDirectory);
        cursor.SetTableName("ALTERARE");
        cursor.SetExclusive(true);
        if (Log)
            cursor.SetDataLostCallback(Log, RecordLost);
        cursor.AlterTable(0, 1, 0, false, {}, "Prova", 4096, 512, LastAutoInc, nullptr, {}, {},
                          false, false, false, static_cast<uint16_t>(d.Fields.size()),
                          d.Fields.data(), d.Secondaries, d.Indexes.data());
    }
    std::vector<std::string> Column(const std::string &Name)
    {
        auto cursor = Open("ALTERARE");
        std::vector<std::string> values;
        std::vector<uint8_t> record = Blank(*cursor);
        // Physical order keeps the result independent of the indexes an alter may have rebuilt. In
        // the loop below, a field's first byte is its value flag, and 0 means null.
        cursor->SetIndexPos(PhysicalOrderPos);
        cursor->SetToBegin();
        const TFieldDefinition *field = cursor->GetFieldDefinitionByName(Name);
        while (cursor->GetNextRecord(record.data()) == ARCA_NONE)
            values.push_back(record[field->Offset] == 0 ? "<null>"
                             : field->DataType == ftInteger
                                 ? std::to_string(GetInt(*cursor, record.data(), Name))
                                 : GetText(*cursor, record.data(), Name));
        return values;
    }
    std::vector<std::vector<uint8_t>> Files()
    {
        return {ReadWholeFile(Path("ALTERARE.dat")), ReadWholeFile(Path("ALTERARE.idx"))};
    }
    // A kept .dbk file is how the tests tell an alter that rewrote the records from one that
    // changed only definitions or indexes.
    bool Backup() const { return std::filesystem::exists(FFolder / "ALTERARE.dbk"); }
};

TEST_F(CursorAlterTest, ARenameOnlyWritesTheDefinitions)
{
    TDefinitions d = Current();
    // The vector counts from 0 and field numbers from 1, so this is field 2, NOME.
    d.Fields[1].FieldName = "COGNOME";
    d.Indexes[1].IndexName = "PERCOGNOME";
    Alter(d);
    EXPECT_FALSE(Backup()) << "no record rewritten";
    EXPECT_EQ(Column("COGNOME"), (std::vector<std::string>{"Rossi", "Verdi", "Rossi"}));
    auto cursor = Open("ALTERARE");
    EXPECT_TRUE(cursor->DataTable()->IndexExists("PERCOGNOME"));
    EXPECT_EQ(cursor->LastAutoIncID(), 41) << "-1 keeps the value";
}

TEST_F(CursorAlterTest, AValueThatDoesNotConvertIsReportedAndLost)
{
    TDefinitions d = Current();
    d.Fields[2] = Field("CODICE", ftInteger);
    d.Fields[2].FieldNum = 3;
    TLostLog log;
    Alter(d, &log);
    EXPECT_EQ(log.Reports,
              (std::vector<std::pair<uint8_t, std::string>>{{dlFieldConversion, "CODICE"}}));
    // Only "x7" is no number, hence the single report; its record stays, with a null in the field.
    EXPECT_EQ(Column("CODICE"), (std::vector<std::string>{"12", "<null>", "30"}));
    EXPECT_EQ(Column("NOME"), (std::vector<std::string>{"Rossi", "Verdi", "Rossi"}));
    EXPECT_TRUE(Backup());
}

TEST_F(CursorAlterTest, ARemovedFieldIsReportedUntilTheReceiverStopsAsking)
{
    for (bool stopAsking : {false, true}) {
        SCOPED_TRACE(stopAsking);
        // The fixture has already been set up once, and the first round removes CODICE, so each
        // round starts from a table built anew.
        TearDown();
        SetUp();
        TDefinitions d = Current();
        d.Fields.erase(d.Fields.begin() + 2);
        TLostLog log;
        log.StopAsking = stopAsking;
        Alter(d, &log);
        EXPECT_EQ(log.Reports.size(), stopAsking ? 1u : 3u);
        EXPECT_EQ(log.Reports.front(), std::make_pair(uint8_t{dlFieldDeletion}, std::string("CODICE")));
        auto cursor = Open("ALTERARE");
        EXPECT_FALSE(cursor->FieldExists("CODICE"));
        EXPECT_EQ(cursor->FieldCount(), 3);
        EXPECT_EQ(cursor->GetFieldDefinitionByName("NOTE")->FieldNum, 3) << "renumbered";
        EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 2, 3}));
    }
}

TEST_F(CursorAlterTest, AUniqueIndexOverDuplicatesDropsTheLaterRecord)
{
    TDefinitions d = Current();
    d.Secondaries = 2;
    d.Indexes[2].IndexName = "UNICO";
    d.Indexes[2].KeyUnique = true;
    // Key fields are field numbers, so 2 is NOME. Records 1 and 3 are both "Rossi": record 3
    // violates the key, and 1 and 2 remain.
    d.Indexes[2].KeyFields[0] = 2;
    TLostLog log;
    Alter(d, &log);
    EXPECT_EQ(log.Reports,
              (std::vector<std::pair<uint8_t, std::string>>{{dlKeyViolation, "UNICO"}}));
    EXPECT_FALSE(Backup()) << "only the indexes were rebuilt";
    auto cursor = Open("ALTERARE");
    cursor->SetIndexName("UNICO");
    EXPECT_EQ(Walk(*cursor), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cursor->RecordCount(), 2);
}

TEST_F(CursorAlterTest, ARequiredFieldWithoutValueIsAValidityLoss)
{
    TDefinitions d = Current();
    d.Fields[3].Required = true; // no record has a note
    TLostLog log;
    Alter(d, &log);
    // Unlike a failed conversion, a missing required value costs the whole record: three reports,
    // and no record left.
    EXPECT_EQ(log.Reports.size(), 3u);
    EXPECT_EQ(log.Reports.front(), std::make_pair(uint8_t{dlValidityCheckFail}, std::string("NOTE")));
    EXPECT_EQ(Open("ALTERARE")->RecordCount(), 0);
}

TEST_F(CursorAlterTest, ClearingContinueLeavesTheTableAsItWas)
{
    TDefinitions removal = Current();
    removal.Fields.erase(removal.Fields.begin() + 2);
    TDefinitions unique = Current();
    // The two "Rossi" records make this a key violation while an index is built, whereas the
    // removal is stopped while records are rewritten. Both sets are taken before the first alter.
    unique.Indexes[1].KeyUnique = true;
    for (const TDefinitions &d : {removal, unique}) {
        const auto before = Files();
        TLostLog log;
        log.StopAt = true;
        Alter(d, &log);
        EXPECT_EQ(log.Reports.size(), 1u);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Column("CODICE"), (std::vector<std::string>{"12", "x7", "30"}));
    }
}

TEST_F(CursorAlterTest, ANewLastAutoIncrementValueIsTaken)
{
    TDefinitions d = Current();
    d.Fields[2].Default = "zero";
    Alter(d, nullptr, 500);
    EXPECT_EQ(Open("ALTERARE")->LastAutoIncID(), 500);
}

} // namespace
} // namespace storage::testing
