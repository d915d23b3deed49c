// Index order, ranges on an index prefix, keys, and the cursor following a
// posted record.

#include "dataset_fixtures.h"

#include <gtest/gtest.h>

namespace
{

// Builds six people whose stored order matches none of the indexes. Surnames repeat with different
// case and TIPO, which lets the tests tell case, compound and tie rules apart; the year is unique
// and identifies a row.
std::unique_ptr<TClientDataSet> makePeople()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("TIPO", ftInteger);
    ds->FieldDefs.Add("COGNOME", ftWideString, 30);
    ds->FieldDefs.Add("NATO", ftDate);
    ds->IndexDefs.Add("TIPOCOGNOME", "TIPO;COGNOME");
    ds->IndexDefs.Add("COGNOMEDISC", "COGNOME", ixDescending);
    ds->IndexDefs.Add("COGNOMECI", "COGNOME", ixCaseInsensitive);
    TIndexDef &mixed = ds->IndexDefs.Add("TIPOGIU", "TIPO;NATO");
    // Only NATO runs downwards; TIPO, not named here, still ascends.
    mixed.DescFields = "NATO";
    ds->CreateDataSet();
    const struct {
        int tipo;
        const char *cognome;
        int anno;
    } rows[] = {{2, "bianchi", 1970}, {1, "Rossi", 1980}, {2, "Verdi", 1960},
                {1, "Bianchi", 1990}, {3, "rossi", 1950}, {1, "Verdi", 1975}};
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("TIPO")->SetAsInteger(r.tipo);
        ds->FieldByName("COGNOME")->SetAsString(QString::fromLatin1(r.cognome));
        ds->FieldByName("NATO")->SetAsDate(QDate(r.anno, 1, 1));
        ds->Post();
    }
    return ds;
}

struct OrderCase {
    const char *index;
    const char *field;
    QStringList expected;
};

TEST(IndexOrder, CompoundDescendingAndCaseInsensitive)
{
    // Plain comparison puts capitals before small letters, so within TIPO 2 Verdi precedes
    // bianchi, and the descending index begins with rossi. TIPOGIU lists 1990, 1980, 1975 for TIPO
    // 1, then 1970, 1960 for TIPO 2, then 1950.
    const OrderCase cases[] = {
        {"", "COGNOME", {"bianchi", "Rossi", "Verdi", "Bianchi", "rossi", "Verdi"}},
        {"TIPOCOGNOME", "COGNOME", {"Bianchi", "Rossi", "Verdi", "Verdi", "bianchi", "rossi"}},
        {"COGNOMEDISC", "COGNOME", {"rossi", "bianchi", "Verdi", "Verdi", "Rossi", "Bianchi"}},
        // Equal keys keep the order in which the rows were stored.
        {"COGNOMECI", "COGNOME", {"bianchi", "Bianchi", "Rossi", "rossi", "Verdi", "Verdi"}},
        {"TIPOGIU",
         "NATO",
         {"01/01/1990", "01/01/1980", "01/01/1975", "01/01/1970", "01/01/1960", "01/01/1950"}},
    };
    auto ds = makePeople();
    for (const OrderCase &c : cases) {
        // Names the index in a failure message, since all cases share the same check.
        SCOPED_TRACE(c.index);
        // An empty name goes back to the order in which the rows were stored.
        ds->SetIndexName(QString::fromLatin1(c.index));
        EXPECT_EQ(columnOf(*ds, QString::fromLatin1(c.field)), c.expected);
    }
    ds->SetIndexFieldNames("NATO");
    EXPECT_EQ(columnOf(*ds, "COGNOME"),
              QStringList({"rossi", "Verdi", "bianchi", "Verdi", "Rossi", "Bianchi"}));
    EXPECT_EQ(ds->IndexFieldCount(), 1);
    EXPECT_EQ(ds->IndexFields(0)->FieldName(), QStringLiteral("NATO"));
    // An unknown index throws and leaves the order already in force, as the next check shows.
    EXPECT_THROW(ds->SetIndexName("NESSUNO"), EDatabaseError);
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("NATO"));
}

TEST(IndexOrder, ChangingTheIndexKeepsTheCurrentRow)
{
    auto ds = makePeople();
    ds->SetRecNo(3); // Verdi 1960
    ds->SetIndexName("TIPOCOGNOME");
    // Two rows are called Verdi, so the year tells which one is current. Three rows of TIPO 1 come
    // before it, hence record 4.
    EXPECT_EQ(ds->FieldByName("NATO")->AsDate().year(), 1960);
    EXPECT_EQ(ds->RecNo(), 4);
}

TEST(IndexOrder, PostedEditFollowsTheRecordToItsNewPlace)
{
    auto ds = makeListTable();
    ds->SetIndexFieldNames("ORDINE");
    for (int k = 1; k <= 5; ++k)
        appendListRow(*ds, 0, k, QStringLiteral("R%1").arg(k));
    ds->SetRecNo(2);
    ds->Edit();
    // The key goes from 2 to 10, past the 5 of the last row, so the record moves to the end and
    // the cursor with it.
    ds->FieldByName("ORDINE")->SetAsInteger(10);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("NOME")->AsString(), QStringLiteral("R2"));
    EXPECT_EQ(ds->RecNo(), 5);
    EXPECT_EQ(columnOf(*ds, "NOME"), QStringList({"R1", "R3", "R4", "R5", "R2"}));
}

