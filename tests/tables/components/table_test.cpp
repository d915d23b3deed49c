// Tables of the engine through TArcaTable: reading by field name, posts
// seen by a second dataset, record locks, key searches and ranges, master
// and detail, filters, Locate and Lookup, BLOB streams.

#include "components_fixture.h"

#include "platform/data/client_dataset.h"
#include "tables/components/blob_stream.h"
#include "tables/storage/data_directory.h"

#include <QFile>

#include <utility>
#include <vector>

namespace components_testing
{
namespace
{

// Drives the engine's table dataset end to end against tables created for the test, in the
// fixture's folder or in the MEMORY database. MakeNumbers creates NUMERI and posts its rows
// through a TArcaTable of its own; a test then opens further datasets on the same table by name.
// What one dataset posts, locks or damages is checked through another dataset, or after closing
// and opening again, so stored state is compared as well as buffers. Session and engine settings
// are shared by the datasets of a test, which is why several tests put them back after changing
// them.
class TableTest : public ComponentsTest
{
protected:
    // NUMERI: N (primary), NOME, GRUPPO, with the index PerGruppo on
    // GRUPPO;N and the case-insensitive PerNome on NOME.
    void MakeNumbers(std::initializer_list<std::tuple<int, const char *, int>> rows)
    {
        // The key lists name fields by their position counted from one: {1} is N, and {3, 1} is
        // GRUPPO followed by N, which the index definitions report as "GRUPPO;N".
        MakeTable(Folder(), "NUMERI",
                  {{"N", storage::ftInteger},
                   {"NOME", storage::ftString, 20},
                   {"GRUPPO", storage::ftInteger},
                   {"NOTE", storage::ftBlob, 0, storage::fstMemo}},
                  {1}, {{"PerGruppo", {3, 1}, true}, {"PerNome", {2}, false, true}});
        // The rows go in through the component itself, in the order given, so a test's expected
        // lists can follow the order of its initializer. NOTE is left unset; the tests about memos
        // fill it themselves.
        auto table = Table("NUMERI");
        table->Open();
        for (const auto &[n, nome, gruppo] : rows) {
            table->Append();
            table->FieldByName("N")->SetAsInteger(n);
            table->FieldByName("NOME")->SetAsString(QString::fromUtf8(nome));
            table->FieldByName("GRUPPO")->SetAsInteger(gruppo);
            table->Post();
        }
    }
};

// Copies a stored table into a client dataset whose fields are a chosen few, matching by name and
// not by position, then checks how a table that does not exist behaves.
TEST_F(TableTest, ThePartyTableOfAFolderGoesIntoAClientDatasetByFieldName)
{
    MakePartyTable(Folder());
    TArcaTable table;
    table.SetDatabaseName(Folder());
    table.SetTableName("ZEPRA_COPY_SOGGETTI");
    ASSERT_TRUE(table.Exists());

    TClientDataSet copy;
    copy.FieldDefs.Add("COGNOME", ftString, 40);
    copy.FieldDefs.Add("CODICEFISCALE", ftString, 16);
    copy.FieldDefs.Add("DATANASCITA", ftDate);
    copy.FieldDefs.Add("QUOTA", ftBCD, 2);
    copy.CreateDataSet();
    table.Open();
    EXPECT_TRUE(table.Exists());
    table.First();
    while (!table.Eof()) {
        copy.Append();
        // The destination's fields lead the loop: FindField returns null for a name the source
        // lacks, and that field is passed over, while source fields that the copy does not declare
        // are never asked for.
        for (int k = 0; k < copy.FieldCount(); ++k) {
            TField *to = copy.Fields(k);
            if (TField *from = table.FindField(to->FieldName()))
                to->SetAsVariant(from->AsVariant());
        }
        copy.Post();
        table.Next();
    }
    EXPECT_EQ(Column(copy, "COGNOME"), QStringList({"Rossi", QString::fromUtf8("Città"), "Verdi"}));
    // First and Next stand the copy on its second row, the one for "Città", so that the text, date
    // and decimal checks below all read one record.
    copy.First();
    copy.Next();
    EXPECT_EQ(copy.FieldByName("CODICEFISCALE")->AsString(), "CTTNNA70B41F205X");
    EXPECT_EQ(copy.FieldByName("DATANASCITA")->AsDate(), QDate(1970, 2, 1));
    EXPECT_EQ(copy.FieldByName("QUOTA")->AsDecimalUnits(), 250000);

    // Exists answers false rather than raising, both with no name set at all and with a name that
    // has no table behind it. Only Open raises, and the dataset stays closed after the failure.
    TArcaTable missing;
    EXPECT_FALSE(missing.Exists());
    missing.SetDatabaseName(Folder());
    missing.SetTableName("NESSUNA");
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(ErrorCodeOf([&] { missing.Open(); }), storage::ARCA_OSENOENT);
    EXPECT_FALSE(missing.Active());
}

TEST_F(TableTest, ATableNameWithAFolderNamesTheDatabase)
{
    MakePartyTable(Folder());
    TArcaTable table;
    // The name is split at the folder: what stands before the last part becomes DatabaseName, and
    // the rest becomes TableName.
    table.SetTableName(Folder() + "/ZEPRA_COPY_SOGGETTI");
    EXPECT_EQ(table.DatabaseName(), Folder());
    EXPECT_EQ(table.TableName(), "ZEPRA_COPY_SOGGETTI");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
    // The name is fixed while the dataset is open. The refusal comes from the setter itself,
    // before any lookup of ALTRA.
    EXPECT_EQ(MessageOf([&] { table.SetTableName("ALTRA"); }),
              "Cannot perform this operation on an open dataset");
    // A database alone is not enough to open; the missing table name is reported by its own
    // message and not as a file that was not found.
    TArcaTable unnamed;
    unnamed.SetDatabaseName(Folder());
    EXPECT_EQ(MessageOf([&] { unnamed.Open(); }), "Missing table name");
}

// Both datasets are open at once on the same table. Neither calls Refresh: the count, the rows
// walked and the record reached by First must already show what the other posted.
TEST_F(TableTest, TwoDatasetsOnOneTableSeeEachOthersPosts)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 1}});
    auto first = Table("NUMERI");
    auto second = Table("NUMERI");
    first->Open();
    second->Open();
    EXPECT_EQ(second->RecordCount(), 2);
    first->Append();
    first->FieldByName("N")->SetAsInteger(3);
    first->FieldByName("NOME")->SetAsString("tre");
    first->Post();
    EXPECT_EQ(second->RecordCount(), 3);
    EXPECT_EQ(Column(*second, "NOME"), QStringList({"uno", "due", "tre"}));

    // Now the other way round: the second dataset changes a row that the first has already opened
    // over, and moving to the first record must bring the new text and not the buffered one.
    second->First();
    second->Edit();
    second->FieldByName("NOME")->SetAsString("UNO");
    second->Post();
    first->First();
    EXPECT_EQ(first->FieldByName("NOME")->AsString(), "UNO");
}

