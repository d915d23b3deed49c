// Cached updates through the table component: the dataset edits a private
// copy, and the changes reach the table when applied; a change the table
// refuses goes to OnCachedUpdateError, which may mend and retry it, skip it
// or abort the rest. Delimited text and streams through the component.

#include "components_fixture.h"

#include "tables/components/arca_params.h"
#include "tables/components/arca_record.h"

#include <QBuffer>
#include <QFile>

namespace components_testing
{
namespace
{

// Every test starts with the table CONTI, keyed on N, holding "1 conto 1", "2 conto 2" and "3
// conto 3" in the scratch folder.
class CachedUpdatesTest : public ComponentsTest
{
protected:
    CachedUpdatesTest()
    {
        // The {1} is a field number counted from 1, so N is the primary key. The conflicts in
        // these tests rest on that.
        MakeTable(Folder(), "CONTI", {{"N", storage::ftInteger}, {"NOME", storage::ftString, 20}},
                  {1});
        auto table = Table("CONTI");
        table->Open();
        for (int n : {1, 2, 3})
            Add(*table, n, QStringLiteral("conto %1").arg(n));
    }

    // Appends one row to whatever `table` currently edits: the stored table, or the private copy
    // while updates are cached.
    static void Add(TArcaTable &table, int n, const QString &nome)
    {
        table.Append();
        table.FieldByName("N")->SetAsInteger(n);
        table.FieldByName("NOME")->SetAsString(nome);
        table.Post();
    }

    // Reads through a component of its own, so it sees the stored table and not the private copy
    // of a dataset that is caching. Rows come in key order as "1 conto 1".
    QStringList Stored()
    {
        auto table = Table("CONTI");
        table->Open();
        QStringList rows;
        for (table->First(); !table->Eof(); table->Next())
            rows << table->FieldByName("N")->AsString() + " " +
                        table->FieldByName("NOME")->AsString();
        return rows;
    }

