// The table component's create, alter and whole-table operations: the work
// tables of the survey import and of the technical report made, filled and
// read back (also through a grid model), the primary index rules, new
// fields numbered after the old ones, the reports of long operations, and
// the operations refused in the wrong state.

#include "components_fixture.h"

#include "platform/data/dataset_model.h"
#include "tables/storage/engine_errors.h"

#include <QBuffer>
#include <QFile>

namespace components_testing
{
namespace
{

using TableOperationsTest = ComponentsTest;

// The survey work table as the survey import defines it.
void DefineSurveyTable(TArcaTable &table)
{
    // The order of the rows is the order of the fields in the table. The size is passed on as it
    // stands, and is 0 for the types that are given none.
    const struct {
        const char *name;
        TFieldType type;
        int size;
    } fields[] = {
        {"PROG", ftAutoInc, 0},
        {"CATASTO", ftString, 2},
        {"COMUNE", ftString, 100},
        {"SEZIONE", ftString, 10},
        {"FOGLIO", ftString, 10},
        {"MAPPALE", ftString, 10},
        {"SUB", ftString, 10},
        {"ZONA", ftString, 10},
        {"CATEGORIA", ftString, 10},
        {"CLASSE", ftString, 10},
        {"CONSISTENZA", ftString, 30},
        {"RENDITA", ftBCD, 2},
        {"RAL", ftBCD, 2},
        {"UBICAZIONE", ftString, 80},
        {"NCIVICO", ftString, 10},
        {"PIANO", ftString, 5},
        {"OSSERVAZIONI", ftString, 105},
        {"OSSERVAZIONI2", ftString, 105},
        {"OSSERVAZIONI3", ftString, 105},
        {"DIRITTO", ftString, 20},
        {"DIVENDO", ftInteger, 0},
        {"DIVORE", ftInteger, 0},
        {"GRAFFATO", ftInteger, 0},
        {"SELEZIONE", ftBoolean, 0},
        {"IMPORT", ftBoolean, 0},
        {"UBICAZIONE2", ftString, 80},
        {"CONSISTENZA2", ftString, 30},
        {"RENDITA2", ftBCD, 2},
        {"RAL2", ftBCD, 2},
        {"PORZIONE", ftString, 2},
        {"PORZIONE2", ftString, 2},
    };
    // Add appends, so both lists are cleared first; otherwise definitions already in the component
    // would be doubled.
    table.FieldDefs.Clear();
    for (const auto &f : fields)
        table.FieldDefs.Add(f.name, f.type, f.size);
    table.IndexDefs.Clear();
    table.IndexDefs.Add(QString(), "PROG", ixPrimary | ixUnique);
    // Many rows can share CATASTO and COMUNE. Ending the key with the self-numbering PROG keeps
    // every key distinct, which ixUnique demands.
    table.IndexDefs.Add("CatastoIndex", "CATASTO;COMUNE;PROG", ixUnique);
}

TEST_F(TableOperationsTest, TheSurveyWorkTableIsCreatedInMemoryFilledAndReadInIndexOrder)
{
    TArcaTable table;
    table.SetDatabaseName("MEMORY");
    table.SetTableName("IMMOBILIVISURA");
    // A table in MEMORY is not tied to the life of a component, so one left under this name has to
    // go before it is created again.
    if (table.Exists())
        table.DeleteTable();
    DefineSurveyTable(table);
    table.CreateTable();
    table.Open();
    const struct {
        const char *catasto, *comune, *foglio;
        qint64 rendita;
    } rows[] = {
        {"CT", "Lucca", "3", 1250}, {"CF", "Pisa", "12", 51645}, {"CF", "Lucca", "7", 98000}};
    // PROG is not assigned: the engine numbers the rows 1, 2, 3 in the order they are posted.
    for (const auto &r : rows) {
        table.Append();
        table.FieldByName("CATASTO")->SetAsString(r.catasto);
        table.FieldByName("COMUNE")->SetAsString(r.comune);
        table.FieldByName("FOGLIO")->SetAsString(r.foglio);
        table.FieldByName("RENDITA")->SetAsDecimalUnits(r.rendita * 100);
        table.FieldByName("IMPORT")->SetAsBoolean(true);
        table.Post();
    }
    EXPECT_EQ(Column(table, "PROG"), QStringList({"1", "2", "3"}));
    // The index sorts by CATASTO and then COMUNE: CF Lucca (7), CF Pisa (12), CT Lucca (3). The
    // FOGLIO values therefore read 7, 12, 3 although they were posted as 3, 7 last and 12 between
    // them.
    table.SetIndexName("CatastoIndex");
    EXPECT_EQ(Column(table, "FOGLIO"), QStringList({"7", "12", "3"}));

    DataSetModel model(&table);
    ASSERT_EQ(model.rowCount(), 3);
    const int comune = model.columnOf("COMUNE");
    // A negative column would mean the field was not found, so the test stops before using it in
    // an index.
    ASSERT_GE(comune, 0);
    EXPECT_EQ(model.data(model.index(0, comune)).toString(), "Lucca");
    EXPECT_EQ(model.data(model.index(1, comune)).toString(), "Pisa");

    // The stored definitions read back as they were given.
    table.Close();
    // Clearing Updated makes Update read the definitions back from the stored table. Without it
    // the check could be comparing the list that was filled in above.
    table.IndexDefs.Updated = false;
    table.IndexDefs.Update();
    ASSERT_EQ(table.IndexDefs.Count(), 2);
    EXPECT_EQ(table.IndexDefs[1].Fields(), "CATASTO;COMUNE;PROG");
    // CreateTable was called without arguments, so these are its defaults.
    EXPECT_EQ(table.IndexPageSize(), 4096);
    EXPECT_EQ(table.BlobBlockSize(), 512);
    EXPECT_EQ(table.UserMajorVersion(), 1);
    EXPECT_FALSE(table.Encrypted());
    table.DeleteTable();
    EXPECT_FALSE(table.Exists());
}

TEST_F(TableOperationsTest, TheReportWorkTableTakesAMemoFromAFileAndShowsItInAGrid)
{
    const QString path = Folder() + "/relazione.rtf";
    // The byte E0 is à in Latin-1, so the file is not UTF-8. The space after it also ends the hex
    // escape, which would otherwise take in any hex digit that followed.
    const QByteArray rtf = "{\\rtf1\\ansi Perizia di stima \xe0 Lucca}";
    {
        // The inner block closes the file, so its content is written out before LoadFromFile reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rtf);
    }
    TArcaTable table;
    table.SetDatabaseName("MEMORY");
    table.SetTableName("TEMP");
    // Two rounds show that the table can be deleted and made again under the same name. Had the
    // second round added to the first, the checks below would find two records instead of one.
    for (int round = 0; round < 2; ++round) {
        // The second round finds the table of the first and deletes it.
        if (table.Exists())
            table.DeleteTable();
        table.FieldDefs.Clear();
        table.FieldDefs.Add("IDUNICO", ftAutoInc);
        table.FieldDefs.Add("TESTO", ftMemo);
        table.FieldDefs.Add("TESTOBLOB", ftBlob);
        table.CreateTable(0, 1, 0, false, QString(), QString(), 4096, 512, -1);
        table.Open();
        // The new table has no rows, and Edit on an empty dataset begins a new record, so no
        // Append is needed.
        table.Edit();
        table.FieldByName("TESTO")->LoadFromFile(path);
        table.Post();
        table.Close();
    }
    table.Open();
    ASSERT_EQ(table.RecordCount(), 1);
    // The single byte E0 comes back as the character à, so the text was converted and not misread
    // as UTF-8.
    EXPECT_EQ(table.FieldByName("TESTO")->AsString(),
              QString::fromUtf8("{\\rtf1\\ansi Perizia di stima à Lucca}"));
    // A field that was never assigned reads back as null, not as an empty value.
    EXPECT_TRUE(table.FieldByName("TESTOBLOB")->IsNull());
    EXPECT_EQ(table.FieldByName("IDUNICO")->AsInteger(), 1);
    DataSetModel model(&table);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, model.columnOf("IDUNICO"))).toString(), "1");
    table.Close();
    table.DeleteTable();
}