// Sets no lock protocol and so relies on the session being pessimistic, where Edit takes the
// record lock at once and a second Edit fails there and not at Post.
TEST_F(TableTest, APessimisticEditIsRefusedToTheSecondDataset)
{
    MakeNumbers({{1, "uno", 1}});
    auto first = Table("NUMERI");
    auto second = Table("NUMERI");
    first->Open();
    second->Open();
    first->Edit();
    EXPECT_EQ(ErrorCodeOf([&] { second->Edit(); }), storage::ARCA_RECLOCKFAILED);
    EXPECT_EQ(second->State(), dsBrowse);

    // The error event may retry once the first edit is over.
    int asked = 0;
    // Cancelling the first edit gives up its lock, and daRetry makes Edit try again inside the
    // same call. One call of the handler is enough, since the second attempt meets no lock.
    second->OnEditError = [&](TDataSet &, const EDatabaseError &, TDataAction &action) {
        ++asked;
        first->Cancel();
        action = daRetry;
    };
    second->Edit();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(second->State(), dsEdit);
    second->Cancel();
}

TEST_F(TableTest, AnEditStartsFromTheRecordAsAnotherDatasetLeftIt)
{
    MakeNumbers({{1, "uno", 1}});
    // Under the optimistic protocol the first dataset can edit and post while the second still
    // shows its older copy of the row, which is the situation this test needs.
    GetDefaultSession()->SetLockProtocol(storage::lpOptimistic);
    auto first = Table("NUMERI");
    auto second = Table("NUMERI");
    first->Open();
    second->Open();
    EXPECT_EQ(second->FieldByName("NOME")->AsString(), "uno");
    first->Edit();
    first->FieldByName("NOME")->SetAsString("UNO");
    first->Post();
    // Zero means that no engine error was raised. Edit has read the record again, so the buffer
    // goes from "uno" to "UNO"; starting from the old copy would let a later post write over the
    // other dataset's change.
    EXPECT_EQ(ErrorCodeOf([&] { second->Edit(); }), 0);
    EXPECT_EQ(second->FieldByName("NOME")->AsString(), "UNO");
}

TEST_F(TableTest, FindKeyOnLeadingFieldsAndNearest)
{
    MakeNumbers({{10, "dieci", 2}, {20, "venti", 1}, {30, "trenta", 2}, {40, "quaranta", 1}});
    auto table = Table("NUMERI");
    table->Open();
    EXPECT_TRUE(table->FindKey({30}));
    EXPECT_EQ(table->FieldByName("NOME")->AsString(), "trenta");
    // A failed FindKey leaves the cursor where it was, on 30. FindNearest with the same value
    // moves to the next key upwards, which for 35 is 40.
    EXPECT_FALSE(table->FindKey({35}));
    EXPECT_EQ(table->FieldByName("NOME")->AsString(), "trenta");
    table->FindNearest({35});
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 40);

    // In this order the keys run (1,20), (1,40), (2,10), (2,30). A search by GRUPPO alone stops at
    // the first key of the group, so {2} finds N 10, and {1, 40} needs both parts to match.
    table->SetIndexName("PerGruppo");
    EXPECT_EQ(table->IndexFieldCount(), 2);
    EXPECT_EQ(table->IndexFields(0)->FieldName(), "GRUPPO");
    EXPECT_TRUE(table->FindKey({2}));
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 10);
    EXPECT_TRUE(table->FindKey({1, 40}));
    EXPECT_EQ(table->FieldByName("NOME")->AsString(), "quaranta");

    // SetKey turns field assignments into parts of a search key, so only fields of the current
    // index are accepted. GotoKey runs the search and leaves that state, after which KeyFieldCount
    // raises.
    table->SetKey();
    EXPECT_EQ(MessageOf([&] { table->FieldByName("NOME")->SetAsString("x"); }),
              "Field 'NOME' is not in the current index");
    table->FieldByName("GRUPPO")->SetAsInteger(2);
    table->FieldByName("N")->SetAsInteger(30);
    EXPECT_TRUE(table->GotoKey());
    EXPECT_EQ(table->FieldByName("NOME")->AsString(), "trenta");
    EXPECT_EQ(MessageOf([&] { table->KeyFieldCount(); }), "Dataset is not in edit or insert mode");
    // The index has two fields, numbered 0 and 1, so 2 is the first number out of range.
    EXPECT_EQ(MessageOf([&] { table->IndexFields(2); }), "Field index out of range");

    // Choosing an index by its fields clears the index name. The one found for NOME ignores case,
    // which is why "VENTI" finds the row stored as "venti".
    table->SetIndexFieldNames("NOME");
    EXPECT_EQ(table->IndexName(), "");
    EXPECT_EQ(table->IndexFieldNames(), "NOME");
    EXPECT_TRUE(table->FindKey({"VENTI"}));
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 20);
    // An index must carry the listed fields in that order. PerGruppo begins with GRUPPO but goes
    // on with N, so it does not serve.
    EXPECT_EQ(MessageOf([&] { table->SetIndexFieldNames("GRUPPO;NOME"); }),
              "No index for fields 'GRUPPO;NOME'");
}

