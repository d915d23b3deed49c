// The "Modello Telematico" archive of the succession program: its four
// tables unpacked into a working folder, upgraded when older, read into the
// wizard's datasets, and the folder gone however the reading ends.

#include "imports/successions/ruvel_tabelle.h"
#include "imports/successions/ruvel_telematico.h"
#include "ruvel_fixture.h"

#include "../practice/practice_fixture.h"
#include "platform/archive/zip_writer.h"
#include "tables/components/arca_table.h"
#include "tables/components/database_component.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{

// Builds small source tables in memory, writes them to a folder, zips it and reads the archive
// into import datasets, whose columns are compared with literal lists. The fixture holds both
// ends: the rows to write, whose tables a test may omit or replace on disk, and the datasets the
// reading fills. The usual path is archivio, leggi, then colonna; errore follows the same path but
// turns a refusal into its message. Tests that read several archives share the same datasets, so
// leggi prepares them again before each reading.
RigaTabella soggetto(int id, int tipo, int stato, const char *cognome)
{
    return {{"IDUNICO", id},
            {"TIPOSOGGETTO", tipo},
            {"STATO", stato},
            {"COGNOME", cognome},
            {"NOME", "ANNA"},
            {"SESSO", "2"},
            {"DDINAS", QDate(1950, 2, 1)},
            {"CALCCOD", 1},
            {"NCIVICO", "3"},
            {"CAP", "22100"},
            {"LDIRES", "COMO"}};
}

// Unless altro says otherwise, a row is held 1/1 in full ownership, has no note and declares a
// value of 5000.5. That figure is what lets the tests tell a declared value from a computed one.
RigaTabella immobile(const char *catasto, const char *categoria, double consistenza,
                     RigaTabella altro = {})
{
    RigaTabella r = {{"COMUNE", "COMO"},
                     {"CATASTO", catasto},
                     {"CATEGORIA", categoria},
                     {"CONSISTENZA", consistenza},
                     {"NUMERO", "400"},
                     {"SUBALTERNO", "2"},
                     {"RENDITA", 1000.0},
                     {"DIVENDO", 1},
                     {"DIVORE", 1},
                     {"DIRITTO", "PIENA PROPRIETA'"},
                     {"VALORE", 5000.5},
                     {"IDNOTA", 0}};
    // Applied after the common values, so an entry can replace one or add a field: IDNOTA 1
    // overwrites the 0 above, while ETTARI "1.23.45" is a field the common row lacks.
    for (auto &[campo, valore] : altro)
        r[campo] = valore;
    return r;
}

