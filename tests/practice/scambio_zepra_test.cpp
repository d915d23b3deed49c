/*
 * Checks the import of parties from a file that another program leaves in TempPath. scrivi()
 * produces that file with one person and one company, the import copies them into the practice's
 * parties, and trova() moves to a party so that campo() can read it. Because campo() reads the
 * current record, its result depends on the last trova(). The cases cover both file formats,
 * absent optional fields, no file at all and a damaged one.
 */
#include "practice/exchange/scambio_zepra.h"

#include "texts_fixture.h"

#include "common/global_settings.h"
#include "platform/data/client_dataset.h"

#include <QFile>

namespace
{

class ScambioZepraTest : public PracticeTexts
{
protected:
    // The exchange file as the other program writes it, with or without
    // the optional fields.
    void scrivi(bool lOpzionali, TDataPacketFormat formato, const QString &nome = "ZEPRASTUDIO.XML")
    {
        TClientDataSet s;
        for (const char *campo : {"COGNOME", "NOME", "TIPOLOGIA", "CODFIS", "TELEFONO", "EMAIL",
                                  "LDINAS", "PDINAS", "SESSO", "LDIRES", "PDIRES", "IDIRES",
                                  "NCIVICO", "CAPDIRES", "NAZIONEDIRES", "SCIVILE", "PARTITAIVA"})
            s.FieldDefs.Add(campo, ftString, 60);
        s.FieldDefs.Add("DDINAS", ftDate);
        if (lOpzionali) {
            s.FieldDefs.Add("LEGALI", ftString, 60);
            for (const char *campo : {"TIPODOC", "NUMDOC", "RILASCIATARIODOC"})
                s.FieldDefs.Add(campo, ftString, 40);
            s.FieldDefs.Add("DATADOC", ftDate);
            s.FieldDefs.Add("VALIDITADOC", ftDate);
        }
        s.CreateDataSet();
        // The text in PARTITAIVA marks a value that must not be copied for a person: the first
        // test expects PIVA to stay empty.
        append(s, {{"COGNOME", "ROSSI"},
                   {"NOME", "MARIO"},
                   {"TIPOLOGIA", "PERSONA FISICA"},
                   {"CODFIS", "RSSMRA50C01H501X"},
                   {"LDIRES", "ROMA"},
                   {"PDIRES", "RM"},
                   {"IDIRES", "VIA ROMA"},
                   {"NCIVICO", "1"},
                   {"NAZIONEDIRES", "Italia"},
                   {"DDINAS", QDate(1950, 3, 1)},
                   {"PARTITAIVA", "non letta"}});
        append(s, {{"COGNOME", "EDILIZIA SOLE S.R.L."},
                   {"TIPOLOGIA", "SOCIETA'"},
                   {"LDIRES", "MILANO"},
                   {"PDIRES", "MI"},
                   {"IDIRES", "CORSO COMO"},
                   {"NCIVICO", "5"},
                   {"CAPDIRES", "20154"},
                   {"NAZIONEDIRES", "ITALIA"},
                   {"PARTITAIVA", "01234567890"}});
        if (lOpzionali) {
            // The company was added last, so First() goes back to ROSSI before the optional fields
            // are filled.
            s.First();
            edit(s, {{"LEGALI", "CONIUGATO"},
                     {"TIPODOC", "CARTA D'IDENTITA'"},
                     {"NUMDOC", "AB123"},
                     {"DATADOC", QDate(2020, 1, 2)}});
        }
        s.SaveToFile(QDir(TempPath).filePath(nome), formato);
    }
    bool trova(const QString &cognome)
    {
        return p.ClientDataSetSOGGETTI.Locate("COGNOME-RAGSOC", cognome);
    }
    QString campo(const char *nome) const
    {
        return p.ClientDataSetSOGGETTI.FieldByName(QLatin1String(nome))->AsString();
    }
};

TEST_F(ScambioZepraTest, PersonsAndCompaniesBecomePartiesOfTheSideInView)
{
    // Both formats are saved under the same .xml name, so the extension cannot tell them apart.
    for (const TDataPacketFormat formato : {dfXML, dfBinary}) {
        SCOPED_TRACE(formato == dfXML ? "XML" : "binary");
        TClientDataSet &soggetti = p.ClientDataSetSOGGETTI;
        while (!soggetti.IsEmpty())
            soggetti.Delete();
        // Lower case here, the default upper case in the next test: the import finds both
        // spellings.
        scrivi(true, formato, "zeprastudio.xml");
        // The side in view decides TIPO as the tag plus one: 1 gives 2 here, and 0 gives 1 in the
        // next test.
        p.TagSOGGETTI = 1;
        int scorrimenti = 0;
        ImportaDatiDaZepraStudioTecnico(p, [&scorrimenti] { ++scorrimenti; });
        // The callback runs once for the whole import, not once per party.
        EXPECT_EQ(scorrimenti, 1);
        ASSERT_EQ(soggetti.RecordCount(), 2);
        ASSERT_TRUE(trova("ROSSI"));
        EXPECT_EQ(campo("TIPO"), "2");
        EXPECT_EQ(campo("NATURA"), "PERSONA FISICA");
        // For a person the country becomes a nationality; the company further down keeps ITALIA as
        // it is.
        EXPECT_EQ(campo("NAZIONEDIRES"), "italiana");
        EXPECT_EQ(campo("NCIVICODIRES"), "1");
        EXPECT_EQ(soggetti.FieldByName("DDINAS")->AsDate(), QDate(1950, 3, 1));
        EXPECT_EQ(campo("PIVA"), "");
        EXPECT_EQ(campo("LEGALI"), "CONIUGATO");
        EXPECT_EQ(campo("TIPODOCCCF"), "CARTA D'IDENTITA'");
        EXPECT_EQ(soggetti.FieldByName("DATADOCCCF")->AsDate(), QDate(2020, 1, 2));
        ASSERT_TRUE(trova("EDILIZIA SOLE S.R.L."));
        // A company's address arrives in the same fields as a person's but goes to the SEDELEG
        // ones, and LDIRES stays empty.
        EXPECT_EQ(campo("LSEDELEG"), "MILANO");
        EXPECT_EQ(campo("ISEDELEG"), "CORSO COMO");
        EXPECT_EQ(campo("NCIVICOSEDELEG"), "5");
        EXPECT_EQ(campo("CAPSEDELEG"), "20154");
        EXPECT_EQ(campo("NAZIONESEDELEG"), "ITALIA");
        EXPECT_EQ(campo("PIVA"), "01234567890");
        EXPECT_EQ(campo("LDIRES"), "");
        EXPECT_EQ(campo("TIPO"), "2");
        // The file belongs to the other program: it stays.
        EXPECT_TRUE(QFile::exists(QDir(TempPath).filePath("zeprastudio.xml")));
        // Removed by the test itself, so that the next pass reads just the file it writes.
        QFile::remove(QDir(TempPath).filePath("zeprastudio.xml"));
    }
}

TEST_F(ScambioZepraTest, AFileWithoutTheOptionalFieldsLeavesThemEmpty)
{
    scrivi(false, dfXML);
    p.TagSOGGETTI = 0;
    ImportaDatiDaZepraStudioTecnico(p);
    TClientDataSet &soggetti = p.ClientDataSetSOGGETTI;
    ASSERT_EQ(soggetti.RecordCount(), 2);
    ASSERT_TRUE(trova("ROSSI"));
    EXPECT_EQ(campo("TIPO"), "1");
    EXPECT_EQ(campo("LEGALI"), "");
    EXPECT_EQ(campo("TIPODOCCCF"), "");
    EXPECT_TRUE(soggetti.FieldByName("DATADOCCCF")->IsNull());
}

TEST_F(ScambioZepraTest, NoFileDoesNothingADamagedOneRaisesAndAddsNothing)
{
    int scorrimenti = 0;
    ImportaDatiDaZepraStudioTecnico(p, [&scorrimenti] { ++scorrimenti; });
    // Without a file not even the callback runs.
    EXPECT_EQ(scorrimenti, 0);
    EXPECT_TRUE(p.ClientDataSetSOGGETTI.IsEmpty());
    QFile f(QDir(TempPath).filePath("ZEPRASTUDIO.XML"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DATAPACKET rotto");
    // Closed first so that the broken text is written out before the import reads it.
    f.close();
    EXPECT_ANY_THROW(ImportaDatiDaZepraStudioTecnico(p));
    EXPECT_TRUE(p.ClientDataSetSOGGETTI.IsEmpty());
    // dsBrowse shows that the failure left no half-entered record open.
    EXPECT_EQ(p.ClientDataSetSOGGETTI.State(), dsBrowse);
}

// The whole word is compared, without regard to case: ITALIANA is not ITALIA, so it comes back
// unchanged, as francese does.
TEST(NazionalitaSoggetto, ItalyInAnyCaseOrNothingIsItalian)
{
    EXPECT_EQ(NazionalitaSoggetto(""), "italiana");
    EXPECT_EQ(NazionalitaSoggetto("Italia"), "italiana");
    EXPECT_EQ(NazionalitaSoggetto("ITALIA"), "italiana");
    EXPECT_EQ(NazionalitaSoggetto("francese"), "francese");
    EXPECT_EQ(NazionalitaSoggetto("ITALIANA"), "ITALIANA");
}

} // namespace