TEST_F(TableTest, RangesOnTheCurrentIndex)
{
    MakeNumbers({{10, "dieci", 2}, {20, "venti", 1}, {30, "trenta", 2}, {40, "quaranta", 1}});
    auto table = Table("NUMERI");
    table->Open();
    table->SetIndexName("PerGruppo");
    // Both bounds give only the leading field, so the range takes in the whole of group 2,
    // whatever N is: the keys (2,10) and (2,30).
    table->SetRange({2}, {2});
    EXPECT_EQ(Column(*table, "N"), QStringList({"10", "30"}));
    EXPECT_EQ(table->RecordCount(), 2);
    // The same range again leaves the cursor and the rows read alone.
    const int64_t read = table->RecordsRead();
    table->SetRange({2}, {2});
    EXPECT_EQ(Column(*table, "N"), QStringList({"10", "30"}));
    EXPECT_EQ(table->RecordsRead(), read);
    // The start has no value for N and so begins with the first key of group 1. The end is (1,20),
    // which leaves (1,40) outside and a single row in the range.
    table->SetRangeStart();
    table->FieldByName("GRUPPO")->SetAsInteger(1);
    table->SetRangeEnd();
    table->FieldByName("GRUPPO")->SetAsInteger(1);
    table->FieldByName("N")->SetAsInteger(20);
    table->ApplyRange();
    EXPECT_EQ(Column(*table, "N"), QStringList({"20"}));
    // Cancelling lifts the bounds but keeps the index, so the four rows come back ordered by
    // GRUPPO and then N, not by N.
    table->CancelRange();
    EXPECT_EQ(table->RecordCount(), 4);
    EXPECT_EQ(Column(*table, "N"), QStringList({"20", "40", "10", "30"}));
}

// A table made without a primary key still has a primary index, on RecordID. It counts as one
// index field, yet the dataset has no field of that name, so a key search cannot be filled in and
// raises.
TEST_F(TableTest, TheAutomaticPrimaryIndexHasNoFieldToSearch)
{
    MakeTable(Folder(), "SENZA", {{"A", storage::ftInteger}});
    auto table = Table("SENZA");
    table->Open();
    EXPECT_EQ(table->IndexFieldCount(), 1);
    EXPECT_EQ(MessageOf([&] { table->FindKey({1}); }), "Cannot access index field 'RecordID'");
    QStringList names;
    table->GetIndexNames(names);
    ASSERT_EQ(table->IndexDefs.Count(), 1);
    EXPECT_EQ(table->IndexDefs[0].Fields(), "RecordID");
    EXPECT_TRUE(table->IndexDefs[0].Options() & ixPrimary);
}

// The link pairs the master's fields with the leading fields of the detail's current index, here
// IDSOGGETTO in PerSoggetto, and the detail shows only the rows of the master's current record.
TEST_F(TableTest, ADetailFollowsItsMaster)
{
    MakePartyTable(Folder());
    MakeTable(Folder(), "IMMOBILI",
              {{"ID", storage::ftInteger, 0, storage::fstAutoInc},
               {"IDSOGGETTO", storage::ftInteger},
               {"DESCRIZIONE", storage::ftString, 30}},
              {1}, {{"PerSoggetto", {2, 1}, true}});
    auto detail = Table("IMMOBILI");
    detail->Open();
    // Owner 1 gets two rows with another owner's row posted between them, so the detail has to
    // pick its rows by key and cannot pass by showing a stretch of the posting order.
    for (const auto &[owner, text] : std::initializer_list<std::pair<int, const char *>>{
             {1, "casa"}, {2, "box"}, {1, "orto"}}) {
        detail->Append();
        detail->FieldByName("IDSOGGETTO")->SetAsInteger(owner);
        detail->FieldByName("DESCRIZIONE")->SetAsString(text);
        detail->Post();
    }
    auto master = Table("ZEPRA_COPY_SOGGETTI");
    master->Open();
    detail->SetIndexName("PerSoggetto");
    detail->SetMasterFields("IDSOGGETTO");
    detail->SetMasterSource(master.get());
    master->First();
    EXPECT_EQ(Column(*detail, "DESCRIZIONE"), QStringList({"casa", "orto"}));
    master->Next();
    EXPECT_EQ(Column(*detail, "DESCRIZIONE"), QStringList({"box"}));
    // The third party owns nothing yet, so the detail is empty. Appending there fills the linking
    // field from the master with 3, which is what makes the new row appear under this master once
    // posted.
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 0);
    detail->Append();
    EXPECT_EQ(detail->FieldByName("IDSOGGETTO")->AsInteger(), 3);
    detail->FieldByName("DESCRIZIONE")->SetAsString("cantina");
    detail->Post();
    EXPECT_EQ(Column(*detail, "DESCRIZIONE"), QStringList({"cantina"}));
    // The detail already follows this master, so linking the master back to it would make each
    // wait on the other; the setter refuses.
    EXPECT_EQ(MessageOf([&] { master->SetMasterSource(detail.get()); }),
              "Circular data links are not allowed");
    // Without a master the restriction goes away and the three original rows plus "cantina" are
    // counted.
    detail->SetMasterSource(nullptr);
    EXPECT_EQ(detail->RecordCount(), 4);
}

