// The XML survey by subject read into rows, and through the survey dialog
// into a practice.

#include "imports/surveys/importa_visure.h"
#include "imports/surveys/importa_visure_form.h"
#include "imports/surveys/visura_xml.h"
#include "visura_sintetica.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// A file that can't be opened fails the test but still returns, with empty bytes, because ASSERT
// can't be used in a function that returns a value.
QByteArray fixture(const char *nome)
{
    QFile file(QDir(QStringLiteral(LANTICA_TEST_DATA "/visure_xml")).filePath(QLatin1String(nome)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << nome;
    return file.readAll();
}

// Stands in for the municipality lookup that the reader calls with a cadastral code. Any other
// code gives a null string. The rows expected from terreni.xml show Z999, a code not listed here,
// where the name would stand.
QString nomeDiProva(const QString &cCodice)
{
    if (cCodice == QLatin1String("A471"))
        return QStringLiteral("Asolo");
    if (cCodice == QLatin1String("M261"))
        return QStringLiteral("Castro");
    return {};
}

// A reading error is recorded as a failure and the rows are returned all the same, so callers that
// index into them check the size first.
QList<RigaVisura> righe(const char *nome)
{
    const LetturaVisuraXML lettura = LeggiRigheVisuraXML(fixture(nome), nomeDiProva);
    EXPECT_TRUE(lettura.errore.isEmpty()) << lettura.errore.toStdString();
    return lettura.righe;
}

TEST(VisuraXML, EachFixtureGivesItsRows)
{
    // Fields follow the order of RiassuntoRigaVisura. In the first row the section is empty, then
    // come sheet 12, parcel 400, sub 3, zone 1, category A/2, class 3, consistency and address;
    // "-" means not joined, the notes are empty, and the two incomes close the line.
    const struct {
        const char *file;
        std::vector<std::string> righe;
    } casi[] = {
        {"fabbricati.xml",
         {
             // The address with its number and floor; both decimal marks;
             // the unit's consistency as unit in lower case and value.
             "CF|Asolo||12|400|3|1|A/2|3|vani 5,5|VIA ROMA 10, piano T-1|-||1234.56|-",
             // Elements found whatever their letter case; the second
             // identifier a parcel joined to the unit.
             "CF|Asolo||13|9|||C/6|||VIA MOLINO|-||987.65|-",
             "CF|Asolo||13|10|1||||||1|Graffato al precedente progressivo|-|-",
             // The income as the cadastre prints it, thousands point and
             // decimal comma.
             "CF|Castro|B|4|77|||A/10||||-||1234.56|-",
         }},
        {"terreni.xml",
         {
             // Portion, quality in word case, area padded, both incomes.
             "CT|Z999||7|12 (AB)||||2|001.05.30|Seminativo arborato|0||12.30|4.50",
             // "-" is no portion; a longer hectare part kept whole, a
             // missing one zeros; an income in words is none.
             "CT|Z999||7|12||||1|1234.00.07|Vigneto|0||-|-",
             "CT|Z999||7|12|||||||0||-|-",
         }},
        {"latin1.xml", {"CF|Asolo||3|21||||||PIAZZA LIBERTÀ 2, piano 1|-||-|-"}},
    };
    for (const auto &c : casi) {
        const QList<RigaVisura> lette = righe(c.file);
        std::vector<std::string> testi;
        for (const RigaVisura &r : lette)
            testi.push_back(RiassuntoRigaVisura(r));
        // Comparing whole vectors also checks how many rows there are and their order.
        EXPECT_EQ(testi, c.righe) << c.file;
    }
}

TEST(VisuraXML, EntitiesOfTheDtdAreNeitherExpandedNorFetched)
{
    const QList<RigaVisura> lette = righe("entita.xml");
    // Stops the test here when the count is wrong, since the next line indexes the list.
    ASSERT_EQ(lette.size(), 1);
    const RigaVisura &r = lette[0];
    // Nothing of the external file, the internal text or the nested one:
    // those values are unknown and stay empty. Character references and
    // the predefined entities still read.
    EXPECT_EQ(RiassuntoRigaVisura(r), "CF|Asolo||||5 & 6|||2|||-||-|-");
}

TEST(VisuraXML, AFileThatCannotBeReadSaysWhereOrWhy)
{
    const struct {
        QByteArray dati;
        const char *errore;
    } casi[] = {
        {"<Visura>\n  <VisuraSoggettoAttuale>\n  </Visura>",
         "Il file selezionato non è un documento XML valido (riga 3, colonna 5)"},
        {"", "Il file selezionato non è un documento XML valido (riga 1, colonna 1)"},
        {"<?xml version=\"1.0\" encoding=\"X-NESSUNA\"?><Visura/>",
         "La codifica \"X-NESSUNA\" del file selezionato non è supportata"},
    };
    // The message is compared in full, so input that parsed without an error would fail here too.
    for (const auto &c : casi) {
        const LetturaVisuraXML lettura = LeggiRigheVisuraXML(c.dati, nomeDiProva);
        EXPECT_EQ(lettura.errore.toStdString(), c.errore) << c.dati.toStdString();
        EXPECT_TRUE(lettura.righe.isEmpty());
    }
    // Well-formed but without the survey or its groups: no rows, no error.
    for (const char *dati :
         {"<Visura/>", "<Altro><GruppoUnitaImmobiliari/></Altro>",
          "<V><VisuraSoggettoAttuale><GruppoUnitaImmobiliari><TipoCatasto>f</TipoCatasto>"
          "<ImmobileFabbricati><DatiIdentificativi/></ImmobileFabbricati>"
          "</GruppoUnitaImmobiliari></VisuraSoggettoAttuale></V>"}) {
        const LetturaVisuraXML lettura = LeggiRigheVisuraXML(dati, nomeDiProva);
        EXPECT_TRUE(lettura.errore.isEmpty());
        EXPECT_TRUE(lettura.righe.isEmpty()) << dati;
    }
}

TEST(VisuraXML, AUtf16FileIsReadByItsByteOrderMark)
{
    // The text is decoded first and its declaration rewritten, so that the declared encoding
    // agrees with the bytes built below.
    QString documento = QString::fromUtf8(fixture("fabbricati.xml"));
    documento.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    // FF FE announces little-endian order. The units appended next are in the machine's own order,
    // so the two match on a little-endian host.
    QByteArray utf16("\xFF\xFE", 2);
    // Two bytes for each UTF-16 unit, without the terminator that utf16() adds after the text.
    utf16.append(reinterpret_cast<const char *>(documento.utf16()), documento.size() * 2);
    const LetturaVisuraXML lettura = LeggiRigheVisuraXML(utf16, nomeDiProva);
    EXPECT_TRUE(lettura.errore.isEmpty()) << lettura.errore.toStdString();
    // The same four rows that the UTF-8 form of this document gives.
    EXPECT_EQ(lettura.righe.size(), 4);
}

// Accented letters of the Windows code page in a file that does not
// declare its encoding, or declares UTF-8 wrongly, read as the letters.
TEST(VisuraXML, Latin1BytesWithoutTheirDeclarationReadAsTheWindowsCodePage)
{
    const QByteArray latin1 = fixture("latin1.xml");
    // Points just past the declaration. Without a "?>" in the file, indexOf gives -1 and the sum
    // is 1, which the next check rejects.
    const qsizetype declarationEnd = latin1.indexOf("?>") + 2;
    ASSERT_GT(declarationEnd, 2);
    // The first turn sends the body with no declaration at all, the second puts one in front that
    // names the wrong encoding.
    for (const QByteArray &declaration :
         {QByteArray(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")}) {
        SCOPED_TRACE(declaration.toStdString());
        const LetturaVisuraXML lettura =
            LeggiRigheVisuraXML(declaration + latin1.mid(declarationEnd), nomeDiProva);
        EXPECT_TRUE(lettura.errore.isEmpty()) << lettura.errore.toStdString();
        ASSERT_EQ(lettura.righe.size(), 1);
        EXPECT_EQ(lettura.righe[0].UBICAZIONE, QString::fromUtf8("PIAZZA LIBERTÀ 2, piano 1"));
    }
}

// Gives a test a new practice and a scripted dialog service that records the messages shown. The
// service is declared before the scope object that refers to it, so it is destroyed after it.
class ImportaVisuraXMLTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        CaricaArchiviCondivisi();
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the shared archives are closed before the base class
        // tears down its sandbox.
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
    // The file is closed when the function returns, so its bytes are on disk before the caller
    // passes the path on.
    QString scrivi(const char *nome, const QByteArray &dati)
    {
        const QString path = temp.filePath(QLatin1String(nome));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dati);
        return path;
    }
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    TPratica pratica;
};

TEST_F(ImportaVisuraXMLTest, TheSurveyGoesThroughTheDialogIntoThePracticeWithItsJoinedParcels)
{
    // The extension is in mixed case, so the choice of the XML reader can't depend on its letter
    // case.
    const QString file = scrivi("visura.Xml", fixture("fabbricati.xml"));
    QString titolo;
    // EseguiImportaVisure blocks in the modal dialog, so the click is queued beforehand and runs
    // once the dialog's event loop turns. An ASSERT in the lambda leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TImportaVisureForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        titolo = form->windowTitle();
        form->cxButtonOK->click();
    });
    // The new practice may already hold properties, so later checks count from here.
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    ASSERT_TRUE(EseguiImportaVisure(file, &pratica, false, true));
    EXPECT_EQ(titolo, "Importa dati da visura per soggetto (formato XML)");
    // No spreadsheet, whatever the flags say; once the properties are in
    // the practice, how many they are.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Operazione terminata. Sono stati importati n. 3 immobili.");
    EXPECT_FALSE(QFile::exists(QDir(TempPath).filePath("Visure.XLSX")));

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Four rows in the file give three properties, because the joined one is folded into the unit
    // before it.
    ASSERT_EQ(immobili.RecordCount(), prima + 3);
    QStringList visti;
    // The joined parcels come as tab-separated text; the tabs are turned into slashes so that 13,
    // 10 and 1 read as "13/10/1".
    for (immobili.First(); !immobili.Eof(); immobili.Next())
        visti << QStringList{immobili.FieldByName("CATASTO")->AsString(),
                             immobili.FieldByName("COMUNE")->AsString(),
                             immobili.FieldByName("PROVINCIA")->AsString(),
                             immobili.FieldByName("FOGLIO")->AsString(),
                             immobili.FieldByName("MAPPALE")->AsString(),
                             immobili.FieldByName("UBICAZIONE")->AsString(),
                             immobili.FieldByName("GRAFFATI")->AsString().replace(u'\t', u'/')}
                     .join(u'|');
    // Skips the properties that were there before the import.
    EXPECT_EQ(visti.mid(prima), (QStringList{"CF|Asolo|TV|12|400|VIA ROMA 10, piano T-1|",
                                             // The joined row is a parcel of the unit before.
                                             "CF|Asolo|TV|13|9|VIA MOLINO|13/10/1",
                                             // The homonym takes its province by the code.
                                             "CF|Castro|LE|4|77||"}));
}