TEST_F(TableOperationsTest, PrimaryIndexesGoFirstOnceAndTheTextIndexTakesItsFields)
{
    auto table = Table("ORDINE");
    table->FieldDefs.Add("CODICE", ftInteger);
    table->FieldDefs.Add("NOME", ftString, 30);
    table->FieldDefs.Add("NOTE", ftMemo);
    // The primary index is declared second on purpose; after creation it must stand at position 0,
    // with PerNome behind it.
    table->IndexDefs.Add("PerNome", "NOME");
    table->IndexDefs.Add("Chiave", "CODICE", ixPrimary | ixUnique);
    table->CreateTable(0, 1, 0, false, {}, {}, 4096, 512, -1, "NOTE");
    table->IndexDefs.Updated = false;
    table->IndexDefs.Update();
    // The text index on NOTE is not counted among the definitions. It is read through
    // TextIndexFields.
    ASSERT_EQ(table->IndexDefs.Count(), 2);
    EXPECT_EQ(table->IndexDefs[0].Fields(), "CODICE");
    EXPECT_TRUE(table->IndexDefs[0].Options() & ixUnique);
    EXPECT_EQ(table->IndexDefs[1].Name(), "PerNome");
    EXPECT_EQ(table->TextIndexFields(), "NOTE");

    // Two primary indexes, one of them first: refused before any file.
    auto twice = Table("DOPPIO");
    twice->FieldDefs.Add("A", ftInteger);
    twice->FieldDefs.Add("B", ftInteger);
    twice->IndexDefs.Add("Uno", "A", ixPrimary);
    twice->IndexDefs.Add("Due", "B", ixPrimary);
    EXPECT_EQ(MessageOf([&] { twice->CreateTable(); }), "Only one primary index allowed per table");
    EXPECT_FALSE(twice->Exists());

    // Without a primary index the engine makes its own; a key field the
    // definitions lack is refused.
    auto plain = Table("SEMPLICE");
    plain->FieldDefs.Add("A", ftInteger);
    plain->IndexDefs.Add("PerA", "A");
    plain->CreateTable();
    plain->IndexDefs.Updated = false;
    plain->IndexDefs.Update();
    // One index was declared and two are found: the engine's own primary at position 0 and PerA at
    // position 1.
    EXPECT_EQ(plain->IndexDefs.Count(), 2);
    EXPECT_EQ(plain->IndexDefs[1].Name(), "PerA");
    auto unknown = Table("IGNOTO");
    unknown->FieldDefs.Add("A", ftInteger);
    unknown->IndexDefs.Add("PerB", "B");
    EXPECT_EQ(MessageOf([&] { unknown->CreateTable(); }), "Field 'B' not found");
}