TEST_F(TableTest, FiltersGoToTheCursorAndABadTextKeepsThePreviousOne)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}});
    auto table = Table("NUMERI");
    table->Open();
    table->SetFilter("GRUPPO = 1");
    // A filter text set while Filtered is false is only kept by the dataset; the cursor receives
    // it when Filtered becomes true.
    EXPECT_EQ(table->Handle()->FilterCount(), 0);
    table->SetFiltered(true);
    EXPECT_EQ(Column(*table, "N"), QStringList({"1", "3"}));
    // The text is parsed when it is assigned. A text that does not parse raises, and both the
    // property and the rows shown stay with the last good one.
    EXPECT_EQ(ErrorCodeOf([&] { table->SetFilter("GRUPPO = "); }), storage::ARCA_INVALIDFILTER);
    EXPECT_EQ(table->Filter(), "GRUPPO = 1");
    EXPECT_EQ(Column(*table, "N"), QStringList({"1", "3"}));
    // Comparison respects case until told otherwise: 'DUE' matches nothing against the stored
    // "due". Changing the options alone, with the same text, is enough to bring row 2 in.
    table->SetFilter("NOME = 'DUE'");
    EXPECT_EQ(table->RecordCount(), 0);
    table->SetFilterOptions(foCaseInsensitive);
    EXPECT_EQ(Column(*table, "N"), QStringList({"2"}));
    // Switching the filter off leaves it on the cursor without applying it: there is still one
    // filter there, but all three rows count.
    table->SetFiltered(false);
    EXPECT_EQ(table->Handle()->FilterCount(), 1);
    EXPECT_EQ(table->RecordCount(), 3);
    // Filtered set to its current value still goes to the first record.
    table->Last();
    table->SetFiltered(false);
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 1);
}

TEST_F(TableTest, OnFilterRecordRunsInTheCursorAndFindNextUsesIt)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}, {4, "quattro", 2}});
    auto table = Table("NUMERI");
    table->Open();
    // Filtered stays false, so the handler does not restrict the dataset. FindNext still consults
    // it to step over rows, stopping at 2 and 4, and returns false when no later row passes.
    table->SetOnFilterRecord(
        [](TDataSet &d, bool &accept) { accept = d.FieldByName("GRUPPO")->AsInteger() == 2; });
    table->First();
    ASSERT_TRUE(table->FindNext());
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 2);
    ASSERT_TRUE(table->FindNext());
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 4);
    EXPECT_FALSE(table->FindNext());
    EXPECT_FALSE(table->Filtered());
    EXPECT_EQ(table->RecordCount(), 4);

    // A handler that raises keeps the record and is reported.
    table->SetOnFilterRecord([](TDataSet &d, bool &) {
        if (d.FieldByName("N")->AsInteger() == 3)
            throw EDatabaseError("filtro rotto");
    });
    // The exception does not escape from this call or from the count; it reaches the fixture's
    // list of reported errors, and row 3 stays among those shown.
    table->SetFiltered(true);
    EXPECT_EQ(table->RecordCount(), 4);
    EXPECT_TRUE(fReported.contains("filtro rotto"));
}

// A memo is stored apart from the fixed part of a record, so the handler must get the BLOB of the
// row being tested and not that of the row the dataset stands on.
TEST_F(TableTest, OnFilterRecordReadsMemoFields)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}});
    auto table = Table("NUMERI");
    table->Open();
    // Two rows get different memos and row 1 keeps none, so the filter has a match, a text without
    // the word and an unset field to tell apart.
    for (int n : {2, 3}) {
        ASSERT_TRUE(table->Locate("N", n));
        table->Edit();
        table->FieldByName("NOTE")->SetAsString(n == 2 ? "da rivedere" : "ok");
        table->Post();
    }
    table->SetOnFilterRecord([](TDataSet &d, bool &accept) {
        accept = d.FieldByName("NOTE")->AsString().contains("rivedere");
    });
    table->SetFiltered(true);
    EXPECT_EQ(Column(*table, "N"), QStringList({"2"}));
}