// GoogleTest builds a new fixture object for each test, so changes to the tables, the datasets and
// the archive counter do not pass from one test to the next.
class RuvelTelematicoTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // Type and state vary together because the reading looks at both: type 2 with state 1
        // stays a 2, type 2 with state 0 ends up with an empty type, and party 10, type 3 with
        // state 2, is left out. The ids start at 7 so that renumbering from 1 is visible.
        tabelle.soggetti = {soggetto(7, 1, 0, "ROSSI"), soggetto(8, 2, 1, "VERDI"),
                            soggetto(9, 2, 0, "NERI"), soggetto(10, 3, 2, "ESCLUSO")};
        // One row for each path through the classification: two kinds of land, then buildings that
        // differ in category, size and relief. The order matters, since the expected lists below
        // are compared position by position.
        tabelle.immobili = {
            immobile("CT", "", 0, {{"ETTARI", "1.23.45"}, {"CALVAL", 1}}),
            immobile("TT", "", 1500.5, {{"IDNOTA", 1}}),
            immobile("CF", "A/2", 5.5, {{"PRIMACASA", 1}, {"OSSERVAZIONI", "in comproprietà"}}),
            immobile("CF", "B/1", 300, {{"PERTINENZA", 1}}),
            immobile("CF", "C/6", 18, {{"AGEVOLAZIONI", 13}}),
            immobile("F", "D/1", 40),
            immobile("CF", "A/8", 0, {{"AGEVOLAZIONI", 13}}),
        };
        tabelle.note = {{{"IDUNICO", 1}}};
        // Note 1 splits the second property 2/3 and 1/3 between parties 7 and 8, under two
        // different right codes. The parties are named by their ids in the source, not by the
        // numbers they receive when read.
        tabelle.intestanote = {
            {{"IDNOTA", 1}, {"IDSOGGETTO", 7}, {"DIVENDO", 2}, {"DIVORE", 3}, {"DIRITTO", "01"}},
            {{"IDNOTA", 1}, {"IDSOGGETTO", 8}, {"DIVENDO", 1}, {"DIVORE", 3}, {"DIRITTO", "08"}}};
    }
    // senza names a table to leave out, and extra adds files to the archive under the given names.
    // With neither, the result is a complete archive of the fixture's rows.
    QString archivio(const std::string &senza = {}, const std::map<QString, QByteArray> &extra = {})
    {
        // The counter goes up here and is reused for the file name below, so folder and archive
        // share a number and a second call in the same test does not write over the first.
        const QString cartella = folder(QStringLiteral("sorgente%1").arg(++nArchivi));
        CreaTabelleTelematico(cartella, tabelle, senza);
        const QString file = temp.filePath(QStringLiteral("eredita%1.RUVELX").arg(nArchivi));
        ZippaCartella(cartella, file, extra);
        return file;
    }
    void leggi(const QString &file, bool lDivisione = false)
    {
        // The switches are set before the reading because they steer it: lImportaQuote chooses
        // between shares and typologies, and a base of 0 makes the first party number 1.
        t.lImportaQuote = lDivisione;
        t.nBaseNumerazione = 0;
        t.CreaTabelleImportazione();
        LeggiArchivioTelematico(file, t);
    }
    // A reading that succeeds returns a text without the expected prefix, so a refusal that fails
    // to happen shows up as a mismatch. Exceptions of another type are not caught and fail the
    // test.
    QString errore(const QString &file)
    {
        try {
            leggi(file);
        } catch (const ErroreLetturaRuvel &e) {
            return e.messaggio();
        }
        return QStringLiteral("nessun errore");
    }
    // Leaves the dataset past its last row, so a caller that then wants single fields has to go
    // back with First. Null values come out as empty strings, and the order is that of the index
    // in force.
    QStringList colonna(TDataSet &d, const char *campo)
    {
        QStringList out;
        for (d.First(); !d.Eof(); d.Next())
            out << d.FieldByName(QLatin1String(campo))->AsString();
        return out;
    }
    // What is left in TempPath: the working folders must all be gone.
    QStringList restiInTempPath()
    {
        // The dot entries are left out because they exist in any folder and the list would never
        // be empty.
        return QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    TabelleTelematico tabelle;
    TabelleRuvel t;
    int nArchivi = 0;
};

TEST_F(RuvelTelematicoTest, PartiesByStateWithTheirFieldsRenamed)
{
    leggi(archivio());
    TClientDataSet &s = t.ClientDataSetSOGGETTI;
    // With no index chosen the rows are expected in the order of the source table; ROSSI, VERDI,
    // NERI is not alphabetical.
    s.SetIndexName(QString());
    EXPECT_EQ(colonna(s, "COGNOME-RAGSOC"), (QStringList{"ROSSI", "VERDI", "NERI"}));
    EXPECT_EQ(colonna(s, "TIPOSOGGETTO"), (QStringList{"1", "2", ""}));
    EXPECT_EQ(colonna(s, "IDUNICO"), (QStringList{"1", "2", "3"}));
    s.First();
    // Most pairs check a rename or a conversion: CAP arrives as CAPDIRES, CALCCOD as CALCCODICE,
    // and the code "2" in SESSO as FEMMINILE.
    const std::pair<const char *, const char *> attesi[] = {
        {"NOME", "ANNA"},      {"SESSO", "FEMMINILE"}, {"CALCCODICE", "1"}, {"NCIVICODIRES", "3"},
        {"CAPDIRES", "22100"}, {"LDIRES", "COMO"},     {"TIPO", "1"},       {"IMPORT", "True"}};
    for (const auto &[campo, valore] : attesi)
        EXPECT_EQ(s.FieldByName(campo)->AsString(), valore) << campo;
    EXPECT_EQ(s.FieldByName("DDINAS")->AsDate(), QDate(1950, 2, 1));
    EXPECT_TRUE(restiInTempPath().isEmpty()) << restiInTempPath().join(' ').toStdString();
}

