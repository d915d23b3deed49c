/*
 * Checks the XML tables that a new practice folder receives: file names, field definitions, first
 * rows and the two model copies. Several tests create the files in a sandbox folder, through
 * CreaPratica or a single creation function, and read them back with loadTable, so writing and
 * reading are tested together. The last test loads a new practice into a TPratica and checks the
 * fields found after that first load. Each test makes its own files and relies on no other test.
 */
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "nuova_pratica.h"
#include "practice_fixture.h"

#include <QStringList>

namespace
{

class CreaArchiviTest : public PracticeSandbox
{
};

// The first test uses these 21 names twice: as the expected listing, once the conformity statement
// is added, and as the files to open. A table added to a new practice has to be added here too, or
// the listing no longer matches.
const QStringList kTableFiles = {"ACCONTI.XML",
                                 "ALTRO.XML",
                                 "ATTI.XML",
                                 "CERTIFICAZIONI.XML",
                                 "DATI.XML",
                                 "DETTAGLIOVALUTAZIONE.XML",
                                 "DICHIARAZIONEPARTI.XML",
                                 "DOCFOTO.XML",
                                 "GRIDLAYOUT.XML",
                                 "IMMOBILI.XML",
                                 "IPOCATASTALE.XML",
                                 "LOTTI.XML",
                                 "OPZIONISTAMPA.XML",
                                 "PRELIMINARE.XML",
                                 "PROPOSTA.XML",
                                 "SERVITU.XML",
                                 "SOGGETTI.XML",
                                 "SOPRALLUOGHI.XML",
                                 "URBANISTICA.XML",
                                 "VARIABILI.XML",
                                 "VINCOLI.XML"};

TEST_F(CreaArchiviTest, NewPracticeHoldsTheTablesAndTheConformityStatement)
{
    const QString f = folder("w");
    CreaPratica(f, 1);
    QStringList expected = kTableFiles;
    expected << QString::fromUtf16(NomeFileAttestazione);
    expected.sort(Qt::CaseInsensitive);
    // The two lists must agree in order and in letter case, since only the sorting ignores case.
    // An extra file fails the check as well, while subfolders are left out by QDir::Files.
    EXPECT_EQ(QDir(f).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), expected);
    // The writers' files are UTF-8 XML packets.
    for (const QString &name : kTableFiles) {
        QFile file(QDir(f).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Only the first five bytes are compared, so the XML declaration must stand at the very
        // start; a byte order mark before it would fail.
        EXPECT_TRUE(file.read(5) == "<?xml") << name.toStdString();
    }
}

// Every table written for a new practice reads back with exactly the
// fields, types and sizes of its definition, and with its initial rows.
TEST_F(CreaArchiviTest, EveryTableReadsBackAsDefined)
{
    const QString f = folder("w");
    CreaPratica(f, 1);
    // Tables that are not in this map must be empty, because rows.value(name, 0) below gives 0 for
    // them.
    const QMap<QString, int> rows = {
        {"DATI", 1}, {"VARIABILI", 2}, {"OPZIONISTAMPA", 1}, {"GRIDLAYOUT", 1}};
    for (const PracticeTableSpec &table : practiceTables()) {
        const QString name = QLatin1String(table.name);
        SCOPED_TRACE(name.toStdString());
        TClientDataSet d;
        loadTable(d, f, name);
        // Has to stop on a mismatch: the loop uses the index of each dataset field to read
        // table.fields and could otherwise run past its end.
        ASSERT_EQ(d.FieldCount(), int(table.fields.size()));
        for (int i = 0; i < d.FieldCount(); ++i) {
            EXPECT_EQ(d.Fields(i)->FieldName(), QLatin1String(table.fields[size_t(i)].name));
            EXPECT_EQ(d.Fields(i)->DataType(), table.fields[size_t(i)].type)
                << table.fields[size_t(i)].name;
            // The size is compared for text and ftBCD fields only; for the other types the size in
            // the definition is not checked.
            if (isTextType(table.fields[size_t(i)].type) || table.fields[size_t(i)].type == ftBCD) {
                EXPECT_EQ(d.Fields(i)->Size(), table.fields[size_t(i)].size)
                    << table.fields[size_t(i)].name;
            }
        }
        EXPECT_EQ(d.RecordCount(), rows.value(name, 0));
    }
}

TEST_F(CreaArchiviTest, InitialRecordOfDati)
{
    const QString f = folder("w");
    // With a null dataset the function writes the table into the folder, where loadTable then
    // finds it.
    CreaArchivioDati(nullptr, f);
    TClientDataSet d;
    loadTable(d, f, "DATI");
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldCount(), 121);
    EXPECT_EQ(d.FieldByName("TIPOCONTRATTO")->AsInteger(), 1);
    EXPECT_EQ(d.FieldByName("NUMEROCOPIEDOC2")->AsInteger(), 2);
    EXPECT_TRUE(d.FieldByName("SOGGETTAREGISTRO2")->AsBoolean());
    // The field must hold a stored False. Null is ruled out first, because an empty field could
    // also read as False.
    EXPECT_FALSE(d.FieldByName("ATTESTAZIONEURBANISTICA")->IsNull());
    EXPECT_FALSE(d.FieldByName("ATTESTAZIONEURBANISTICA")->AsBoolean());
    EXPECT_EQ(d.FieldByName("ATTESTAZIONEURBANISTICATESTO")->AsString(),
              QString::fromUtf16(TestoAttestazioneUrbanistica));
    int nulls = 0;
    for (int i = 0; i < d.FieldCount(); ++i)
        nulls += d.Fields(i)->IsNull() ? 1 : 0;
    // Five of the 121 fields have a value, the ones checked above, so 121 - 5 = 116 stay null. A
    // new field without an initial value raises both numbers; one with a value raises only the
    // 121.
    EXPECT_EQ(nulls, 116);
    // The numbered fields come in two runs, 1 then 2, and only those.
    const QStringList names = d.FieldNames();
    EXPECT_LT(names.indexOf("DESCINTERESSIBOLLO1"), names.indexOf("LUOGOSTIPULA2"));
    EXPECT_EQ(names.indexOf("LUOGOSTIPULA0"), -1);
    EXPECT_EQ(names.indexOf("LUOGOSTIPULA3"), -1);
}