TEST_F(TableTest, OnFilterRecordReadsMemoFieldsUnderEveryChangeDetection)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}});
    // The pair left out, pessimistic without strict detection, is the one the end of each pass
    // sets again.
    const struct {
        storage::TLockProtocol protocol;
        bool strict;
    } casi[] = {{storage::lpPessimistic, true},
                {storage::lpOptimistic, false},
                {storage::lpOptimistic, true}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(testing::Message() << "protocol " << int(caso.protocol) << ", strict "
                                        << caso.strict);
        TArcaSession *session = GetDefaultSession();
        session->SetLockProtocol(caso.protocol);
        session->SetStrictChangeDetection(caso.strict);
        // A new dataset is opened after the session is set, so its edit, post and filter all run
        // under the pair being tried. The rows are made once: later passes write the same memo
        // over the earlier one.
        auto table = Table("NUMERI");
        table->Open();
        ASSERT_TRUE(table->Locate("N", 2));
        table->Edit();
        table->FieldByName("NOTE")->SetAsString("da rivedere");
        table->Post();
        table->SetOnFilterRecord([](TDataSet &d, bool &accept) {
            accept = d.FieldByName("NOTE")->AsString().contains("rivedere");
        });
        table->SetFiltered(true);
        EXPECT_EQ(Column(*table, "N"), QStringList({"2"}));
        // The dataset is closed first, and only then are the session's settings put back, so that
        // the cursor does not live through a change of protocol.
        table->Close();
        session->SetStrictChangeDetection(false);
        session->SetLockProtocol(storage::lpPessimistic);
    }
}

TEST_F(TableTest, LocateAndLookupLimits)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "Tre", 1}});
    auto table = Table("NUMERI");
    table->Open();
    EXPECT_EQ(MessageOf([&] { table->Locate("", 1); }), "No fields specified for locate");
    QStringList many;
    // Each name is a real field, so nothing but their number, 129, can be the reason for the
    // refusal.
    for (int i = 0; i < 129; ++i)
        many << "N";
    EXPECT_EQ(MessageOf([&] { table->Locate(many.join(';'), 1); }), "Too many fields for locate");
    EXPECT_EQ(MessageOf([&] { table->Locate("NOTE", "x"); }),
              "Blob field 'NOTE' not allowed in locate or lookup");
    EXPECT_EQ(MessageOf([&] { table->Locate("NESSUNO", "x"); }), "Field 'NESSUNO' not found");

    // "tr" is a prefix of "Tre" only when case is ignored. Without that option the same search
    // fails, as no stored name begins with a small "tr".
    EXPECT_TRUE(table->Locate("NOME", "tr", loPartialKey | loCaseInsensitive));
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 3);
    EXPECT_FALSE(table->Locate("NOME", "tr", loPartialKey));
    // With several fields the values come as a list and are paired by position: 2 with GRUPPO and
    // "due" with NOME. Both must match in the same row.
    EXPECT_TRUE(table->Locate("GRUPPO;NOME", QVariantList({2, "due"})));
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 2);
    // A partial key on a number compares the whole value.
    EXPECT_FALSE(table->Locate("N", 0, loPartialKey));

    // Lookup reads another record without moving the dataset, which is still on N 1 at the end.
    // One result field gives a plain value, several give a list in the order asked, and no match
    // gives a null value.
    table->First();
    EXPECT_EQ(table->Lookup("N", 3, "NOME").toString(), "Tre");
    EXPECT_EQ(table->Lookup("N", 3, "NOME;GRUPPO").toList(), QVariantList({"Tre", 1}));
    EXPECT_TRUE(table->Lookup("N", 9, "NOME").isNull());
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 1);
}

TEST_F(TableTest, BlobStreamsWorkOnTheCursorsBuffer)
{
    MakeNumbers({{1, "uno", 1}});
    auto table = Table("NUMERI");
    table->Open();
    TField *note = table->FieldByName("NOTE");
    // A stream that can write needs the dataset in edit or insert state and raises from its
    // constructor otherwise.
    EXPECT_EQ(MessageOf([&] { TArcaBlobStream(*note, bmReadWrite); }),
              "Dataset is not in edit or insert mode");
    table->Edit();
    {
        // The braces end each stream before the next one opens on the same field, so each block
        // sees what the one before it left in the record's buffer.
        TArcaBlobStream stream(*note, bmWrite);
        stream.write("prima riga");
    }
    {
        // The second stream of the edit sees what the first wrote.
        TArcaBlobStream stream(*note, bmReadWrite);
        // "prima riga" is 10 bytes. Writing one byte at position 12 fills positions 10 and 11 with
        // zeros and gives a size of 13.
        EXPECT_EQ(stream.size(), 10);
        stream.seek(12);
        stream.write("!");
        EXPECT_EQ(stream.size(), 13);
        stream.SetSize(13);
    }
    table->Post();
    // The length is passed explicitly because the text holds zero bytes; without it the array
    // would end after "riga".
    QByteArray expected("prima riga\0\0!", 13);
    EXPECT_EQ(note->AsBytes(), expected);

    table->Edit();
    {
        TArcaBlobStream stream(*note, bmWrite); // empties the BLOB first
        EXPECT_EQ(stream.size(), 0);
        stream.write(QString::fromUtf8("città").toLatin1());
    }
    {
        // Setting the size it already has must not count as a change.
        TArcaBlobStream stream(*note, bmReadWrite);
        stream.SetSize(stream.size());
        EXPECT_FALSE(stream.Modified());
    }
    {
        // A reading stream during the edit leaves the written BLOB alone.
        TArcaBlobStream stream(*note, bmRead);
        EXPECT_EQ(stream.readAll(), QString::fromUtf8("città").toLatin1());
    }
    table->Post();
    // Closing and opening again makes the check read what was stored and not what the edit's
    // buffer held. Text goes in as Latin-1 bytes and comes back as the same string.
    table->Close();
    table->Open();
    EXPECT_EQ(table->FieldByName("NOTE")->AsString(), QString::fromUtf8("città"));
    TArcaBlobStream reader(*table->FieldByName("NOTE"), bmRead);
    EXPECT_EQ(reader.readAll(), QString::fromUtf8("città").toLatin1());
}