TEST_F(RuvelTelematicoTest, PropertiesByCadastreAndCategoryGroup)
{
    leggi(archivio());
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    // TT is folded into CT and F into CF; the difference between the two kinds of land survives in
    // TIPOLOGIA.
    EXPECT_EQ(colonna(i, "CATASTO"), (QStringList{"CT", "CT", "CF", "CF", "CF", "CF", "CF"}));
    // The unit depends on the category: 5.5 for A/2 becomes "vani 5,5", 300 for B/1 cubic metres,
    // 18 for C/6 square metres. Agricultural land takes ETTARI instead, "1.23.45" giving 12345.
    // D/1 shows no size although its row has 40, and A/8 none for its 0.
    EXPECT_EQ(colonna(i, "CONSISTENZA"),
              (QStringList{"12345", "1500,5", "vani 5,5", "300 m³", "18 m²", "", ""}));
    EXPECT_EQ(colonna(i, "TIPOLOGIA"),
              (QStringList{"TERRENO AGRICOLO", "TERRENO EDIFICABILE", "IMMOBILE ABITATIVO",
                           "PERTINENZA DI IMMOBILE ABITATIVO", "PERTINENZA DI IMMOBILE ABITATIVO",
                           "IMMOBILE STRUMENTALE", "IMMOBILE ABITATIVO DI LUSSO"}));
    EXPECT_EQ(colonna(i, "AGEVOLAZIONI"),
              (QStringList{"", "", "PRIMA CASA", "PRIMA CASA", "IMMOBILE CULTURALE VINCOLATO", "",
                           "IMMOBILE CULTURALE VINCOLATO"}));
    EXPECT_EQ(colonna(i, "MAPPALE"), QStringList(7, "400"));
    EXPECT_EQ(colonna(i, "SUB"), QStringList(7, "2"));
    // Declared values but for the agricultural land, computed as "TERRENI".
    EXPECT_EQ(colonna(i, "CALVALORECATASTALE"),
              (QStringList{"True", "False", "False", "False", "False", "False", "False"}));
    // colonna left the dataset at its end. The first row declares 5000.5 like the others but asks
    // for a computed value, so the result must be positive and differ from that figure.
    i.First();
    EXPECT_GT(i.FieldByName("VALORECATASTALE")->AsFloat(), 0);
    EXPECT_NE(i.FieldByName("VALORECATASTALE")->AsFloat(), 5000.5);
    i.Next();
    EXPECT_DOUBLE_EQ(i.FieldByName("VALORECATASTALE")->AsFloat(), 5000.5);
    // The third row has a remark and the second a note with shares, yet both columns stay empty
    // when the reading is not for a division.
    EXPECT_EQ(colonna(i, "NOTE"), QStringList(7, ""));
    EXPECT_EQ(colonna(i, "QUOTE"), QStringList(7, ""));
}

