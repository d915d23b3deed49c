/*
 * Exercises the upgrade that brings the tables of a practice folder to the current layout. Most
 * tests follow one path: build a folder that needs no upgrade, take some of its tables back to an
 * earlier state or delete them, run AggiornaPratica again, then reload the tables and check
 * fields, values and row numbers. What is under test lives in the files, so a data set shows the
 * effect of an upgrade only after loadTable reads it again. Where the point is that a table must
 * be left alone, inode numbers are compared, since a rewritten table shows up as a new file.
 */
#include "practice/document/aggiorna_pratica.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/ricostruisci_tabella.h"

#include "practice_fixture.h"

#include "base/database_error.h"

#include <map>

namespace
{

// The helpers each load a table, change it and write it back, so their effects add up on disk.
// Rows go in before olderLayout removes fields: that way the upgrade has existing rows in which to
// fill the fields it brings back.
class AggiornaPraticaTest : public PracticeSandbox
{
protected:
    // A practice folder as the current release leaves it after a load.
    QString currentFolder()
    {
        const QString f = folder("w");
        CreaPratica(f, 1);
        // A folder fresh from CreaPratica is not yet settled: the first upgrade still rewrites
        // DATI and SOGGETTI, as NewPracticeRewritesOnlyDatiAndSoggetti shows. Running it here
        // means that later changes come from what the test itself did.
        AggiornaPratica(f);
        return f;
    }
    // Takes the table back to an older layout: the fields are removed (and
    // the ones given re-added at the end, as an older release had them).
    static void olderLayout(const QString &f, const QString &table, const QStringList &removed,
                            std::vector<CampoAggiunto> added = {})
    {
        TClientDataSet d;
        CaricaTabella(d, FileTabella(f, table));
        Ricostruzione r;
        // A field named in both lists changes its definition and its position: AGEVOLAZIONE,
        // removed and added again as ftWideString 47, ends up last and narrower than the 100
        // characters of today.
        r.rimossi = removed;
        r.aggiunti = std::move(added);
        RicostruisciTabella(d, FileTabella(f, table), r);
    }
    // Each function fills one new record between Append and Post, so a function that does nothing
    // still adds a row with its automatic number. An empty list adds no row and just saves the
    // table again.
    static void appendRows(const QString &f, const QString &table,
                           const std::vector<std::function<void(TDataSet &)>> &rows)
    {
        TClientDataSet d;
        loadTable(d, f, table);
        for (const auto &set : rows) {
            d.Append();
            set(d);
            d.Post();
        }
        // The change log is folded into the data before saving; otherwise the file would carry the
        // pending inserts as a log beside the rows.
        d.MergeChangeLog();
        d.SaveToFile(FileTabella(f, table), dfXMLUTF8);
    }
    // Creates an empty file, as only the name matters to the tests that use it. The assertion
    // leaves this helper and not the calling test, which goes on but is marked as failed.
    static void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(AggiornaPraticaTest, CurrentFolderIsNotRewritten)
{
    const QString f = currentFolder();
    const auto before = inodesOf(f);
    AggiornaPratica(f);
    EXPECT_EQ(inodesOf(f), before);
}

TEST_F(AggiornaPraticaTest, NewPracticeRewritesOnlyDatiAndSoggetti)
{
    const QString f = folder("w");
    CreaPratica(f, 1);
    const auto before = inodesOf(f);
    {
        // An inode number freed by a replaced file can be given to the next new file, and a
        // rewritten table would then look untouched. The originals are held while the upgrade runs
        // to rule that out.
        const HeldFiles originals(f);
        AggiornaPratica(f);
    }
    const auto after = inodesOf(f);
    // The names have to agree before the loop, which looks up every earlier name in the later map.
    // A table that had vanished would otherwise be taken for a rewritten one.
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString &name : before.keys()) {
        const bool rewritten = after[name] != before[name];
        // The comparison works both ways: it fails if any other table is rewritten, and also if
        // DATI or SOGGETTI is not.
        EXPECT_EQ(rewritten, name == "DATI.XML" || name == "SOGGETTI.XML") << name.toStdString();
    }
}

// Nine parties get the numbers 1 to 9 and six are deleted, which leaves the gaps 2, 5, 9. A
// rebuild that numbered the rows again would turn them into 1, 2, 3, and whatever refers to a
// party by number would point to the wrong one.
TEST_F(AggiornaPraticaTest, PartiesKeepTheirIdentityThroughTheRebuilds)
{
    const QString f = currentFolder();
    appendRows(f, "SOGGETTI", {});
    TClientDataSet s;
    loadTable(s, f, "SOGGETTI");
    for (int i = 1; i <= 9; ++i) {
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(1);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(QStringLiteral("ROSSI %1").arg(i));
        s.FieldByName("RICHIEDENTE")->SetAsBoolean(i == 5);
        s.FieldByName("AGEVOLAZIONE")->SetAsString(QStringLiteral("PRIMA CASA"));
        s.Post();
    }
    // Parties 2, 5 and 9 are left.
    for (s.First(); !s.Eof();) {
        const int id = s.FieldByName("IDUNICO")->AsInteger();
        // Delete moves the cursor to the following record by itself, so only a kept row calls
        // Next. Stepping on after a deletion as well would skip a row.
        if (id == 2 || id == 5 || id == 9)
            s.Next();
        else
            s.Delete();
    }
    s.MergeChangeLog();
    s.SaveToFile(FileTabella(f, "SOGGETTI"), dfXMLUTF8);
    olderLayout(f, "SOGGETTI",
                {"TIPODOCCCF", "NUMDOCCCF", "AUTDOCCCF", "DATADOCCCF", "DATASCADENZACCF",
                 "COMMITTENTE", "NOTE", "LEI", "AGEVOLAZIONE"},
                {{"AGEVOLAZIONE", ftWideString, 47}});

    AggiornaPratica(f);
    loadTable(s, f, "SOGGETTI");
    // The count covers the whole current layout, so it fails if one of the nine removed fields is
    // not brought back, or if AGEVOLAZIONE, which was still there in its narrow form, is added
    // twice.
    EXPECT_EQ(s.FieldCount(), 44);
    EXPECT_EQ(s.FieldByName("AGEVOLAZIONE")->Size(), 100);
    QList<int> ids;
    for (s.First(); !s.Eof(); s.Next()) {
        ids << s.FieldByName("IDUNICO")->AsInteger();
        EXPECT_EQ(s.FieldByName("AGEVOLAZIONE")->AsString(), "PRIMA CASA");
        // COMMITTENTE starts as the party's RICHIEDENTE.
        EXPECT_EQ(s.FieldByName("COMMITTENTE")->AsBoolean(), ids.last() == 5);
    }
    EXPECT_EQ(ids, (QList<int>{2, 5, 9}));
    // The highest party left is 9, so 10 would follow from a preserved counter as well as from one
    // worked out from the rows. NumbersOfDeletedRowsNeverComeBack tells the two apart.
    s.Append();
    s.Post();
    EXPECT_EQ(s.FieldByName("IDUNICO")->AsInteger(), 10);
}

// When STAMPAALLEGATI is added, its first value depends on the files in the folder: a row is
// marked if a file carries the table's prefix, the row number and a dash. Of the three files here
// only the one of row 7 qualifies; $IPO$003 has no dash after the number and $URB$001 has another
// prefix.
TEST_F(AggiornaPraticaTest, PrintAttachmentsFollowTheFilesOfTheRow)
{
    const QString f = currentFolder();
    TClientDataSet d;
    loadTable(d, f, "IPOCATASTALE");
    for (int i = 1; i <= 8; ++i) {
        d.Append();
        d.FieldByName("TIPO")->SetAsInteger(1);
        d.Post();
    }
    d.MergeChangeLog();
    d.SaveToFile(FileTabella(f, "IPOCATASTALE"), dfXMLUTF8);
    olderLayout(f, "IPOCATASTALE", {"STAMPAALLEGATI"});
    touch(f + "/$IPO$007-planimetria.pdf");
    touch(f + "/$IPO$003 senza trattino.pdf"); // not an attachment name
    touch(f + "/$URB$001.pdf");
    AggiornaPratica(f);
    loadTable(d, f, "IPOCATASTALE");
    for (d.First(); !d.Eof(); d.Next()) {
        const int id = d.FieldByName("IDUNICO")->AsInteger();
        EXPECT_EQ(d.FieldByName("STAMPAALLEGATI")->AsBoolean(), id == 7) << id;
        // AsBoolean reads a null as false, so the check above would also pass for a row that was
        // never filled. This one makes sure that false was really written.
        EXPECT_FALSE(d.FieldByName("STAMPAALLEGATI")->IsNull());
    }
}

// Row numbers are padded to three digits but grow to four from 1000 on, so $IPO$1000 begins with
// the same characters as $IPO$100. A comparison by leading characters would mark row 100 too,
// which is why the table needs a thousand rows.
TEST_F(AggiornaPraticaTest, AttachmentsMatchTheWholeRowNumber)
{
    const QString f = currentFolder();
    TClientDataSet d;
    loadTable(d, f, "IPOCATASTALE");
    for (int i = 1; i <= 1000; ++i) {
        d.Append();
        d.FieldByName("TIPO")->SetAsInteger(1);
        d.Post();
    }
    d.MergeChangeLog();
    d.SaveToFile(FileTabella(f, "IPOCATASTALE"), dfXMLUTF8);
    olderLayout(f, "IPOCATASTALE", {"STAMPAALLEGATI"});
    touch(f + "/$IPO$1000-planimetria.pdf");
    // The padded 010 must be read as row 10, and the 001 of the page name must not mark row 1.
    touch(f + "/$IPO$010-PAG001.PDF");
    AggiornaPratica(f);
    loadTable(d, f, "IPOCATASTALE");
    QList<int> marked;
    for (d.First(); !d.Eof(); d.Next()) {
        if (d.FieldByName("STAMPAALLEGATI")->AsBoolean())
            marked << d.FieldByName("IDUNICO")->AsInteger();
    }
    EXPECT_EQ(marked, (QList<int>{10, 1000})) << "row 100 has no attachment of row 1000";
}

TEST_F(AggiornaPraticaTest, NumbersOfDeletedRowsNeverComeBack)
{
    // Parties 1 to 12, the last three deleted: an attachment "$SOG$012-..."
    // may still be in the folder, and must not attach to a new party.
    const QString f = currentFolder();
    TClientDataSet s;
    loadTable(s, f, "SOGGETTI");
    for (int i = 1; i <= 12; ++i) {
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(1);
        s.Post();
    }
    // Deleting the last record leaves the cursor on the one before it, so the loop removes 12, 11
    // and 10 and stops at 9 without moving the cursor itself.
    for (s.Last(); s.FieldByName("IDUNICO")->AsInteger() > 9;)
        s.Delete();
    s.MergeChangeLog();
    s.SaveToFile(FileTabella(f, "SOGGETTI"), dfXMLUTF8);
    olderLayout(f, "SOGGETTI", {"LEI"});

    AggiornaPratica(f);
    loadTable(s, f, "SOGGETTI");
    ASSERT_TRUE(s.FindField("LEI"));
    EXPECT_EQ(s.RecordCount(), 9);
    // The highest row left is 9, so a counter worked out from the rows would give 10. The 13
    // proves that the rebuild for the missing LEI field carried the stored counter over.
    s.Append();
    s.Post();
    EXPECT_EQ(s.FieldByName("IDUNICO")->AsInteger(), 13);

    // A table numbered afresh (the article trees) counts on from its rows.
    TClientDataSet t;
    loadTable(t, f, "SOGGETTI");
    for (t.Last(); t.FieldByName("IDUNICO")->AsInteger() > 3;)
        t.Delete();
    t.MergeChangeLog();
    TClientDataSet nuova;
    Ricostruzione r;
    // Without the stored counter, which stands at 13 in this file, numbering restarts after the
    // highest row. Rows 1 to 3 are left, so the next number is 4.
    r.mantieniAutoInc = false;
    RicostruisciTabella(t, FileTabella(f, "SOGGETTI"), r);
    loadTable(nuova, f, "SOGGETTI");
    EXPECT_EQ(nuova.NextAutoIncValue(), 4) << "a table numbered afresh starts after its rows";
}

// One tree to upgrade: the number its root has in the old table, and whether the articles below it
// must change their PADRE because the root gets another number.
struct TreeCase {
    int rootId;
    bool reparented;
};

// PADRE holds the IDUNICO of the parent row, so numbering the rows from 1 must carry these
// references along, or the articles would hang from a number that no longer exists.
TEST_F(AggiornaPraticaTest, ArticleTreesWithoutPrintFlagAreRenumbered)
{
    for (const TreeCase c : {TreeCase{4, true}, TreeCase{1, false}}) {
        SCOPED_TRACE(c.rootId);
        const QString f = currentFolder();
        TClientDataSet d;
        // The table is defined by hand without DASTAMPARE, the field whose absence calls for the
        // upgrade.
        d.FieldDefs.Add("IDUNICO", ftAutoInc);
        d.FieldDefs.Add("PADRE", ftInteger);
        d.FieldDefs.Add("ORDINE", ftInteger);
        d.FieldDefs.Add("TIPONODO", ftInteger);
        d.FieldDefs.Add("DESCRIZIONE", ftString, 200);
        d.CreateDataSet();
        // Root first, then two articles hanging from the old root number.
        for (const auto &[id, padre] :
             {std::pair{c.rootId, 0}, {c.rootId + 1, c.rootId}, {c.rootId + 2, c.rootId}}) {
            d.Append();
            d.FieldByName("IDUNICO")->SetAsInteger(id);
            d.FieldByName("PADRE")->SetAsInteger(padre);
            d.Post();
        }
        d.SaveToFile(FileTabella(f, "PRELIMINARE"), dfXMLUTF8);
        QFile::remove(FileTabella(f, "ALTRO"));
        AggiornaPratica(f);
        loadTable(d, f, "PRELIMINARE");
        QList<QPair<int, int>> rows;
        for (d.First(); !d.Eof(); d.Next()) {
            rows << qMakePair(d.FieldByName("IDUNICO")->AsInteger(),
                              d.FieldByName("PADRE")->AsInteger());
            EXPECT_TRUE(d.FieldByName("DASTAMPARE")->AsBoolean());
        }
        // With root 4 the rows 4, 5, 6 become 1, 2, 3 and the articles' PADRE goes from 4 to 1.
        // With root 1 the numbers already fit, and PADRE keeps its value of 1.
        const int padre = c.reparented ? 1 : c.rootId;
        EXPECT_EQ(rows, (QList<QPair<int, int>>{{1, 0}, {2, padre}, {3, padre}}));
        EXPECT_TRUE(QFile::exists(f + "/ALTRO.XML"));
    }
}

// Valuation rows refer to a property through IDIMMOBILE. The only property here has number 1, so
// the row for 2 is an orphan. A folder that has its GRIDLAYOUT keeps both rows; when that table is
// missing, the same upgrade that creates it drops the orphan and one row is left.
TEST_F(AggiornaPraticaTest, ValuationRowsOfDeletedPropertiesGoOnlyWithTheGridLayoutUpgrade)
{
    for (const bool gridLayoutMissing : {false, true}) {
        SCOPED_TRACE(gridLayoutMissing);
        const QString f = currentFolder();
        appendRows(f, "IMMOBILI", {[](TDataSet &) {}});
        appendRows(f, "DETTAGLIOVALUTAZIONE",
                   {[](TDataSet &d) { d.FieldByName("IDIMMOBILE")->SetAsInteger(1); },
                    [](TDataSet &d) { d.FieldByName("IDIMMOBILE")->SetAsInteger(2); }});
        if (gridLayoutMissing)
            QFile::remove(FileTabella(f, "GRIDLAYOUT"));
        AggiornaPratica(f);
        TClientDataSet d;
        loadTable(d, f, "DETTAGLIOVALUTAZIONE");
        EXPECT_EQ(d.RecordCount(), gridLayoutMissing ? 1 : 2);
        EXPECT_TRUE(QFile::exists(f + "/GRIDLAYOUT.XML"));
    }
}

// In the old layout a lot (TIPO 1) sits at the root and holds its party in IDTIPO and the share in
// DIVENDO and DIVORE. The upgrade puts a party node (TIPO 0) above each lot, moves party and share
// to it, and hangs the lot from it. Lots whose party is gone are dropped.
TEST_F(AggiornaPraticaTest, LotsOfTheOldLayoutGetPartyNodes)
{
    const QString f = currentFolder();
    appendRows(f, "SOGGETTI",
               {[](TDataSet &d) {
                    d.FieldByName("COGNOME-RAGSOC")->SetAsString("Rossi");
                    d.FieldByName("NOME")->SetAsString("Mario");
                    d.FieldByName("NATURA")->SetAsString("PERSONA FISICA");
                },
                [](TDataSet &d) { d.FieldByName("COGNOME-RAGSOC")->SetAsString("Gone"); }});
    // Party 2 was deleted later.
    TClientDataSet s;
    loadTable(s, f, "SOGGETTI");
    ASSERT_TRUE(s.Locate("IDUNICO", 2));
    s.Delete();
    s.MergeChangeLog();
    s.SaveToFile(FileTabella(f, "SOGGETTI"), dfXMLUTF8);

    const auto lot = [](int party, const char *text) {
        // The returned function runs later, inside appendRows, when the parameters of this call no
        // longer exist. It must therefore hold copies of them; references would dangle.
        return [party, text](TDataSet &d) {
            d.FieldByName("TIPO")->SetAsInteger(1);
            d.FieldByName("PADRE")->SetAsInteger(0);
            d.FieldByName("IDTIPO")->SetAsInteger(party);
            d.FieldByName("DESCRIZIONEBASE")->SetAsString(QString::fromUtf8(text));
            d.FieldByName("DIVENDO")->SetAsInteger(1);
            d.FieldByName("DIVORE")->SetAsInteger(2);
        };
    };
    const auto property = [](int padre) {
        return [padre](TDataSet &d) {
            d.FieldByName("TIPO")->SetAsInteger(2);
            d.FieldByName("PADRE")->SetAsInteger(padre);
        };
    };
    // 1, 2: lots of party 1; 3: lot of the deleted party; 4, 5: properties.
    appendRows(f, "LOTTI",
               {lot(1, "LOTTO 1\r\nROSSI"), lot(1, "LOTTO 2"), lot(2, "LOTTO 3"), property(1),
                property(3)});
    AggiornaPratica(f);

    TClientDataSet l;
    loadTable(l, f, "LOTTI");
    // FindKey below searches the fields of the current index, so this index has to be set before
    // the lookups by number.
    l.SetIndexFieldNames("IDUNICO");
    QMap<int, QPair<int, int>> nodes; // IDUNICO -> (TIPO, PADRE)
    for (l.First(); !l.Eof(); l.Next())
        nodes[l.FieldByName("IDUNICO")->AsInteger()] =
            qMakePair(l.FieldByName("TIPO")->AsInteger(), l.FieldByName("PADRE")->AsInteger());
    // The five old rows end at number 5, so the new party nodes are 6 and 7, one for each lot even
    // though both belong to party 1. Lot 3 is dropped with its deleted party, and property 5,
    // which hung from it, moves to the root with PADRE 0. Property 4 stays under lot 1.
    const QMap<int, QPair<int, int>> expected = {{1, {1, 6}}, {2, {1, 7}}, {4, {2, 1}},
                                                 {5, {2, 0}}, {6, {0, 0}}, {7, {0, 0}}};
    EXPECT_EQ(nodes, expected);
    ASSERT_TRUE(l.FindKey({6}));
    // The node's text is built from the party's record, surname and first name in capitals on two
    // lines, and not from the text of the lot.
    EXPECT_EQ(l.FieldByName("DESCRIZIONEBASE")->AsString(), "ROSSI\r\nMARIO");
    EXPECT_EQ(l.FieldByName("IDTIPO")->AsInteger(), 1);
    // The share comes from the lot's DIVENDO 1 and DIVORE 2.
    EXPECT_EQ(l.FieldByName("DESCRIZIONE")->AsString(), "ROSSI\r\nMARIO, quota 1/2");
    ASSERT_TRUE(l.FindKey({1}));
    // Of the old text "LOTTO 1" and "ROSSI" only the first line stays with the lot, as the party
    // now has its own node.
    EXPECT_EQ(l.FieldByName("DESCRIZIONEBASE")->AsString(), "LOTTO 1");
    EXPECT_TRUE(l.FieldByName("IDTIPO")->IsNull());
    EXPECT_TRUE(l.FieldByName("DIVENDO")->IsNull());

    // Once there are party nodes the routine leaves the table alone.
    const quint64 inode = inodeOf(FileTabella(f, "LOTTI"));
    AggiornaPraticaLotti(f);
    EXPECT_EQ(inodeOf(FileTabella(f, "LOTTI")), inode);
}

// Takes several tables back at once and checks the value each returning field starts with. The
// rows are appended first, because the starting values have to reach rows that already exist.
TEST_F(AggiornaPraticaTest, OlderTablesGainTheirFieldsWithTheirFirstValues)
{
    const QString f = currentFolder();
    appendRows(f, "IMMOBILI", {[](TDataSet &) {}});
    appendRows(f, "DETTAGLIOVALUTAZIONE",
               {[](TDataSet &d) { d.FieldByName("IDIMMOBILE")->SetAsInteger(1); }});
    olderLayout(f, "IMMOBILI", {"CALVALORECATASTALE"});
    olderLayout(f, "DETTAGLIOVALUTAZIONE", {"UNITAMISURA"});
    // Two groups of fields go missing here, and only the first comes back: the conformity pair is
    // restored, while the RAVVOPEGG2 group is looked for through another field that is still in
    // place.
    olderLayout(f, "DATI",
                {"ATTESTAZIONEURBANISTICA", "ATTESTAZIONEURBANISTICATESTO", "RAVVOPEGG2",
                 "DESCINTERESSI1"});
    olderLayout(f, "OPZIONISTAMPA", {"INTESTAZIONE", "SALTOPAGINALOTTO", "FIRMAACCETTAZIONELOTTO"});
    QFile::remove(FileTabella(f, "VINCOLI"));
    QFile::remove(f + "/" + QString::fromUtf16(NomeFileAttestazione));
    AggiornaPratica(f);

    TClientDataSet d;
    loadTable(d, f, "IMMOBILI");
    EXPECT_TRUE(d.FieldByName("CALVALORECATASTALE")->AsBoolean());
    loadTable(d, f, "DETTAGLIOVALUTAZIONE");
    EXPECT_EQ(d.FieldByName("UNITAMISURA")->AsString(), "mq");
    loadTable(d, f, "DATI");
    // Back with both conformity fields, still without the two of the late
    // payments.
    EXPECT_EQ(d.FieldCount(), 120);
    EXPECT_FALSE(d.FieldByName("ATTESTAZIONEURBANISTICA")->AsBoolean());
    EXPECT_EQ(d.FieldByName("ATTESTAZIONEURBANISTICATESTO")->AsString(),
              QString::fromUtf16(TestoAttestazioneUrbanistica));
    // RAVVOPEDDISCA1 was there, so the step did not fire for the others.
    EXPECT_EQ(d.FindField("RAVVOPEGG2"), nullptr);
    loadTable(d, f, "OPZIONISTAMPA");
    EXPECT_EQ(d.FieldByName("INTESTAZIONE")->AsString(),
              "$TITOLO1$ ($SOTTOTITOLO1$ $TITOLO2$ - $TITOLO3$)");
    EXPECT_TRUE(d.FieldByName("FIRMAACCETTAZIONELOTTO")->AsBoolean());
    EXPECT_TRUE(QFile::exists(f + "/VINCOLI.XML"));
    EXPECT_TRUE(QFile::exists(f + "/" + QString::fromUtf16(NomeFileAttestazione)));
}

TEST_F(AggiornaPraticaTest, TablesOfLaterReleasesAreCreatedWhenMissing)
{
    // Each folder lacks what a release added; the upgrades write the table
    // as a new practice has it.
    const struct {
        // Every table in this list is deleted and must exist again afterwards; the field and row
        // counts are checked just for the one named in table.
        QStringList missing;
        QString table;
        int fields;
        // OPZIONISTAMPA and GRIDLAYOUT are written with one record already in them, the other
        // tables checked here start empty.
        int rows;
    } cases[] = {
        {{"ALTRO"}, "ALTRO", 5, 0},
        {{"DICHIARAZIONEPARTI", "SERVITU"}, "SERVITU", 5, 0},
        {{"VINCOLI", "DOCFOTO", "SOPRALLUOGHI"}, "SOPRALLUOGHI", 6, 0},
        {{"OPZIONISTAMPA"}, "OPZIONISTAMPA", 12, 1},
        {{"DETTAGLIOVALUTAZIONE", "LOTTI"}, "LOTTI", 12, 0},
        {{"GRIDLAYOUT"}, "GRIDLAYOUT", 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const QString f = currentFolder();
        for (const QString &table : c.missing)
            ASSERT_TRUE(QFile::remove(FileTabella(f, table)));
        AggiornaPratica(f);
        for (const QString &table : c.missing)
            EXPECT_TRUE(QFileInfo(FileTabella(f, table)).isFile()) << table.toStdString();
        TClientDataSet d;
        loadTable(d, f, c.table);
        EXPECT_EQ(d.FieldCount(), c.fields);
        EXPECT_EQ(d.RecordCount(), c.rows);
    }

    // The valuation details came with the address of each property.
    const QString f = currentFolder();
    // A row with a known value shows that adding ten fields keeps the data already in the table.
    appendRows(f, "IMMOBILI", {[](TDataSet &d) { d.FieldByName("FOGLIO")->SetAsString("12"); }});
    // The order matters: the upgrade must append the fields in exactly this sequence, and the list
    // is compared below with the last fields of the table.
    const QStringList valuation = {"VALORESTIMATO", "DETTAGLIOVALORESTIMATO",
                                   "COMUNE",        "PROVINCIA",
                                   "CAP",           "FRAZIONE",
                                   "PIANO",         "SCALA",
                                   "INTERNO",       "DESCRIZIONE"};
    olderLayout(f, "IMMOBILI", valuation);
    ASSERT_TRUE(QFile::remove(FileTabella(f, "DETTAGLIOVALUTAZIONE")));
    AggiornaPratica(f);
    TClientDataSet d;
    loadTable(d, f, "IMMOBILI");
    EXPECT_EQ(d.FieldCount(), 55);
    // With 55 fields and ten names, the comparison runs from position 45 to 54, the end of the
    // record.
    for (int i = 0; i < valuation.size(); ++i)
        EXPECT_EQ(d.Fields(55 - valuation.size() + i)->FieldName(), valuation[i]);
    EXPECT_EQ(d.FieldByName("FOGLIO")->AsString(), "12");
    EXPECT_EQ(d.FieldByName("COMUNE")->DataType(), ftWideString);
    EXPECT_EQ(d.FieldByName("COMUNE")->Size(), 40);
}

// Unlike the tables of later releases, SOGGETTI is not created when it is missing. The upgrade
// throws instead of going on with an empty list of parties.
TEST_F(AggiornaPraticaTest, MissingCoreTableStopsTheSequence)
{
    const QString f = currentFolder();
    QFile::remove(FileTabella(f, "SOGGETTI"));
    EXPECT_THROW(AggiornaPratica(f), EDatabaseError);
}

} // namespace

// Wordings of earlier choice lists are turned into the current ones, regardless of case for
// "femminile", while an empty value stays empty. Text that matches no known wording must come
// through unchanged, accents and lower case included.
TEST_F(AggiornaPraticaTest, ValuesOfEarlierListsAreReadAsWhatTheyMeantAndTypedTextStays)
{
    const QString f = currentFolder();
    const struct {
        const char *tabella;
        const char *campo;
        const char *scritto;
        const char *letto;
    } casi[] = {
        {"SOGGETTI", "SESSO", "Maschio", "MASCHILE"},
        {"SOGGETTI", "SESSO", "Femmina", "FEMMINILE"},
        {"SOGGETTI", "SESSO", "femminile", "FEMMINILE"},
        {"SOGGETTI", "SESSO", "", ""},
        {"IMMOBILI", "DIRITTO", "Piena proprietà", "PIENA PROPRIETA'"},
        {"IMMOBILI", "DIRITTO", "Nuda proprietà", "NUDA PROPRIETA'"},
        {"IMMOBILI", "DIRITTO", "Usufrutto", "USUFRUTTO"},
        {"IMMOBILI", "DIRITTO", "Diritto di superficie", "SUPERFICIE"},
        {"IMMOBILI", "DIRITTO", "Diritto di abitazione", "USO/ABITAZIONE"},
        // A right typed by hand is the user's text.
        {"IMMOBILI", "DIRITTO", "Servitù di passo", "Servitù di passo"},
    };
    // Each pass appends one row, so the rows of a table follow the order of the cases. Capturing c
    // by reference is fine here, since appendRows calls the function before it returns.
    for (const auto &c : casi)
        appendRows(f, QLatin1String(c.tabella), {[&c](TDataSet &d) {
                       d.FieldByName(QLatin1String(c.campo))->SetAsString(QString::fromUtf8(c.scritto));
                   }});
    AggiornaPratica(f);
    // Both maps gather the values by table in row order, so a single comparison covers all the
    // cases, and a missing or additional row shows up too.
    std::map<QString, QStringList> letti, attesi;
    for (const auto &c : casi)
        attesi[QLatin1String(c.tabella)] << QString::fromUtf8(c.letto);
    for (const char *tabella : {"SOGGETTI", "IMMOBILI"}) {
        TClientDataSet d;
        loadTable(d, f, QLatin1String(tabella));
        const char *campo = QLatin1String(tabella) == QLatin1String("SOGGETTI") ? "SESSO" : "DIRITTO";
        for (d.First(); !d.Eof(); d.Next())
            letti[QLatin1String(tabella)] << d.FieldByName(QLatin1String(campo))->AsString();
    }
    EXPECT_EQ(letti, attesi);

    // Read once, the folder is left alone by the next load.
    const auto before = inodesOf(f);
    AggiornaPratica(f);
    EXPECT_EQ(inodesOf(f), before);
}