// GotoCurrent moves one dataset to another's current record, which makes sense only when both are
// on the same table; a different table is refused by message.
TEST_F(TableTest, GotoCurrentNeedsTheSameTable)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}});
    auto first = Table("NUMERI");
    auto second = Table("NUMERI");
    first->Open();
    second->Open();
    first->Last();
    second->GotoCurrent(*first);
    EXPECT_EQ(second->FieldByName("N")->AsInteger(), 3);
    MakePartyTable(Folder());
    auto other = Table("ZEPRA_COPY_SOGGETTI");
    other->Open();
    EXPECT_EQ(MessageOf([&] { second->GotoCurrent(*other); }),
              "Source and destination tables are incompatible");

    // In-memory tables: the database names compare without regard to case.
    MakeTable("MEMORY", "LAVORO", {{"A", storage::ftInteger}});
    // The two datasets differ in case in the table name as well as in the database name, and must
    // still count as the same table.
    auto upper = Table("LAVORO", "MEMORY");
    auto lower = Table("lavoro", "memory");
    upper->Open();
    upper->Append();
    upper->FieldByName("A")->SetAsInteger(7);
    upper->Post();
    lower->Open();
    EXPECT_NO_THROW(lower->GotoCurrent(*upper));
    EXPECT_EQ(lower->FieldByName("A")->AsInteger(), 7);
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

TEST_F(TableTest, CopyOnAppendLabelsIdentifiersAndHashes)
{
    MakeTable(Folder(), "SCHEDE",
              {{"ID", storage::ftInteger, 0, storage::fstAutoInc, 0, "Numero"},
               {"NOME", storage::ftString, 20, 0, 0, "Nome e cognome"},
               {"CITTA", storage::ftString, 20}},
              {1});
    auto table = Table("SCHEDE");
    // Labels come from the field descriptions, so NOME shows "Nome e cognome". CITTA has no
    // description and falls back to its own name.
    table->SetAutoDisplayLabels(true);
    table->Open();
    EXPECT_EQ(table->FieldByName("NOME")->DisplayLabel, "Nome e cognome");
    EXPECT_EQ(table->FieldByName("CITTA")->DisplayLabel, "CITTA");
    table->Append();
    table->FieldByName("NOME")->SetAsString("Rossi");
    table->FieldByName("CITTA")->SetAsString("Roma");
    table->Post();
    // The new record starts with the values of the current one, the row just posted, except for
    // the autoincrement field. That stays null until Post gives it the next number, 2.
    table->CopyOnAppend = true;
    table->Append();
    EXPECT_EQ(table->FieldByName("NOME")->AsString(), "Rossi");
    EXPECT_TRUE(table->FieldByName("ID")->IsNull());
    table->Post();
    EXPECT_EQ(Column(*table, "ID"), QStringList({"1", "2"}));

    // The two rows have the same name and city and differ in ID, so the different hashes show that
    // ID takes part in them.
    table->First();
    const int32_t first = table->RecordID();
    const QString hash = table->RecordHash();
    table->Next();
    EXPECT_NE(table->RecordID(), first);
    EXPECT_EQ(hash.size(), 32);
    EXPECT_EQ(hash, hash.toUpper());
    EXPECT_NE(table->RecordHash(), hash);
    EXPECT_EQ(table->LastAutoIncValue(), 2);
}

TEST_F(TableTest, FilterRecordCountsDecideWhatAFilteredCountSays)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 2}, {3, "tre", 1}});
    auto table = Table("NUMERI");
    table->Open();
    EXPECT_TRUE(table->IsSequenced());
    table->SetFilter("GRUPPO = 1");
    table->SetFiltered(true);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_FALSE(table->IsSequenced());
    // This is a setting of the engine, not of the dataset. With it off, RecordCount gives all 3
    // rows though 2 pass the filter, and the dataset reports itself as sequenced again.
    GetEngineInstance()->SetFilterRecordCounts(false);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_TRUE(table->IsSequenced());
    // The rows shown are still those that pass.
    EXPECT_EQ(Column(*table, "N"), QStringList({"1", "3"}));
    // Put back to true so the counts below and later use of the engine see the usual behaviour.
    GetEngineInstance()->SetFilterRecordCounts(true);
    EXPECT_EQ(table->FilterRecordCount(), 2);
}