TEST_F(ImportaVisuraXMLTest, AFileThatGivesNoRowsIsToldAndOffersNoDialog)
{
    const struct {
        const char *file;
        QByteArray dati;
        const char *messaggio;
    } casi[] = {
        {"vuota.XML", "<Visura><VisuraSoggettoAttuale/></Visura>",
         "Nessun dato disponibile nel file selezionato."},
        {"rotta.xml", "<Visura>\n<a></b>",
         "Il file selezionato non è un documento XML valido (riga 2, colonna 6)."},
    };
    // No click is queued here, so a dialog that opened would wait with nobody to close it.
    for (const auto &c : casi) {
        // The service keeps the messages of earlier turns, so one more than before is expected.
        const qsizetype prima = dialogs.messages().size();
        EXPECT_FALSE(EseguiImportaVisure(scrivi(c.file, c.dati), &pratica, true, false));
        ASSERT_EQ(dialogs.messages().size(), prima + 1) << c.file;
        EXPECT_EQ(dialogs.messages().last().message.text.toStdString(), c.messaggio);
    }
}

TEST_F(ImportaVisuraXMLTest, ASurveyAboveOneHundredMegabytesIsRefusedUnread)
{
    // The limit is checked for both formats.
    for (const char *nome : {"grande.xml", "grande.pdf"}) {
        const QString file = temp.filePath(QLatin1String(nome));
        QFile grande(file);
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        // Gives the file its length without writing 100 MB: 104857601 bytes, one past the limit.
        // The content is zeros, neither XML nor PDF, so a reader that parsed it first would
        // complain of something else.
        ASSERT_TRUE(grande.resize(100LL * 1024 * 1024 + 1));
        grande.close();
        const qsizetype prima = dialogs.messages().size();
        EXPECT_FALSE(EseguiImportaVisure(file, &pratica, false, false));
        ASSERT_EQ(dialogs.messages().size(), prima + 1);
        EXPECT_EQ(dialogs.messages().last().message.text.toStdString(),
                  "Il file selezionato è troppo grande per essere importato.");
        // Removed at once so that the two large files don't exist together.
        QFile::remove(file);
    }
}

} // namespace