TEST(IndexOrder, UniqueIndexRefusesDuplicates)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("CODICE", ftString, 10);
    ds.IndexDefs.Add("UNICO", "CODICE", ixUnique | ixCaseInsensitive);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("CODICE")->SetAsString("abc");
    ds.Post();
    ds.Append();
    ds.FieldByName("CODICE")->SetAsString("ABC");
    // The unique index is enforced although it is not the active order, and it ignores case, so
    // ABC equals abc.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // A refused post leaves the record in insert; it has to be dropped before rows are counted.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 1);

    // The same through the active index, and an edit that keeps its own key.
    ds.SetIndexName("UNICO");
    ds.Append();
    ds.FieldByName("CODICE")->SetAsString("Abc");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // The refused record is still open, so a new key is enough to post it without another Append.
    ds.FieldByName("CODICE")->SetAsString("abd");
    ds.Post();
    ds.Edit();
    // The key is equal to the record's own old one when case is ignored; a record is not its own
    // duplicate.
    ds.FieldByName("CODICE")->SetAsString("ABD");
    ds.Post();
    // Goes to abc, whose change to abd then meets the other row, ABD.
    ds.First();
    ds.Edit();
    ds.FieldByName("CODICE")->SetAsString("abd");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(columnOf(ds, "CODICE"), QStringList({"abc", "ABD"}));
}

TEST(Ranges, OnAnIndexPrefixAndOnTheWholeKey)
{
    auto ds = makePeople();
    ds->SetIndexName("TIPOCOGNOME");
    // One value for a two-field index limits only TIPO, so any surname matches.
    ds->SetRange({1}, {1});
    EXPECT_EQ(columnOf(*ds, "COGNOME"), QStringList({"Bianchi", "Rossi", "Verdi"}));
    EXPECT_TRUE(ds->Ranged());
    // Both ends are included. Bianchi of TIPO 1 comes before R and is left out; so is bianchi of
    // TIPO 2, because small letters sort after Verdi.
    ds->SetRange({1, "R"}, {2, "Verdi"});
    EXPECT_EQ(columnOf(*ds, "COGNOME"), QStringList({"Rossi", "Verdi", "Verdi"}));

    // After this call field writes fill the lower bound, and after SetRangeEnd the upper one, not
    // a record; nothing is filtered until ApplyRange. COGNOME is not set, so TIPO alone counts.
    ds->SetRangeStart();
    ds->FieldByName("TIPO")->SetAsInteger(2);
    ds->SetRangeEnd();
    ds->FieldByName("TIPO")->SetAsInteger(3);
    ds->ApplyRange();
    EXPECT_EQ(columnOf(*ds, "COGNOME"), QStringList({"Verdi", "bianchi", "rossi"}));

    // Rows posted into and out of the range appear and disappear.
    ds->Append();
    ds->FieldByName("TIPO")->SetAsInteger(2);
    ds->FieldByName("COGNOME")->SetAsString("Neri");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("COGNOME")->AsString(), QStringLiteral("Neri"));
    // Neri sorts before Verdi within TIPO 2, so the first row is the one just posted.
    ds->First();
    ds->Edit();
    ds->FieldByName("TIPO")->SetAsInteger(9);
    ds->Post();
    EXPECT_EQ(columnOf(*ds, "COGNOME"), QStringList({"Verdi", "bianchi", "rossi"}));

    ds->CancelRange();
    // The six people plus Neri, who left the range with TIPO 9 but not the table.
    EXPECT_EQ(ds->RecordCount(), 7);
    ds->SetRange({7}, {8});
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(Keys, FindKeyFindNearestAndGotoKey)
{
    auto ds = makePeople();
    ds->SetIndexName("TIPOCOGNOME");
    EXPECT_TRUE(ds->FindKey({2, "Verdi"}));
    EXPECT_EQ(ds->FieldByName("NATO")->AsDate().year(), 1960);
    // A search that finds nothing returns false and leaves the cursor where it was.
    EXPECT_FALSE(ds->FindKey({2, "Gialli"}));
    EXPECT_EQ(ds->FieldByName("NATO")->AsDate().year(), 1960);
    // Stops at the first key not below the one given: after Rossi of TIPO 1 that is Verdi.
    ds->FindNearest({1, "S"});
    EXPECT_EQ(ds->FieldByName("COGNOME")->AsString(), QStringLiteral("Verdi"));
    EXPECT_EQ(ds->FieldByName("TIPO")->AsInteger(), 1);
    // Puts the dataset in a state where field writes build a search key and leave the record
    // alone; GotoKey uses the key and returns to browsing.
    ds->SetKey();
    ds->FieldByName("TIPO")->SetAsInteger(3);
    EXPECT_EQ(ds->State(), dsSetKey);
    EXPECT_TRUE(ds->GotoKey());
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("COGNOME")->AsString(), QStringLiteral("rossi"));
    // Every key is lower than 9, so the cursor ends on the last record.
    ds->FindNearest({9});
    EXPECT_EQ(ds->RecNo(), ds->RecordCount());
    ds->SetIndexName("");
    // The stored order has no key fields to search on.
    EXPECT_THROW(ds->FindKey({1}), EDatabaseError);
}

} // namespace