TEST_F(TableTest, HeaderValuesOfAClosedTableAndRefresh)
{
    MakeNumbers({{1, "uno", 1}});
    auto table = Table("NUMERI");
    // These values are read from the table's files while the dataset is closed, so none of them
    // may depend on a cursor; Database is null for the same reason.
    EXPECT_EQ(table->IndexPageSize(), 4096);
    EXPECT_EQ(table->BlobBlockSize(), 512);
    EXPECT_EQ(table->Description(), "Prova");
    EXPECT_FALSE(table->Encrypted());
    EXPECT_EQ(table->UserMajorVersion(), 1);
    EXPECT_EQ(table->TextIndexFields(), "");
    EXPECT_FALSE(table->TextIndexStopWords().isEmpty());
    EXPECT_TRUE(table->TextIndexSpaceChars().contains(' '));
    EXPECT_EQ(table->Database(), nullptr);
    // Update loads the definitions without opening the table. They are numbered from zero here, so
    // 3 is NOTE, and the nameless primary index comes first.
    table->FieldDefs.Update();
    ASSERT_EQ(table->FieldDefs.Count(), 4);
    EXPECT_EQ(table->FieldDefs[3].DataType(), ftMemo);
    table->IndexDefs.Update();
    ASSERT_EQ(table->IndexDefs.Count(), 3);
    EXPECT_EQ(table->IndexDefs[0].DisplayName(), "<Primary>");
    EXPECT_EQ(table->IndexDefs[1].Fields(), "GRUPPO;N");
    EXPECT_TRUE(table->IndexDefs[2].Options() & ixCaseInsensitive);

    table->Open();
    auto other = Table("NUMERI");
    other->Open();
    other->Append();
    other->FieldByName("N")->SetAsInteger(2);
    other->Post();
    QStringList events;
    table->BeforeRefresh = [&](TDataSet &) { events << "before"; };
    table->AfterRefresh = [&](TDataSet &) { events << "after"; };
    // The two events fire once each around the refresh. The row posted by the other dataset is
    // counted, and the current record is still N 1.
    table->Refresh();
    EXPECT_EQ(events, QStringList({"before", "after"}));
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 1);
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