TEST_F(CreaArchiviTest, InitialRowsOfVariabiliOpzioniStampaAndGridLayout)
{
    const QString f = folder("w");
    CreaPratica(f, 1);
    TClientDataSet v;
    loadTable(v, f, "VARIABILI");
    ASSERT_EQ(v.RecordCount(), 2);
    // Both rows hold the same variable, once for TIPO 1 and once for TIPO 2. They must come in
    // that order, because v.Next() moves on together with tipo.
    for (int tipo = 1; tipo <= 2; ++tipo, v.Next()) {
        EXPECT_EQ(v.FieldByName("TIPO")->AsInteger(), tipo);
        EXPECT_EQ(v.FieldByName("ORDINE")->AsInteger(), tipo);
        EXPECT_EQ(v.FieldByName("IDUNICO")->AsInteger(), tipo);
        EXPECT_EQ(v.FieldByName("NOME")->AsString(), "IMMOBILE-COMPOSIZIONE");
        EXPECT_EQ(v.FieldByName("DESCRIZIONE")->AsString(),
                  QStringLiteral("Composizione dell'unità immobiliare"));
        EXPECT_TRUE(v.FieldByName("SISTEMA")->AsBoolean());
    }
    TClientDataSet o;
    loadTable(o, f, "OPZIONISTAMPA");
    ASSERT_EQ(o.RecordCount(), 1);
    // The names between dollar signs are stored as they are; nothing is filled in when the row is
    // created.
    EXPECT_EQ(o.FieldByName("INTESTAZIONE")->AsString(),
              "$TITOLO1$ ($SOTTOTITOLO1$ $TITOLO2$ - $TITOLO3$)");
    EXPECT_EQ(o.FieldByName("SOTTOTITOLO1")->AsString(), "$TIPOATTO$");
    EXPECT_TRUE(o.FieldByName("IMMAGINEFSPZ")->IsNull());
    EXPECT_TRUE(o.FieldByName("SALTOPAGINALOTTO")->AsBoolean());
    EXPECT_TRUE(o.FieldByName("FIRMAACCETTAZIONELOTTO")->AsBoolean());
    EXPECT_FALSE(o.FieldByName("SALTOPAGINAQUOTE")->AsBoolean());
    TClientDataSet g;
    loadTable(g, f, "GRIDLAYOUT");
    EXPECT_EQ(g.FieldByName("SETTAGGI")->AsString(), "111011111011");
    EXPECT_TRUE(g.FieldByName("DIM")->IsNull());
}