TEST_F(RuvelTelematicoTest, InADivisionNoBuildingTypologyAndTheSharesOfTheNotes)
{
    leggi(archivio(), true);
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    EXPECT_EQ(colonna(i, "TIPOLOGIA"),
              (QStringList{"TERRENO AGRICOLO", "TERRENO EDIFICABILE", "", "", "", "", ""}));
    i.First();
    i.Next();
    // Parties 7 and 8 have become 1 and 2, and the codes "01" and "08" are spelled out. Fields are
    // separated by tabs and holders by CRLF; the shares 2/3 and 1/3 come from the note, not from
    // the 1/1 of the property row.
    EXPECT_EQ(i.FieldByName("QUOTE")->AsString(),
              "1\t2\t3\tPIENA PROPRIETA'\r\n2\t1\t3\tUSUFRUTTO");
    EXPECT_EQ(i.FieldByName("QUOTETESTO")->AsString(),
              "ROSSI ANNA (2/3 piena proprietà); VERDI ANNA (1/3 usufrutto)");
    i.Next();
    EXPECT_EQ(i.FieldByName("NOTE")->AsString(), "in comproprietà");
}

TEST_F(RuvelTelematicoTest, AnOldVersionTableIsUpgradedBeforeItIsRead)
{
    for (const int versione : {3, 5}) {
        SCOPED_TRACE(versione);
        const QString cartella = folder(QStringLiteral("vecchia%1").arg(versione));
        // NOTE is left out here so that the next call can write it in the older layout beside
        // three current tables.
        CreaTabelleTelematico(cartella, tabelle, "NOTE");
        ScriviNoteVecchiaVersione(cartella, versione);
        const QString file = temp.filePath(QStringLiteral("vecchia%1.RUVELX").arg(versione));
        ZippaCartella(cartella, file);
        leggi(file);
        // The fixture's own NOTE has a single row, so three ids prove that the rows came from the
        // old table.
        EXPECT_EQ(colonna(t.ClientDataSetNOTE, "IDUNICO"), (QStringList{"1", "2", "3"}));
        EXPECT_TRUE(restiInTempPath().isEmpty()) << restiInTempPath().join(' ').toStdString();
    }
}