// A table of three numbered rows: N, NOME and the memo NOTE.
std::unique_ptr<TArcaTable> MakeNames(ComponentsTest &, std::unique_ptr<TArcaTable> table)
{
    // The rows are numbered by hand, so tests can rely on N running from 1 to 3 in the same order
    // as the names.
    table->FieldDefs.Add("N", ftInteger);
    table->FieldDefs.Add("NOME", ftString, 20);
    table->FieldDefs.Add("NOTE", ftMemo);
    table->IndexDefs.Add("Chiave", "N", ixPrimary | ixUnique);
    table->IndexDefs.Add("PerNome", "NOME");
    table->CreateTable();
    table->Open();
    const char *names[] = {"Anna", "Bruno", "Carla"};
    for (int n = 1; n <= 3; ++n) {
        table->Append();
        table->FieldByName("N")->SetAsInteger(n);
        table->FieldByName("NOME")->SetAsString(names[n - 1]);
        table->FieldByName("NOTE")->SetAsString(QStringLiteral("nota %1").arg(n));
        table->Post();
    }
    // The table is handed back closed, because altering, verifying, repairing and exclusive
    // opening all have to start from a closed table.
    table->Close();
    return table;
}

TEST_F(TableOperationsTest, AlterKeepsTheNumbersOfOldFieldsAndNumbersNewOnesAfterTheHighest)
{
    auto table = MakeNames(*this, Table("NOMI"));
    table->Open();
    ASSERT_EQ(Column(*table, "NOTE"), QStringList({"nota 1", "nota 2", "nota 3"}));
    table->Close();
    // The stored definitions are read back, not written anew, because they carry the field numbers
    // by which the alteration matches old fields to new ones.
    table->FieldDefs.Updated = false;
    table->FieldDefs.Update();
    // NOME goes, ETA comes: the rows keep N and NOTE by their numbers.
    table->FieldDefs.Delete(table->FieldDefs.Count() - 2);
    // With N, NOME and NOTE in the list, Count() - 2 was position 1, which is NOME. ETA is added
    // at the end, at position 2.
    table->FieldDefs.Add("ETA", ftSmallint);
    table->IndexDefs.Updated = false;
    table->IndexDefs.Update();
    // PerNome is left out because its key field NOME no longer exists.
    table->IndexDefs.Clear();
    table->IndexDefs.Add("Chiave", "N", ixPrimary | ixUnique);
    // Numbered 2, ETA would take the values of NOME and lose them in the
    // conversion: only the deletion of NOME is reported, once for each row.
    std::vector<TDataLostCause> lost;
    // Continue lets the alteration go on after each loss. StopAsking stays false so that the event
    // comes again for the next row; the count of three depends on it.
    table->OnDataLost = [&](TArcaDataSet &, TDataLostCause cause, const QString &, bool &Continue,
                            bool &StopAsking) {
        lost.push_back(cause);
        Continue = true;
        StopAsking = false;
    };
    table->AlterTable();
    table->FieldDefs.Updated = false;
    table->FieldDefs.Update();
    ASSERT_EQ(table->FieldDefs.Count(), 3);
    EXPECT_EQ(table->FieldDefs[2].Name(), "ETA");
    EXPECT_EQ(lost, std::vector<TDataLostCause>(3, dlFieldDeletion));
    // The notes being intact shows that values followed the field numbers, and ETA being null
    // shows that it took over nothing from NOME.
    table->Open();
    EXPECT_EQ(Column(*table, "NOTE"), QStringList({"nota 1", "nota 2", "nota 3"}));
    EXPECT_TRUE(table->FieldByName("ETA")->IsNull());
}