TEST_F(CreaArchiviTest, GivenADataSetOnlyDefinesAndOpensIt)
{
    const QString f = folder("w");
    TClientDataSet d;
    CreaArchivioSoggetti(&d, f);
    EXPECT_TRUE(d.Active());
    EXPECT_EQ(d.FieldCount(), 43);
    EXPECT_TRUE(d.IsEmpty());
    // The folder is passed here too, yet nothing is written to it when a dataset is given.
    EXPECT_TRUE(QDir(f).entryList(QDir::Files).isEmpty());
}

TEST_F(CreaArchiviTest, ModelCopies)
{
    const QString f = folder("w");
    // Only flag 1 copies.
    CreaArchivioPreliminare(f, 0);
    EXPECT_FALSE(QFile::exists(f + "/PRELIMINARE.XML"));
    // An existing tree is never replaced.
    QFile existing(f + "/PRELIMINARE.XML");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // This text cannot come from a model, so reading it back unchanged shows that the copy was
    // skipped.
    existing.write("mine");
    existing.close();
    CreaArchivioPreliminare(f, 1);
    QFile again(f + "/PRELIMINARE.XML");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "mine");
    // The model is found whatever its letter case; a missing one is skipped.
    CreaArchivioProposta(f, 1);
    TClientDataSet p;
    loadTable(p, f, "PROPOSTA");
    // Finding a row with PADRE 0 shows that a readable tree was copied. Locate also puts the
    // cursor on that row, which the next check reads.
    EXPECT_TRUE(p.Locate("PADRE", 0));
    EXPECT_EQ(p.FieldByName("IDUNICO")->AsInteger(), 1);
    // The earlier copy has to go first, or the last check would find it even with the model
    // missing.
    QFile::remove(f + "/PROPOSTA.XML");
    QDir(SystemPath + "/PROPOSTE").removeRecursively();
    CreaArchivioProposta(f, 1);
    EXPECT_FALSE(QFile::exists(f + "/PROPOSTA.XML"));
}

TEST_F(CreaArchiviTest, FirstLoadCompletesDatiAndSoggetti)
{
    TPratica pratica;
    NuovaPratica(pratica, folder("w"));
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    // These are the 121 fields of the definition plus DEPOSITOPREZZO, which takes index 121, the
    // first one after 0 to 120.
    EXPECT_EQ(dati.FieldCount(), 122);
    EXPECT_EQ(dati.Fields(121)->FieldName(), "DEPOSITOPREZZO");
    EXPECT_FALSE(dati.FieldByName("DEPOSITOPREZZO")->AsBoolean());
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // The definition has 43 fields, at indexes 0 to 42, so LEI at index 43 is past its end. The
    // assertion stops the test before the indexes below could be out of range.
    ASSERT_EQ(soggetti.FieldCount(), 44);
    EXPECT_EQ(soggetti.Fields(42)->FieldName(), "AGEVOLAZIONE");
    EXPECT_EQ(soggetti.Fields(42)->DataType(), ftString);
    EXPECT_EQ(soggetti.Fields(42)->Size(), 100);
    EXPECT_EQ(soggetti.Fields(43)->FieldName(), "LEI");
    EXPECT_EQ(soggetti.Fields(43)->Size(), 20);
    EXPECT_EQ(pratica.ClientDataSetSERVITU.FieldByName("TIPOLOGIA")->DataType(), ftString);
}

} // namespace