TEST_F(RuvelTelematicoTest, RefusedTablesAndArchivesEndTheReadingWithTheReason)
{
    const QString buono = archivio();
    const QString cartella = folder(QStringLiteral("guasti"));
    CreaTabelleTelematico(cartella, tabelle);
    // One file of the tables with a byte xor-ed or cut short.
    auto alterato = [&](const char *nome, qsizetype at, char byte, qsizetype taglio = -1) {
        QFile f(QDir(cartella).filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray dati = f.readAll();
        f.close();
        if (at >= 0)
            dati[at] = char(dati[at] ^ byte);
        if (taglio >= 0)
            dati.truncate(taglio);
        const QString file = temp.filePath(QStringLiteral("guasto%1.RUVELX").arg(++nArchivi));
        archive::ZipWriter zip;
        EXPECT_TRUE(zip.create(file));
        for (const QString &n : QDir(cartella).entryList(QDir::Files)) {
            if (n != QLatin1String("arca.lck") && n != QLatin1String(nome)) {
                EXPECT_TRUE(zip.addFile(n, QDir(cartella).filePath(n)));
            }
        }
        EXPECT_TRUE(zip.addData(QString::fromLatin1(nome), dati));
        EXPECT_TRUE(zip.commit());
        return file;
    };
    ScriviFile(temp.filePath("non-zip.RUVELX"), "PK non proprio");
    const QString cifrata = folder(QStringLiteral("cifrata"));
    CreaTabelleTelematico(cifrata, tabelle, "NOTE");
    // The last argument is what separates this table from the version 3 one that the upgrade test
    // reads without trouble.
    ScriviNoteVecchiaVersione(cifrata, 3, true);
    ZippaCartella(cifrata, temp.filePath("cifrata.RUVELX"));
    // inizio is the text right after the common prefix. It is left empty where the reason is not
    // pinned down, as for a file that is no zip or does not exist.
    const struct {
        QString file;
        const char *inizio;
    } casi[] = {
        {alterato("SOGGETTI.dat", 9, 0x55), "Arca Engine Error # 12036"},
        // A record count beyond what the file holds: the header is damaged.
        {alterato("NOTE.dat", 43, 0x65), "Arca Engine Error # 8961"},
        {alterato("IMMOBILI.dat", -1, 0, 200), "Arca Engine Error #"},
        {archivio("INTESTANOTE"), "manca la tabella INTESTANOTE"},
        {temp.filePath("cifrata.RUVELX"), "Arca Engine Error # 12035"},
        {temp.filePath("non-zip.RUVELX"), ""},
        {temp.filePath("assente.RUVELX"), ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.file.toStdString());
        const QString messaggio = errore(c.file);
        EXPECT_TRUE(messaggio.startsWith(PrefissoLetturaImpossibile + QString::fromUtf8(c.inizio)))
            << messaggio.toStdString();
        // Gives the cases with an empty inizio something to prove: a reason must follow the
        // prefix.
        EXPECT_GT(messaggio.size(), PrefissoLetturaImpossibile.size());
        EXPECT_TRUE(restiInTempPath().isEmpty()) << restiInTempPath().join(' ').toStdString();
    }
    // The same folder number read again after a failure meets no stale table.
    leggi(buono);
    EXPECT_EQ(t.ClientDataSetSOGGETTI.RecordCount(), 3);
}

TEST_F(RuvelTelematicoTest, AMissingFieldIsNamed)
{
    const QString cartella = folder(QStringLiteral("senzacampo"));
    CreaTabelleTelematico(cartella, tabelle, "NOTE");
    TArcaTable note;
    note.SetDatabaseName(cartella);
    note.SetTableName("NOTE");
    // The table has a NUMERO field but no IDUNICO, and no rows, so the refusal cannot depend on
    // reading a record.
    note.FieldDefs.Add("NUMERO", ftInteger);
    note.CreateTable();
    const QString file = temp.filePath("senzacampo.RUVELX");
    ZippaCartella(cartella, file);
    EXPECT_EQ(errore(file),
              PrefissoLetturaImpossibile + "manca il campo IDUNICO nella tabella NOTE");
}

TEST_F(RuvelTelematicoTest, ATableOfMoreRowsThanTheLimitIsRefused)
{
    const QString cartella = folder(QStringLiteral("troppe"));
    CreaTabelleTelematico(cartella, tabelle, "NOTE");
    TArcaTable note;
    note.SetDatabaseName(cartella);
    note.SetTableName("NOTE");
    note.FieldDefs.Add("IDUNICO", ftInteger);
    note.CreateTable();
    note.Open();
    note.Database()->StartTransaction();
    // One row past the limit, the smallest count that must be refused: 100001 rows for the 100000
    // named in the message. A single transaction spans the loop, so the rows are committed
    // together.
    for (int n = 1; n <= MassimoRigheTelematico + 1; ++n) {
        note.Append();
        note.FieldByName("IDUNICO")->SetAsInteger(n);
        note.Post();
    }
    note.Database()->Commit();
    note.Close();
    const QString file = temp.filePath("troppe.RUVELX");
    ZippaCartella(cartella, file);
    EXPECT_EQ(errore(file), PrefissoLetturaImpossibile + "la tabella NOTE ha più di 100000 righe");
    EXPECT_TRUE(restiInTempPath().isEmpty());
}

TEST_F(RuvelTelematicoTest, OnlyTheFourTablesAreUnpacked)
{
    // Another file of the archive never reaches the folder: were it
    // unpacked under the engine's names it would be read as the table.
    const QString file = archivio({}, {{"LEGGIMI.TXT", "testo"}, {"NOTE", "senza estensione"}});
    leggi(file);
    EXPECT_EQ(t.ClientDataSetSOGGETTI.RecordCount(), 3);
    EXPECT_EQ(colonna(t.ClientDataSetNOTE, "IDUNICO"), QStringList{"1"});
}

} // namespace