    // Caching on `table`, three new rows whose keys 10 and 20 another
    // dataset takes meanwhile, so that applying them fails.
    void CacheConflicts(TArcaTable &table)
    {
        table.Open();
        table.BeginCachedUpdates();
        table.BeginCachedUpdates(); // the second call does nothing
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(table.CachingUpdates());
        Add(table, 10, "nuovo 10");
        Add(table, 20, "nuovo 20");
        Add(table, 30, "nuovo 30");
        // Besides the three inserts, one change without a conflict: row 1 of the copy is renamed.
        table.First();
        table.Edit();
        table.FieldByName("NOME")->SetAsString("primo");
        table.Post();
        EXPECT_EQ(Stored().size(), 3) << "the table saw the cached changes";
        // The clashing rows are stored after caching began, so the copy knows nothing of them and
        // its own posts of 10 and 20 succeed. The clash appears only on applying. Key 30 stays
        // free.
        auto other = Table("CONTI");
        other->Open();
        Add(*other, 10, "altro 10");
        Add(*other, 20, "altro 20");
    }
};

TEST_F(CachedUpdatesTest, AConflictIsMendedAndRetriedOrSkippedByTheHandler)
{
    auto table = Table("CONTI");
    CacheConflicts(*table);
    QStringList heard;
    table->OnCachedUpdateError = [&](TArcaDataSet &, TArcaRecord &record, const std::exception &,
                                     TUpdateType type, TUpdateAction &action) {
        // The record carries the values of the refused change, and what the handler writes into it
        // is used by the retry.
        const int n = record.GetFieldValue("N").toInt();
        heard << QStringLiteral("%1:%2").arg(int(type)).arg(n);
        if (n == 10) {
            // Key 11 is free, so the retry succeeds and the handler is not called again for this
            // row.
            record.SetFieldValue("N", 11);
            action = uaRetry;
        } else {
            action = uaSkip;
        }
    };
    table->ApplyCachedUpdates();
    EXPECT_FALSE(table->CachingUpdates());
    // Only refused changes are reported: the edit of row 1 and the insert of 30 pass without a
    // call.
    EXPECT_EQ(heard, QStringList({"0:10", "0:20"}));
    // Three original rows, the two of the other dataset, and the cached 11 and 30. "nuovo 20" was
    // skipped and is lost.
    EXPECT_EQ(Stored(), QStringList({"1 primo", "2 conto 2", "3 conto 3", "10 altro 10",
                                     "11 nuovo 10", "20 altro 20", "30 nuovo 30"}));
    // With caching over, the dataset shows the stored table again, including the other dataset's
    // rows.
    EXPECT_EQ(table->RecordCount(), 7);
}

TEST_F(CachedUpdatesTest, AnAbortKeepsWhatWasAppliedBeforeIt)
{
    auto table = Table("CONTI");
    CacheConflicts(*table);
    table->OnCachedUpdateError = [](TArcaDataSet &, TArcaRecord &, const std::exception &,
                                    TUpdateType, TUpdateAction &action) { action = uaAbort; };
    table->ApplyCachedUpdates();
    EXPECT_FALSE(table->CachingUpdates());
    // An abort does not roll back. Row 1 was edited after the inserts were cached, yet its change
    // is in place before the conflict on 10 stops the rest.
    const QStringList stored = Stored();
    EXPECT_TRUE(stored.contains("1 primo"));
    EXPECT_FALSE(stored.contains("30 nuovo 30"));
    EXPECT_TRUE(stored.contains("10 altro 10"));
}

TEST_F(CachedUpdatesTest, WithoutAHandlerTheFirstConflictEndsTheApplyWithItsError)
{
    auto table = Table("CONTI");
    CacheConflicts(*table);
    // ErrorCodeOf gives 0 when nothing is thrown, so this also proves that the error reaches the
    // caller.
    EXPECT_EQ(ErrorCodeOf([&] { table->ApplyCachedUpdates(); }), 9729);
    // Caching ends even when the apply leaves by an exception.
    EXPECT_FALSE(table->CachingUpdates());
    EXPECT_FALSE(Stored().contains("30 nuovo 30"));
}

TEST_F(CachedUpdatesTest, CancelledChangesNeverReachTheTableAndFiltersComeBack)
{
    auto table = Table("CONTI");
    table->Open();
    // Leaves rows 2 and 3 visible.
    table->SetFilter("N > 1");
    table->SetFiltered(true);
    ASSERT_EQ(table->RecordCount(), 2);
    // The copy holds what the table showed; the dataset's own filter is off.
    table->BeginCachedUpdates();
    EXPECT_FALSE(table->Filtered());
    EXPECT_EQ(table->RecordCount(), 2);
    table->First();
    // Removes row 2 from the copy alone.
    table->Delete();
    EXPECT_EQ(table->RecordCount(), 1);
    table->CancelCachedUpdates();
    EXPECT_TRUE(table->Filtered());
    EXPECT_EQ(table->Filter(), "N > 1");
    EXPECT_EQ(table->RecordCount(), 2);
    // All three rows are still stored: the deletion went away with the copy.
    EXPECT_EQ(Stored().size(), 3);

    // A refresh while caching fills the copy again from the table.
    table->SetFiltered(false);
    table->BeginCachedUpdates();
    auto other = Table("CONTI");
    other->Open();
    Add(*other, 4, "conto 4");
    // The copy is a snapshot, so the row added elsewhere stays unseen until the refresh.
    EXPECT_EQ(table->RecordCount(), 3);
    table->Refresh();
    EXPECT_EQ(table->RecordCount(), 4);
    table->CancelCachedUpdates();
}

TEST_F(CachedUpdatesTest, DelimitedTextAndStreamsGoThroughTheComponent)
{
    auto table = Table("CONTI");
    const QString path = Folder() + "/conti.txt";
    std::vector<uint16_t> percents;
    table->OnExportProgress = [&](TArcaDataSet &, uint16_t p) { percents.push_back(p); };
    // The file's columns follow the order of this list, not that of the table, where N comes
    // first. The dataset has not been opened by the test.
    table->ExportTable(path, ',', true, {"NOME", "N"}, "yyyy-mm-dd", "hh:mm", '.');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Line ends are made uniform so that the comparison below can be written with a plain newline.
    const QByteArray text = file.readAll().replace("\r\n", "\n");
    EXPECT_TRUE(text.startsWith("NOME,N\n\"conto 1\",1")) << text.toStdString();
    EXPECT_FALSE(percents.empty());
    // An export refuses an unknown field, whereas the import further down skips one.
    EXPECT_EQ(ErrorCodeOf([&] {
                  table->ExportTable(path, ',', true, {"NOME", "MANCA"}, "", "", '.');
              }),
              9985);

    MakeTable(Folder(), "COPIA", {{"N", storage::ftInteger}, {"NOME", storage::ftString, 20}}, {1});
    auto copy = Table("COPIA");
    copy->SetExclusive(true);
    copy->Open();
    // With no column list, "conto 1" still lands in NOME, though it is the file's first column and
    // NOME the table's second.
    copy->ImportTable(path, ',', true, {}, "yyyy-mm-dd", "hh:mm", '.');
    EXPECT_EQ(Column(*copy, "NOME"), QStringList({"conto 1", "conto 2", "conto 3"}));

    // A column named after no field of the table is skipped.
    const QString bare = Folder() + "/nudi.txt";
    table->ExportTable(bare, ';', false, {"N", "NOME"}, "yyyy-mm-dd", "hh:mm", '.');
    // No primary key here, because N will be left empty in every row.
    MakeTable(Folder(), "SENZA", {{"NOME", storage::ftString, 20}, {"N", storage::ftInteger}});
    auto keyless = Table("SENZA");
    // The file has no heading, so the list names its columns: of "1;conto 1" the first is called
    // MANCA and dropped, the second goes to NOME.
    keyless->ImportTable(bare, ';', false, {"MANCA", "NOME"}, "yyyy-mm-dd", "hh:mm", '.');
    keyless->Open();
    EXPECT_EQ(Column(*keyless, "NOME"), QStringList({"conto 1", "conto 2", "conto 3"}));
    EXPECT_EQ(Column(*keyless, "N"), QStringList({"", "", ""}));

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Old content longer than the saved table, to show that saving replaces the stream instead of
    // writing over its beginning.
    stream.write(QByteArray(5000, 'x'));
    table->SaveToStream(stream);
    EXPECT_LT(stream.size(), 5000) << "the stream's old content stayed";
    copy->EmptyTable();
    // The test does not rewind the stream between saving and loading.
    copy->LoadFromStream(stream);
    EXPECT_EQ(Column(*copy, "N"), QStringList({"1", "2", "3"}));
}

TEST_F(CachedUpdatesTest, ARangeSetWhileCachingLeavesTheTablesRangeAfterwards)
{
    auto table = Table("CONTI");
    table->Open();
    // A range on the key N, ends included: rows 1 and 2.
    table->SetRange({1}, {2});
    ASSERT_EQ(table->RecordCount(), 2);
    table->BeginCachedUpdates();
    // Narrows the copy only; cancelling must bring back the range 1 to 2.
    table->SetRange({2}, {2});
    EXPECT_EQ(Column(*table, "N"), QStringList({"2"}));
    table->CancelCachedUpdates();
    EXPECT_EQ(Column(*table, "N"), QStringList({"1", "2"}));
    // The range of the copy is not taken for the table's.
    table->SetRange({2}, {2});
    EXPECT_EQ(Column(*table, "N"), QStringList({"2"}));
}

TEST_F(CachedUpdatesTest, AnEncryptedTableStaysEncryptedToItsReadersWhileCaching)
{
    MakeTable(Folder(), "SEGRETI", {{"N", storage::ftInteger}}, {1}, {}, "parola");
    // The session must know the password before the table is opened.
    GetDefaultSession()->AddPassword("parola");
    auto table = Table("SEGRETI");
    table->Open();
    table->BeginCachedUpdates();
    // These properties must describe the real table, not the copy that stands in for it. "Prova"
    // is the description MakeTable gives every table.
    EXPECT_TRUE(table->Encrypted());
    EXPECT_EQ(table->Password(), "parola");
    EXPECT_EQ(table->Description(), "Prova");
    table->CancelCachedUpdates();
    // The default session outlives the test and the fixture does not clear its passwords, so they
    // are removed here.
    GetDefaultSession()->RemoveAllPasswords();
}

TEST_F(CachedUpdatesTest, AParameterCarriesATablesRecordsIntoAnother)
{
    TArcaParam value(nullptr);
    auto source = Table("CONTI");
    value.Assign(*source);
    EXPECT_EQ(value.DataType(), ftBlob);
    // The fields are in another order than in CONTI and there is no key, yet the names must reach
    // NOME.
    MakeTable(Folder(), "COPIA", {{"NOME", storage::ftString, 20}, {"N", storage::ftInteger}});
    auto copy = Table("COPIA");
    value.AssignTo(*copy);
    copy->Open();
    EXPECT_EQ(Column(*copy, "NOME"), QStringList({"conto 1", "conto 2", "conto 3"}));
    TArcaParam lines(nullptr);
    lines.Assign(QStringList({"uno", "due"}));
    // Every line gets an ending, the last one too.
    EXPECT_EQ(lines.AsMemo(), "uno\r\ndue\r\n");
    copy->Edit();
    lines.AssignTo(*copy->FieldByName("NOME"));
    EXPECT_EQ(copy->FieldByName("NOME")->AsString(), "uno\r\ndue\r\n");
    // The text, 10 characters with its line ends, was only needed in the edit buffer; the row is
    // not posted.
    copy->Cancel();
}

// The link both ways: an object belongs to one dataset at a time.
class UpdateObject : public TArcaDataSetUpdateObject
{
public:
    TArcaDataSet *GetDataSet() const override { return fDataSet; }
    // Keeps a plain pointer without owning the dataset, so the dataset has to clear it when it
    // goes.
    void SetDataSet(TArcaDataSet *dataSet) override { fDataSet = dataSet; }
    void Apply(TUpdateType) override {}

private:
    TArcaDataSet *fDataSet = nullptr;
};

TEST_F(CachedUpdatesTest, AnUpdateObjectMovesFromOneDatasetToAnother)
{
    // Declared before the datasets, so it is destroyed after them and they can still reach it.
    UpdateObject object;
    auto first = Table("CONTI");
    auto second = Table("CONTI");
    first->SetUpdateObject(&object);
    EXPECT_EQ(object.GetDataSet(), first.get());
    second->SetUpdateObject(&object);
    EXPECT_EQ(object.GetDataSet(), second.get());
    // Attaching the object to the second dataset must also undo the first one's side of the link.
    EXPECT_EQ(first->UpdateObject(), nullptr);
    second.reset();
    EXPECT_EQ(object.GetDataSet(), nullptr);
    // Two actions share the code 3, so the action cannot be told back from its code.
    EXPECT_EQ(UpdateActionToCode(uaApplied), 3);
    EXPECT_EQ(UpdateActionToCode(uaSkip), 3);
    EXPECT_EQ(UpdateActionToCode(uaRetry), 2);
}

} // namespace
} // namespace components_testing