TEST_F(TableOperationsTest, VerifyAndRepairReportThroughTheTablesEvents)
{
    auto table = MakeNames(*this, Table("NOMI"));
    QStringList steps, logs;
    // The event comes repeatedly for one step as the percentage moves, so only a change of step is
    // recorded.
    table->OnVerifyProgress = [&](TArcaDataSet &, const QString &step, uint16_t) {
        if (steps.isEmpty() || steps.back() != step)
            steps << step;
    };
    table->OnVerifyLog = [&](TArcaDataSet &, const QString &message) { logs << message; };
    // True means that no error was found. The log has lines even then, so a filled log is no sign
    // of damage.
    EXPECT_TRUE(table->VerifyTable());
    EXPECT_FALSE(steps.isEmpty());
    EXPECT_FALSE(logs.isEmpty());
    int repairs = 0;
    table->OnRepairLog = [&](TArcaDataSet &, const QString &) { ++repairs; };
    // A repair of an undamaged table also returns true and still writes to its log.
    EXPECT_TRUE(table->RepairTable());
    EXPECT_GT(repairs, 0);
    std::vector<uint16_t> percents;
    table->OnOptimizeProgress = [&](TArcaDataSet &, uint16_t percent) {
        percents.push_back(percent);
    };
    table->OptimizeTable("PerNome");
    EXPECT_FALSE(percents.empty());
    table->Open();
    // Names and numbers rise together in these rows, so the order is the same by either index; the
    // check is that no row was lost.
    EXPECT_EQ(Column(*table, "NOME"), QStringList({"Anna", "Bruno", "Carla"}));
}

TEST_F(TableOperationsTest, ALostIndexFileIsReportedAgainstTheDeclaredIndexesAndRebuiltByRepair)
{
    // The returned component is dropped at once. Only the files are wanted, and they must not be
    // in use when the index file is removed.
    MakeNames(*this, Table("NOMI"));
    ASSERT_TRUE(QFile::remove(Folder() + "/NOMI.idx"));
    // The table as the program declares it before each use.
    const auto declared = [&] {
        // The definitions are written by hand and not read with Update, since they are what the
        // engine compares with the files on disk. Without them the loss goes unnoticed, as the
        // undeclared table further down shows.
        auto table = Table("NOMI");
        table->FieldDefs.Add("N", ftInteger);
        table->FieldDefs.Add("NOME", ftString, 20);
        table->FieldDefs.Add("NOTE", ftMemo);
        table->IndexDefs.Add("Chiave", "N", ixPrimary | ixUnique);
        table->IndexDefs.Add("PerNome", "NOME");
        return table;
    };
    const auto run = [](TArcaTable &table, bool verify) {
        QStringList lines;
        // The event is bound by reference, so the handler assigned next lands in the table itself
        // and not in a copy.
        auto &event = verify ? table.OnVerifyLog : table.OnRepairLog;
        event = [&](TArcaDataSet &, const QString &line) { lines << line; };
        const bool sound = verify ? table.VerifyTable() : table.RepairTable();
        return std::pair(sound, lines);
    };
    const QString missing = "Index file of table 'NOMI' is missing: the table must be repaired";
    {
        auto table = declared();
        EXPECT_EQ(MessageOf([&] { table->Open(); }), missing) << "opened by the engine alone";
        // Verifying only reports: it returns false and leaves the index file missing for the
        // repair below. The finding is the third line, and value(2) would give an empty string if
        // the log were shorter.
        const auto [verified, found] = run(*table, true);
        EXPECT_FALSE(verified);
        EXPECT_EQ(found.size(), 3) << found.join("\n").toStdString();
        EXPECT_EQ(found.value(2), "Missing index file");
    }
    {
        // A table read back without declaring its indexes opens as it is.
        auto table = Table("NOMI");
        table->Open();
        EXPECT_EQ(table->RecordCount(), 3);
    }
    {
        auto table = declared();
        // The repair returns false although it fixed the fault, because the result tells whether
        // errors were found. Success is shown by the last log line and by the verification that
        // follows.
        const auto [repaired, fixed] = run(*table, false);
        EXPECT_FALSE(repaired);
        EXPECT_EQ(fixed.value(fixed.size() - 1), "Missing index file, error fixed");
    }
    auto table = declared();
    const auto [clean, after] = run(*table, true);
    EXPECT_TRUE(clean) << after.join("\n").toStdString();
    // Reading by PerNome needs the rebuilt secondary index, and the notes show that the memos came
    // through the repair.
    table->SetIndexName("PerNome");
    table->Open();
    EXPECT_EQ(Column(*table, "NOME"), QStringList({"Anna", "Bruno", "Carla"}));
    EXPECT_EQ(Column(*table, "NOTE"), QStringList({"nota 1", "nota 2", "nota 3"}));
    // The number 2 already belongs to Bruno, so the post must fail on the rebuilt primary index.
    table->Append();
    table->FieldByName("N")->SetAsInteger(2);
    table->FieldByName("NOME")->SetAsString("Dario");
    EXPECT_EQ(ErrorCodeOf([&] { table->Post(); }), storage::ARCA_KEYVIOL)
        << "the primary key is unique again";
    // The refused record is still pending after the failed Post and has to be discarded.
    table->Cancel();
}