TEST_F(TableTest, RowsOfAnIndexWithoutKeyCountsAreReachedByMoves)
{
    // The last flag of PerParola makes an index without key counts, for which SeeksByNumber is
    // false: a record number cannot be turned into a position directly and has to be reached by
    // moving.
    MakeTable(Folder(), "PAROLE", {{"N", storage::ftInteger}, {"PAROLA", storage::ftString, 20}},
              {1}, {{"PerParola", {2}, false, false, true}});
    auto table = Table("PAROLE");
    table->Open();
    const QStringList words = {"delta", "alfa", "eco", "charlie", "bravo"};
    for (int i = 0; i < words.size(); ++i) {
        table->Append();
        table->FieldByName("N")->SetAsInteger(i + 1);
        table->FieldByName("PAROLA")->SetAsString(words[i]);
        table->Post();
    }
    table->SetIndexName("PerParola");
    EXPECT_FALSE(table->SeeksByNumber());
    EXPECT_EQ(Column(*table, "PAROLA"), QStringList({"alfa", "bravo", "charlie", "delta", "eco"}));
    // Record numbers follow the current index: alfa, bravo, charlie, delta, eco. Number 4 is
    // "delta", and going back to 2 checks the backward direction.
    table->SetRecNo(4);
    EXPECT_EQ(table->FieldByName("PAROLA")->AsString(), "delta");
    table->SetRecNo(2);
    EXPECT_EQ(table->FieldByName("PAROLA")->AsString(), "bravo");
    // N 3 is "eco", the last word in this order, so its record number is 5 and not 3.
    ASSERT_TRUE(table->Locate("N", 3));
    EXPECT_EQ(table->RecNo(), 5);
    const TBookmark mark = table->GetBookmark();
    table->First();
    table->GotoBookmark(mark);
    EXPECT_EQ(table->FieldByName("PAROLA")->AsString(), "eco");
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

TEST_F(TableTest, StoppingTheEngineClosesTheTablesStillOpen)
{
    MakeNumbers({{1, "uno", 1}});
    // A dataset can be set up before its table exists, since nothing is looked up until Open.
    auto memory = Table("LAVORO", "MEMORY");
    MakeTable("MEMORY", "LAVORO", {{"A", storage::ftInteger}});
    memory->Open();
    auto table = Table("NUMERI");
    table->Open();
    // Stopping the engine closes the open datasets, whose objects remain usable: Active turns
    // false and Database becomes null.
    GetEngineInstance()->SetActive(false);
    EXPECT_FALSE(table->Active());
    EXPECT_FALSE(memory->Active());
    EXPECT_EQ(table->Database(), nullptr);
    // The in-memory table went with the engine; the folder's table opens again.
    EXPECT_FALSE(memory->Exists());
    table->Open();
    EXPECT_EQ(table->RecordCount(), 1);
    // The second way of shutting down must close the dataset just as well. The components are then
    // initialized again for whatever follows in the same process.
    FinalizeEngineComponents();
    EXPECT_FALSE(table->Active());
    InitializeEngineComponents();
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

// A header that claims more records than the data file holds: the table
// is refused as damaged instead of showing empty or repeated rows past the
// real ones, the file stays as it was, and a repair brings the rows back.
TEST_F(TableTest, AHeaderClaimingMoreRecordsThanTheFileHoldsIsRefused)
{
    // The data header's record count and the number the next appended
    // record gets (the end of the data).
    constexpr qint64 recordCount = 41;
    // The third case sets this to 1001, the number that follows the claimed 1000, so the two
    // header values agree with each other and only the size of the file contradicts them.
    constexpr qint64 endOfData = 29;
    const struct {
        const char *what;
        std::vector<std::pair<qint64, int32_t>> claimed;
    } cases[] = {{"more than the file holds", {{recordCount, 1000}}},
                 {"a negative count", {{recordCount, -1}}},
                 {"the end of the data past the file's end too",
                  {{recordCount, 1000}, {endOfData, 1001}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeNumbers({{1, "uno", 1}, {2, "due", 1}, {3, "tre", 2}});
        QFile data(Folder() + "/NUMERI.dat");
        // ReadWrite keeps the existing content, and only the four bytes written at each offset
        // change.
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        for (const auto &[at, value] : c.claimed) {
            // The value is laid out with its low byte first: 1000 is 0x3E8 and becomes E8 03 00
            // 00, while -1 becomes four FF bytes.
            const char claimed[4] = {char(value), char(value >> 8), char(value >> 16),
                                     char(value >> 24)};
            data.seek(at);
            data.write(claimed, 4);
        }
        data.close();
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QByteArray damaged = data.readAll();
        data.close();

        // An empty name opens by the primary index. Trying PerNome too shows that the refusal does
        // not depend on the order chosen.
        for (const QString index : {"", "PerNome"}) {
            auto table = Table("NUMERI");
            table->SetIndexName(index);
            SCOPED_TRACE(index.toStdString());
            EXPECT_EQ(ErrorCodeOf([&] { table->Open(); }), storage::ARCA_HEADERCORRUPT);
            EXPECT_FALSE(table->Active());
        }
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.readAll(), damaged);
        data.close();

        auto table = Table("NUMERI");
        EXPECT_FALSE(table->VerifyTable());
        EXPECT_FALSE(table->RepairTable()); // false: it found damage
        EXPECT_TRUE(table->VerifyTable());
        table->Open();
        EXPECT_EQ(table->RecordCount(), 3);
        EXPECT_EQ(Column(*table, "NOME"), QStringList({"uno", "due", "tre"}));
        // The table is closed and then deleted so that the next case can create NUMERI afresh,
        // with a sound header to damage.
        table->Close();
        table->DeleteTable();
    }
}

// The same damage written while the table is open shows at its next count.
TEST_F(TableTest, AHeaderDamagedWhileTheTableIsOpenStopsItsRows)
{
    MakeNumbers({{1, "uno", 1}, {2, "due", 1}, {3, "tre", 2}});
    auto table = Table("NUMERI");
    table->Open();
    EXPECT_EQ(table->RecordCount(), 3);
    QFile data(Folder() + "/NUMERI.dat");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    // The first 64 bytes are read, changed in memory and written back together, which covers both
    // the byte at 0 and the count at 41. The count's low byte still holds 3, so the new value is
    // 0x0303, or 771, against three real rows.
    QByteArray header = data.read(64);
    header[0] = char(header[0] + 1); // the update stamp: a writer was here
    header[41 + 1] = char(0x03);     // the record count: 768 and more
    data.seek(0);
    data.write(header);
    data.close();

    // Refresh, the count and a walk over the rows must each report the damage by themselves; none
    // may fall back on the count of 3 read before.
    EXPECT_EQ(ErrorCodeOf([&] { table->Refresh(); }), storage::ARCA_HEADERCORRUPT);
    EXPECT_EQ(ErrorCodeOf([&] { table->RecordCount(); }), storage::ARCA_HEADERCORRUPT);
    EXPECT_EQ(ErrorCodeOf([&] { Column(*table, "NOME"); }), storage::ARCA_HEADERCORRUPT);
    table->Close();
}

TEST_F(TableTest, AKeyViolationGoesToOnPostErrorWhichMayRetry)
{
    MakeNumbers({{1, "uno", 1}});
    auto table = Table("NUMERI");
    table->Open();
    table->Append();
    table->FieldByName("N")->SetAsInteger(1);
    // The failed post keeps the dataset in insert state with its values, so the key can be
    // corrected and posted again.
    EXPECT_EQ(ErrorCodeOf([&] { table->Post(); }), storage::ARCA_KEYVIOL);
    EXPECT_EQ(table->State(), dsInsert);
    int asked = 0;
    // The handler changes the duplicate 1 to 2 in the pending record and asks for a retry, which
    // then succeeds within the same Post. The cast to a reference would throw if the error were
    // not an engine error.
    table->OnPostError = [&](TDataSet &d, const EDatabaseError &error, TDataAction &action) {
        ++asked;
        EXPECT_EQ(dynamic_cast<const EArcaEngineError &>(error).ErrorCode(), storage::ARCA_KEYVIOL);
        d.FieldByName("N")->SetAsInteger(2);
        action = daRetry;
    };
    table->Post();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Column(*table, "N"), QStringList({"1", "2"}));

    QStringList names;
    GetDefaultSession()->GetTableNames(Folder(), names);
    EXPECT_TRUE(names.contains("NUMERI", Qt::CaseInsensitive));
}

} // namespace
} // namespace components_testing

namespace components_testing
{
namespace
{

TEST_F(TableTest, AProgramThatEndsWithATableOpenEndsCleanly)
{
    MakeNumbers({{1, "uno", 1}});
    // The block runs in a child process. Releasing the pointer keeps the table from being
    // destroyed, and std::exit runs static destructors but not those of locals, so the engine
    // shuts down with the table still open. A crash at that point would change the exit code and
    // fail the test.
    EXPECT_EXIT(
        {
            auto table = Table("NUMERI");
            table->Open();
            table.release();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace components_testing
