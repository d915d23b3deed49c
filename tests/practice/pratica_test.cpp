/*
 * Runs TPratica against a real folder on disk. Each test lays out a practice and loads it, then
 * saves, reloads, freezes or walks its tables. Results are checked on the same object, on a second
 * TPratica opened on the same path, or on the files themselves. Nothing can be done with the
 * tables until open() has run, and each freeze is matched by a thaw with the same argument. The
 * registered actions are shared beyond one practice, so the test that uses them empties the
 * register before and after.
 */
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "practice_fixture.h"

#include "base/database_error.h"
#include "platform/system/atomic_file.h"

#include <QDateTime>

#include <sys/stat.h>

#include <map>

namespace
{

class PraticaTest : public PracticeSandbox
{
protected:
    void open(TPratica &p)
    {
        // The path comes first because InizializzaDocumento takes no argument and reads the folder
        // from the document; CreaPratica must already have put the tables there.
        p.cArchivioPath = folder("w");
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
    }
    static void appendRows(TClientDataSet &d, const QList<int> &tipi)
    {
        // One row is posted for each entry of tipi. TIPO and ORDINE are looked up with FindField,
        // so a table that lacks either can still be filled.
        for (int tipo : tipi) {
            d.Append();
            if (TField *f = d.FindField("TIPO"))
                f->SetAsInteger(tipo);
            if (TField *f = d.FindField("ORDINE"))
                f->SetAsInteger(d.RecordCount() + 1);
            d.Post();
        }
    }
};

// A value of the field's type, different for every row and field.
void fill(TField &f, int seed)
{
    switch (f.DataType()) {
    case ftString:
    case ftWideString: {
        const QString text = QStringLiteral("è%1").arg(seed);
        // Cut to the field's size, so short fields can repeat: with size 2, seeds 12 and 13 both
        // give "è1". The accented letter checks that text survives beyond ASCII.
        f.SetAsString(text.left(f.Size()));
        break;
    }
    case ftWideMemo:
    case ftMemo:
        f.SetAsString(QStringLiteral("Testo\r\nà capo %1 €").arg(seed));
        break;
    case ftSmallint:
    case ftInteger:
        f.SetAsInteger(seed);
        break;
    case ftBoolean:
        f.SetAsBoolean(seed % 2 == 0);
        break;
    case ftBCD:
        // The amount is given as a whole number of units, so nothing is rounded on the way: seed 2
        // stores 24690.
        f.SetAsDecimalUnits(qint64(seed) * 12345);
        break;
    case ftFloat:
        // A quarter is exact in binary, so the reloaded value can be compared with plain equality.
        f.SetAsFloat(seed + 0.25);
        break;
    case ftDate:
        f.SetAsDate(QDate(2020, 1, 1).addDays(seed));
        break;
    case ftBlob:
    case ftGraphic:
        // The length is passed because the bytes include a zero, where a plain C string would end.
        f.SetAsBytes(QByteArray("\x89PNG\0\x01", 6) + QByteArray::number(seed));
        break;
    default:
        break;
    }
}

QList<QList<FieldValue>> contents(TClientDataSet &d)
{
    QList<QList<FieldValue>> rows;
    // Without an index the rows come in the dataset's own order, whatever index was in use. The
    // index is not put back, and the cursor is left at the end.
    d.SetIndexName(QString());
    for (d.First(); !d.Eof(); d.Next()) {
        QList<FieldValue> row;
        for (int i = 0; i < d.FieldCount(); ++i)
            row << d.Fields(i)->value();
        rows << row;
    }
    return rows;
}

TEST_F(PraticaTest, EveryTableSurvivesSaveAndReload)
{
    TPratica p;
    open(p);
    // The seed runs on across fields and tables, so values stored in the wrong column or table
    // would show as a difference.
    int seed = 1;
    for (const auto &[name, d] : p.dataSetSalvati()) {
        d->Append();
        for (int i = 0; i < d->FieldCount(); ++i) {
            // Auto-increment fields are left for the dataset to number.
            if (d->Fields(i)->DataType() != ftAutoInc)
                fill(*d->Fields(i), seed++);
        }
        d->Post();
    }
    EXPECT_TRUE(p.lPraticaModificata);
    p.SalvaTutto();

    // The saved files are binary packets; a fresh document reads the same.
    QFile dati(p.cArchivioPath + "/DATI.XML");
    ASSERT_TRUE(dati.open(QIODevice::ReadOnly));
    EXPECT_FALSE(dati.read(5) == "<?xml");
    TPratica again;
    again.cArchivioPath = p.cArchivioPath;
    again.InizializzaDocumento();
    for (const auto &[name, d] : p.dataSetSalvati()) {
        SCOPED_TRACE(name);
        TClientDataSet *other = again.DataSet(QLatin1String(name));
        // Names are compared first because contents() matches the values by position alone.
        ASSERT_EQ(other->FieldNames(), d->FieldNames());
        EXPECT_EQ(contents(*other), contents(*d));
    }
}

TEST_F(PraticaTest, LoadingSetsTheIndexesOfTheTables)
{
    TPratica p;
    open(p);
    EXPECT_EQ(p.ClientDataSetSOGGETTI.IndexName(), "PrimaryIndex");
    EXPECT_EQ(p.ClientDataSetLOTTI.IndexDefs.Count(), 3);
    EXPECT_EQ(p.ClientDataSetPRELIMINARE.IndexName(), "PrimaryIndex");
    EXPECT_TRUE(p.ClientDataSetDATI.IndexName().isEmpty());
    // Parties list by side, then name.
    TClientDataSet &s = p.ClientDataSetSOGGETTI;
    // Added in an order that neither insertion nor name alone would turn into the expected one: by
    // name only, BIANCHI of side 2 would come first.
    for (const auto &[tipo, nome] : {std::pair{2, "BIANCHI"}, {1, "VERDI"}, {1, "ROSSI"}}) {
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(tipo);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(nome);
        s.Post();
    }
    QStringList order;
    for (s.First(); !s.Eof(); s.Next())
        order << s.FieldByName("COGNOME-RAGSOC")->AsString();
    EXPECT_EQ(order, (QStringList{"ROSSI", "VERDI", "BIANCHI"}));
}

TEST_F(PraticaTest, ReloadKeepsOpenDataSetsWhereTheyAre)
{
    TPratica p;
    open(p);
    appendRows(p.ClientDataSetIMMOBILI, {0, 0, 0});
    p.ClientDataSetIMMOBILI.SetRecNo(2);
    int detail = 0;
    // Hooked up after the rows are added and before the save, so the 12 calls expected below cover
    // SalvaTutto and ApriTutto together.
    p.AggiornaDettaglio = [&detail](TDataSet &) { ++detail; };
    p.SalvaTutto();
    p.ApriTutto();
    EXPECT_EQ(p.ClientDataSetIMMOBILI.RecNo(), 2);
    EXPECT_EQ(p.ClientDataSetIMMOBILI.RecordCount(), 3);
    EXPECT_EQ(detail, 12);
}

TEST_F(PraticaTest, NestedFreezeRestoresEverything)
{
    TPratica p;
    open(p);
    appendRows(p.ClientDataSetIMMOBILI, {0, 0, 0});
    appendRows(p.ClientDataSetSOGGETTI, {1, 1, 2});
    p.ClientDataSetIMMOBILI.SetRecNo(2);
    // The row is remembered by IDUNICO, since a record number changes meaning when a range is set
    // or dropped.
    const int immobile = p.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger();
    // The range leaves the two rows of TIPO 1 out of three, and Last() then stands on the second
    // of them.
    p.ClientDataSetSOGGETTI.SetRange({1}, {1});
    p.ClientDataSetSOGGETTI.Last();
    const int soggetto = p.ClientDataSetSOGGETTI.FieldByName("IDUNICO")->AsInteger();

    // Frozen twice and thawed twice: position, range and controls must be back once the outer thaw
    // is done.
    p.CongelaTutto(false);
    p.CongelaTutto(false);
    EXPECT_TRUE(p.ClientDataSetIMMOBILI.ControlsDisabled());
    // The action walks the tables and drops the range.
    p.ClientDataSetIMMOBILI.First();
    p.ClientDataSetSOGGETTI.CancelRange();
    p.ClientDataSetSOGGETTI.Last();
    p.ScongelaTutto(false);
    p.ScongelaTutto(false);
    EXPECT_FALSE(p.lCongelato);
    EXPECT_FALSE(p.ClientDataSetIMMOBILI.ControlsDisabled());
    EXPECT_FALSE(p.ClientDataSetSOGGETTI.ControlsDisabled());
    EXPECT_EQ(p.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger(), immobile);
    EXPECT_EQ(p.ClientDataSetSOGGETTI.FieldByName("IDUNICO")->AsInteger(), soggetto);
    // Two rows and not three: the range dropped during the freeze is in force again.
    EXPECT_EQ(p.ClientDataSetSOGGETTI.RecordCount(), 2);
}

TEST_F(PraticaTest, RestoreOfADeletedRowGoesToTheFirstOfTheRange)
{
    TPratica p;
    open(p);
    appendRows(p.ClientDataSetSOGGETTI, {1, 1, 2});
    p.ClientDataSetSOGGETTI.SetRange({1}, {1});
    p.ClientDataSetSOGGETTI.Last();
    p.CongelaTutto(true);
    // Deletes the very row the freeze has to go back to. The range is then dropped and the cursor
    // moved to the TIPO 2 row, so only the thaw can bring back record 1 of TIPO 1.
    p.ClientDataSetSOGGETTI.Delete();
    p.ClientDataSetSOGGETTI.CancelRange();
    p.ClientDataSetSOGGETTI.Last();
    p.ScongelaTutto(true);
    EXPECT_EQ(p.ClientDataSetSOGGETTI.RecNo(), 1);
    EXPECT_EQ(p.ClientDataSetSOGGETTI.FieldByName("TIPO")->AsInteger(), 1);
}

TEST_F(PraticaTest, PartialFreezeLeavesTheDocumentTreeAlone)
{
    TPratica p;
    open(p);
    // Names the dataset behind the document tree. A freeze with true leaves its controls enabled,
    // one with false disables them too.
    p.DataSourceDOCUMENTO = &p.ClientDataSetPROPOSTA;
    p.CongelaTutto(true);
    EXPECT_FALSE(p.ClientDataSetPROPOSTA.ControlsDisabled());
    p.ScongelaTutto(true);
    p.CongelaTutto(false);
    EXPECT_TRUE(p.ClientDataSetPROPOSTA.ControlsDisabled());
    p.ScongelaTutto(false);
    EXPECT_FALSE(p.ClientDataSetPROPOSTA.ControlsDisabled());
}

TEST_F(PraticaTest, TrafficatorHandsEachCallItsOwnParameter)
{
    AzzeraAzioniPratica();
    QStringList seen;
    RegistraAzionePratica(27,
                          {"ActionComponi", "Componi", {}, [&seen](TPratica &, TAzionePratica &a) {
                               seen << a.Hint;
                           }});
    TPratica p;
    open(p);
    p.Trafficator(27, "/testi/base.rtf");
    p.Trafficator(27, "");
    p.Trafficator(58, "ignored: no such action");
    EXPECT_EQ(seen, (QStringList{"/testi/base.rtf", ""}));
    // Action numbers start at 1 and the list at 0, so action 27 sits at index 26. Its Hint carries
    // the parameter during the call only and is empty again afterwards.
    EXPECT_EQ(p.ActionList1[26].Hint, "");
    // The registered action refers to the local list seen, so it must not outlive this test.
    AzzeraAzioniPratica();
}

// The file's identity: a table written again is a new file renamed over it.
ino_t inode(const QString &file)
{
    struct stat st {
    };
    // A file that cannot be examined gives 0.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(PraticaTest, ASaveWritesTheTablesWhoseFilesDoNotHoldThemAlready)
{
    TPratica p;
    open(p);
    // The first save gives every table a file that matches it, the starting point for the
    // comparison.
    p.SalvaTutto();
    std::map<QString, ino_t> before;
    for (const auto &[name, d] : p.tabelleDaScrivere())
        before[name] = inode(FileTabella(p.cArchivioPath, name));

    // One property changed, and a table's file spoilt behind the practice's
    // back: both are written, nothing else is.
    appendRows(p.ClientDataSetIMMOBILI, {0});
    const QString soggetti = FileTabella(p.cArchivioPath, "SOGGETTI");
    {
        QFile spoilt(soggetti);
        ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        spoilt.write("rovinato");
    }
    // Read again after the spoiling, so that only a replacement made by the save counts as a
    // change.
    before["SOGGETTI"] = inode(soggetti);
    p.SalvaTutto();
    for (const auto &[name, d] : p.tabelleDaScrivere()) {
        SCOPED_TRACE(name);
        const bool written = QLatin1String(name) == QLatin1String("IMMOBILI") ||
                             QLatin1String(name) == QLatin1String("SOGGETTI");
        // The part and the old file exist together until the rename, so they cannot share an
        // inode: a changed number means the table was written.
        EXPECT_EQ(inode(FileTabella(p.cArchivioPath, name)) != before[name], written);
    }
    // No part is left beside them, and the folder reads back as it was saved.
    EXPECT_TRUE(QDir(p.cArchivioPath).entryList({".~*"}, QDir::Hidden | QDir::Files).isEmpty());
    TPratica again;
    again.cArchivioPath = p.cArchivioPath;
    again.InizializzaDocumento();
    EXPECT_EQ(again.ClientDataSetIMMOBILI.RecordCount(), 1);
    EXPECT_EQ(contents(again.ClientDataSetSOGGETTI), contents(p.ClientDataSetSOGGETTI));
}

TEST_F(PraticaTest, ATableThatCannotBeWrittenStopsTheSaveAndKeepsItsFile)
{
    TPratica p;
    open(p);
    p.SalvaTutto();
    const QString immobili = FileTabella(p.cArchivioPath, "IMMOBILI");
    QFile old(immobili);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray kept = old.readAll();
    old.close();
    // Its new content has nowhere to go: a folder sits where the part goes.
    ASSERT_TRUE(QDir().mkpath(platform::partFileFor(immobili)));
    appendRows(p.ClientDataSetIMMOBILI, {0});
    try {
        p.SalvaTutto();
        FAIL() << "the save went on";
    } catch (const EDatabaseError &e) {
        // Only the start of the message is compared, as the reason after the colon comes from the
        // failed write.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Impossibile salvare il file '%1': ").arg(immobili)))
            << e.what();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), kept);
}

} // namespace
