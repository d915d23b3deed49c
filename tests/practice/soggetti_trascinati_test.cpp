/*
 * Checks how parties dragged from another program reach the practice. The dropped text holds the
 * number of the sending window and a folder, and the import reads the table ZEPRA_COPY_SOGGETTI
 * found there. creaTabella builds such a table in a test folder; the tests then call
 * ImportaSoggettiTrascinati directly, or through the list's drop filter, and look at the
 * practice's SOGGETTI. Texts of another shape leave the parties as they were, while an unreadable
 * number or table raises an error.
 */
#include "practice/exchange/rilascio_soggetti.h"
#include "practice/exchange/scambio_zepra.h"

#include "texts_fixture.h"

#include "tables/components/arca_table.h"
#include "tables/components/database_component.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"
#include "tables/cursor/data_cursor.h"
#include "tables/storage/values/number_utils.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTableView>

namespace
{

// A field of the table to be made; the length counts only for strings and is 0 for the integer.
struct Campo {
    const char *nome;
    uint8_t tipo;
    uint16_t lunghezza;
};

// A party table made with this program's own engine, as the other program
// must write it: IDUNICO and a field the parties lack among the others.
void creaTabella(const QString &cartella)
{
    const Campo campi[] = {
        {"IDUNICO", storage::ftInteger, 0},      {"COGNOME-RAGSOC", storage::ftString, 40},
        {"NOME", storage::ftString, 30},         {"CODFIS", storage::ftString, 16},
        {"NAZIONEDIRES", storage::ftString, 20}, {"CODICEINTERNO", storage::ftString, 10}};
    std::vector<storage::TFieldDefinition> fields;
    for (const Campo &c : campi) {
        storage::TFieldDefinition f;
        // Fields are numbered from 1, in the order of the array.
        f.FieldNum = int16_t(fields.size() + 1);
        f.FieldName = c.nome;
        f.DataType = c.tipo;
        f.Length = c.lunghezza;
        // Both work out values from the type and length, so these have to be set first.
        storage::CalcFieldDataSize(f);
        storage::CalcFieldDataDecimals(f);
        fields.push_back(f);
    }
    // The engine gets room for all its index slots even though the number of indexes passed below
    // is 0.
    std::vector<storage::TIndexDefinition> indexes(storage::TIndexHeader::SlotCount);
    TArcaDatabase *db = GetDefaultSession()->OpenDatabase(cartella);
    {
        // The inner block ends the cursor's life before the database it was opened on is closed.
        storage::TDataCursor cursor(db->Handle());
        cursor.SetTableName("ZEPRA_COPY_SOGGETTI");
        cursor.SetExclusive(true);
        cursor.CreateTable(0, 1, 0, false, {}, "Soggetti", 4096, 512, 0, nullptr, {}, {}, false,
                           uint16_t(fields.size()), fields.data(), 0, indexes.data(), false);
    }
    GetDefaultSession()->CloseDatabase(db);
    TArcaTable t;
    t.SetDatabaseName(cartella);
    t.SetTableName("ZEPRA_COPY_SOGGETTI");
    t.Open();
    const char *righe[][4] = {{"ROSSI", "MARIO", "RSSMRA50C01H501X", "Italia"},
                              {"BIANCHI", "ANNA", "BNCNNA60A41F205X", "francese"}};
    // Numbers far above those a new practice gives out, so that a copied IDUNICO would be noticed.
    int id = 900;
    for (const auto &r : righe) {
        t.Append();
        t.FieldByName("IDUNICO")->SetAsInteger(id++);
        t.FieldByName("COGNOME-RAGSOC")->SetAsString(r[0]);
        t.FieldByName("NOME")->SetAsString(r[1]);
        t.FieldByName("CODFIS")->SetAsString(r[2]);
        t.FieldByName("NAZIONEDIRES")->SetAsString(r[3]);
        t.FieldByName("CODICEINTERNO")->SetAsString("Z1");
        t.Post();
    }
}

class SoggettiTrascinatiTest : public PracticeTexts
{
protected:
    TClientDataSet &soggetti() { return p.ClientDataSetSOGGETTI; }
};

TEST_F(SoggettiTrascinatiTest, TheDroppedTableBecomesPartiesOfTheSideInView)
{
    const QString cartella = folder("zepra");
    creaTabella(cartella);
    p.TagSOGGETTI = 1;
    int scorrimenti = 0;
    // The first line, 4711, differs from the window number 1 passed as our own, so the drop counts
    // as foreign. The line break at the end does not make a third line.
    ImportaSoggettiTrascinati(p, "4711\r\n" + cartella + "\r\n", 1, [&] { ++scorrimenti; });
    // The callback runs once for the whole import, not once for each of the two parties.
    EXPECT_EQ(scorrimenti, 1);
    ASSERT_EQ(soggetti().RecordCount(), 2);
    ASSERT_TRUE(soggetti().Locate("COGNOME-RAGSOC", "ROSSI"));
    EXPECT_EQ(soggetti().FieldByName("NOME")->AsString(), "MARIO");
    EXPECT_EQ(soggetti().FieldByName("CODFIS")->AsString(), "RSSMRA50C01H501X");
    // The table says "Italia", a country, and the practice wants the nationality; "francese" in
    // the other row is already one and stays.
    EXPECT_EQ(soggetti().FieldByName("NAZIONEDIRES")->AsString(), "italiana");
    // With TagSOGGETTI at 1 the new parties get TIPO 2, a value the dropped table does not have.
    EXPECT_EQ(soggetti().FieldByName("TIPO")->AsInteger(), 2);
    EXPECT_LT(soggetti().FieldByName("IDUNICO")->AsInteger(), 900) << "the practice's own number";
    ASSERT_TRUE(soggetti().Locate("COGNOME-RAGSOC", "BIANCHI"));
    EXPECT_EQ(soggetti().FieldByName("NAZIONEDIRES")->AsString(), "francese");
    // The default session outlives the test, so its connections to the test's folder are dropped
    // here.
    GetDefaultSession()->DropConnections();
}

TEST_F(SoggettiTrascinatiTest, OtherTextsOurOwnWindowAndAMissingTableAreIgnored)
{
    const QString cartella = folder("zepra");
    creaTabella(cartella);
    const QString vuota = folder("vuota");
    // The table in the first folder is good, so the texts that name it are ignored for their shape
    // or sender alone.
    const QString testi[] = {
        "4711\r\n" + cartella + "\r\nterza", // three lines
        "4711",                              // one line
        "",                                  // nothing
        "1\n" + cartella,                    // our own window (LF from a Linux sender)
        "4711\n" + vuota,                    // no table there
    };
    for (const QString &testo : testi) {
        SCOPED_TRACE(testo.toStdString());
        ImportaSoggettiTrascinati(p, testo, 1);
        EXPECT_TRUE(soggetti().IsEmpty());
    }
    // Two lines are the right shape, so the first is read as a number; failing that is an error
    // shown to the user, unlike the cases above.
    try {
        ImportaSoggettiTrascinati(p, "finestra\r\n" + cartella, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "'finestra' non è un valore intero valido");
    }
    EXPECT_TRUE(soggetti().IsEmpty());
    GetDefaultSession()->DropConnections();
}

TEST_F(SoggettiTrascinatiTest, ATableOfAnotherEngineGivesTheEnginesMessage)
{
    const QString cartella = folder("estranea");
    // Files with the right names but without a valid header: the table is found, so this is not
    // the quiet case of a missing one, and the engine refuses to open it.
    for (const char *est : {".dat", ".idx", ".blb"}) {
        QFile f(cartella + "/ZEPRA_COPY_SOGGETTI" + est);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    try {
        ImportaSoggettiTrascinati(p, "4711\r\n" + cartella, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Arca Engine Error # 12036 The table or backup file "
                               "'ZEPRA_COPY_SOGGETTI' is not valid");
    }
    EXPECT_TRUE(soggetti().IsEmpty());
    // The failure must not leave the parties in the middle of an insert or edit.
    EXPECT_EQ(soggetti().State(), dsBrowse);
    GetDefaultSession()->DropConnections();
}

} // namespace

namespace
{

// Synthetic drops on a list: only the other program's format, taken as a
// copy.
TEST_F(SoggettiTrascinatiTest, TheListTakesOnlyTheOtherProgramsDrops)
{
    const QString cartella = folder("zepra");
    creaTabella(cartella);
    QTableView elenco;
    QObject *filtro = new DropSoggettiZepra(&elenco, p);
    elenco.resize(300, 200);
    // Makes one drop with the same content under the given format and returns the action the
    // filter settled on.
    const auto lascia = [&](const QString &formato) {
        QMimeData dati;
        dati.setData(formato, ("4711\r\n" + cartella).toUtf8());
        // The sender offers both copy and move. A move would tell it to remove its own data, so
        // the filter has to answer with a copy.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &dati, Qt::LeftButton,
                        Qt::NoModifier);
        // Qt delivers a drop only to the target of a drag under way: the
        // list's filter is given it directly.
        filtro->eventFilter(elenco.viewport(), &drop);
        return drop.dropAction();
    };
    // Same text, other format: the format alone decides whether the list takes the drop.
    lascia("text/plain");
    EXPECT_TRUE(soggetti().IsEmpty());
    EXPECT_EQ(lascia("MorvelDrag"), Qt::CopyAction);
    EXPECT_EQ(soggetti().RecordCount(), 2);
    GetDefaultSession()->DropConnections();
}

} // namespace