TEST_F(TableOperationsTest, OperationsOnTheOpenTableUseItsCursorAndOthersAreRefused)
{
    auto table = MakeNames(*this, Table("NOMI"));
    // Index changes and emptying need the table for the dataset alone.
    table->SetExclusive(true);
    table->Open();
    const QString open = "Cannot perform this operation on an open dataset";
    // The lambdas all act on the same open table, and each must be refused with the same message
    // before it changes anything. The name is kept to tell which one failed.
    const std::pair<const char *, std::function<void()>> refused[] = {
        {"DeleteTable", [&] { table->DeleteTable(); }},
        {"RenameTable", [&] { table->RenameTable("ALTRI"); }},
        {"OptimizeTable", [&] { table->OptimizeTable(); }},
        {"VerifyTable", [&] { table->VerifyTable(); }},
        {"RepairTable", [&] { table->RepairTable(); }},
        {"UpgradeTable", [&] { table->UpgradeTable(); }},
        {"CreateTable", [&] { table->CreateTable(); }},
        {"AlterTable", [&] { table->AlterTable(); }},
    };
    for (const auto &[name, operation] : refused)
        EXPECT_EQ(MessageOf(operation), open) << name;

    table->SetIndexName("PerNome");
    // The index in use is deleted, with its name in another case. The table must then drop the
    // selection, which leaves IndexName empty.
    table->DeleteIndex("pernome");
    EXPECT_EQ(table->IndexName(), "");
    table->LockTable();
    table->UnlockTable();
    EXPECT_TRUE(table->LockSemaphore(7));
    EXPECT_TRUE(table->UnlockSemaphore(7));
    // An index can be added and selected without closing the table; descending order turns the
    // three names round.
    table->AddIndex("PerNomeDisc", "NOME", ixDescending);
    table->SetIndexName("PerNomeDisc");
    EXPECT_EQ(Column(*table, "NOME"), QStringList({"Carla", "Bruno", "Anna"}));
    // Emptying removes the rows but leaves the table open, so the count can be read at once.
    table->EmptyTable();
    EXPECT_EQ(table->RecordCount(), 0);
    table->Close();

    // Locking needs an open table. Only the fact of an error is checked, not its wording.
    EXPECT_NE(MessageOf([&] { table->LockTable(); }), "");
    // The component takes on the new name itself, while a fresh component under the old name finds
    // nothing.
    table->RenameTable("ALTRI");
    EXPECT_EQ(table->TableName(), "ALTRI");
    EXPECT_TRUE(table->Exists());
    EXPECT_FALSE(Table("NOMI")->Exists());
    // Deleting a table that is not there raises an error, which is why other tests ask Exists
    // first.
    EXPECT_EQ(ErrorCodeOf([&] { Table("NOMI")->DeleteTable(); }), 11010);
}

} // namespace
} // namespace components_testing
