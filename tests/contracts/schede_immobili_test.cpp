/*
 * Prints the property sheets in both of their forms and reads them back: argument 1 of
 * EseguiStampaSchedeImmobili gives a PDF, argument 2 a word processor document. pagine() returns
 * the body lines of the PDF page by page, and componi() loads the composed document, which must be
 * RTF. Most tests fill the practice once and compare the two forms, whose text agrees but whose
 * spacing differs. The last ones cover file names, formats, an empty practice and failures, where
 * a dialog must appear and no file may be opened.
 */
#include "contracts/schede_immobili.h"

#include "../calc/intestazione_fixture.h"
#include "report_pratica_fixture.h"

#include <gmock/gmock.h>
#include <qpdf/QPDF.hh>

#include <QStandardPaths>
#include <QTextTable>

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace
{

class SchedeImmobiliTest : public ReportPraticaTest
{
protected:
    void SetUp() override
    {
        ReportPraticaTest::SetUp();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        scriviOpzione("FASCICOLOFONTNAME", QStringLiteral("Arial"));
        // Code 3 makes the composed document an RTF file, the one format that componi() can read
        // back; a test that changes it has to look at the file name instead.
        scriviOpzione("TIPOWP", QStringLiteral("3"));
    }
    int edificio(const char *via, Valori altri = {})
    {
        const int id = immobile({{"CATASTO", "CF"},
                                 {"COMUNE", "ROMA"},
                                 {"PROVINCIA", "RM"},
                                 {"UBICAZIONE", via},
                                 {"FOGLIO", "1"},
                                 {"MAPPALE", "2"},
                                 {"DIVENDO", 1},
                                 {"DIVORE", 1},
                                 {"DIRITTO", "PIENA PROPRIETA'"},
                                 {"QUOTETESTO", ""},
                                 {"VALORESTIMATO", 90000.0}});
        // The record just posted is still current, so the caller's values replace the defaults in
        // a second edit.
        TDataSet &i = pratica.ClientDataSetIMMOBILI;
        i.Edit();
        scrivi(i, altri);
        i.Post();
        return id;
    }
    QString attesoFile(const char *estensione) const
    {
        // The date comes from the fixed clock and the folder is read at each call, so the path
        // follows any change to cArchivioPath.
        return QDir(pratica.cArchivioPath)
            .filePath(QStringLiteral("2026.03.15. Schede immobili.") + QLatin1String(estensione));
    }
    // The PDF's pages without their header and footer lines.
    std::vector<QStringList> pagine()
    {
        // Each call prints again, so the practice can be changed between two calls; the file read
        // is the last one opened.
        EseguiStampaSchedeImmobili(pratica, 1);
        std::vector<QStringList> risultato;
        if (opener.files.isEmpty())
            return risultato;
        pdf::PdfDocument doc(opener.files.last());
        for (int p = 1; p <= doc.PageCount(); ++p) {
            QStringList testi = testiPagina(doc, p);
            EXPECT_EQ(testi.value(0), "SCHEDE DEGLI IMMOBILI | Studio Tecnico Bianchi") << p;
            EXPECT_EQ(testi.value(testi.size() - 1),
                      QStringLiteral("Pagina %1 di %2").arg(p).arg(doc.PageCount()));
            // The header and footer were checked above and are dropped, so a page that holds
            // nothing else gives an empty list.
            risultato.push_back(testi.mid(1, testi.size() - 2));
        }
        return risultato;
    }
    bool componi(DocumentoLetto &letto)
    {
        const qsizetype aperti = opener.files.size();
        EseguiStampaSchedeImmobili(pratica, 2);
        // The && keeps last() from being read unless exactly one more file was opened, so an older
        // document is not taken for the new one.
        return opener.files.size() == aperti + 1 && leggiRtf(opener.files.last(), letto);
    }
};

// Three properties give three pages, numbered in order. A section is printed only when it has
// content: the first sheet has a description and shares, the second has neither but ends with
// notes.
TEST_F(SchedeImmobiliTest, EveryPropertyOnAPageOfItsOwn)
{
    edificio("VIA APPIA", {{"NCIVICO", "12"},
                           {"PIANO", "2"},
                           {"QUOTETESTO", "Parti uguali"},
                           {"DESCRIZIONE", "Appartamento al secondo piano."}});
    edificio("VIA CASSIA", {{"NOTE", "Da verificare."}});
    // Added without edificio(), so QUOTETESTO is never written; a shares text that was not set
    // gives no heading, just like an empty one.
    immobile({{"CATASTO", "CT"},
              {"COMUNE", "ROMA"},
              {"PROVINCIA", "RM"},
              {"FOGLIO", "9"},
              {"MAPPALE", "10"},
              {"DIVENDO", 1},
              {"DIVORE", 2},
              {"DIRITTO", "PIENA PROPRIETA'"},
              {"VALORESTIMATO", 80000.0}});

    const auto testi = pagine();
    ASSERT_EQ(testi.size(), 3u);
    EXPECT_EQ(opener.files.value(0), attesoFile("PDF"));
    // The town stored as "ROMA" is printed as "Roma", while the street keeps its capitals. A
    // no-break space ties the euro sign to the amount.
    EXPECT_THAT(testi[0],
                ElementsAre("1. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2",
                            "DESCRIZIONE", "Appartamento al secondo piano.", "DATI CATASTALI",
                            "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 "
                            "della piena proprietà",
                            "QUOTE", "Parti uguali", "VALUTAZIONE",
                            "Porzione di fabbricato del valore di €\u00A090.000,00"));
    EXPECT_THAT(testi[1],
                ElementsAre("2. Immobile sito in Roma (RM), VIA CASSIA", "DATI CATASTALI",
                            "Catasto Fabbricati, foglio 1, particella 2, per una quota "
                            "pari a 1/1 della piena proprietà",
                            "VALUTAZIONE", "Porzione di fabbricato del valore di €\u00A090.000,00",
                            "ANNOTAZIONI", "Da verificare."));
    // The CT register makes the valuation line speak of land, where CF gives a building.
    EXPECT_THAT(testi[2], Contains("Porzione di terreno del valore di €\u00A080.000,00"));
    EXPECT_THAT(testi[2], Not(Contains("QUOTE")));

    pdf::PdfDocument doc(opener.files.value(0));
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Schede degli immobili");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Lantica");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Morvel");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");

    // The location line at the left margin, the rest 7 mm further in, the
    // body 10 mm below the top margin.
    const auto righe = righePagina(doc, 1);
    const pdf::TextRun *ubicazione =
        testoEsatto(righe, "1. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2");
    const pdf::TextRun *titolo = testoEsatto(righe, "DATI CATASTALI");
    ASSERT_TRUE(ubicazione && titolo);
    EXPECT_NEAR(ubicazione->x * kPuntoInMm, 15, 0.2);
    EXPECT_NEAR(titolo->x * kPuntoInMm, 22, 0.2);
    // The body begins at 25 mm and the position is that of the baseline, a little lower, so a span
    // of 5 mm is accepted.
    EXPECT_GT(ubicazione->y * kPuntoInMm, 25);
    EXPECT_LT(ubicazione->y * kPuntoInMm, 30);
    EXPECT_NEAR(ubicazione->size, 9, 0.01);

    DocumentoLetto letto;
    ASSERT_TRUE(componi(letto));
    EXPECT_EQ(opener.files.last(), attesoFile("RTF"));
    // Breaks stand only between properties, so three of them need two.
    EXPECT_EQ(letto.saltiPagina(), 2);
    const QStringList paragrafi = letto.paragrafi();
    EXPECT_EQ(paragrafi.value(0), "1. Immobile sito in Roma (RM), VIA APPIA n. 12, piano 2");
    // In the composed document an empty paragraph follows each heading and each text, so every
    // second entry here is empty.
    EXPECT_EQ(paragrafi.mid(1, 11),
              (QStringList{"", "DESCRIZIONE", "", "Appartamento al secondo piano.", "",
                           "DATI CATASTALI", "",
                           "Catasto Fabbricati, foglio 1, particella 2, per una quota pari a 1/1 "
                           "della piena proprietà",
                           "", "QUOTE", ""}));
    EXPECT_THAT(paragrafi, Contains("ANNOTAZIONI"));
    EXPECT_THAT(paragrafi, Contains("Porzione di terreno del valore di €\u00A080.000,00"));
    // The last property is followed by no break.
    EXPECT_FALSE(letto.documento.lastBlock().blockFormat().pageBreakPolicy() &
                 QTextFormat::PageBreak_AlwaysBefore);
}

// Without a coded QUOTE the text is printed as it stands. With one, each party gets a line of its
// own with a dash and a semicolon, and the order of the lines is not that of the coded text: the
// second party comes first.
TEST_F(SchedeImmobiliTest, SharesTextsByTheirCase)
{
    const int rossi = soggetto(1, "ROSSI", "MARIO");
    const int bianchi = soggetto(1, "BIANCHI", "ANNA");
    const QString coded = QStringLiteral("%1\t1\t2\tPIENA PROPRIETA'\r\n%2\t1\t2\tPIENA PROPRIETA'")
                              .arg(rossi)
                              .arg(bianchi);
    const struct {
        const char *quoteTesto;
        QString quote;
        QStringList attesi; // the lines after the heading; none: no heading
    } casi[] = {
        {"Parti uguali", QString(), {"Parti uguali"}},
        {"", QString(), {}},
        {"ROSSI MARIO (1/2 piena proprietà); BIANCHI ANNA (1/2 piena proprietà)",
         coded,
         {"- BIANCHI ANNA: 1/2 piena proprietà;", "- ROSSI MARIO: 1/2 piena proprietà;"}},
    };
    for (const auto &c : casi) {
        // Each case needs a single property, or the search for the heading could stop at the sheet
        // of an earlier one.
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        edificio("VIA APPIA",
                 {{"QUOTETESTO", QString::fromUtf8(c.quoteTesto)}, {"QUOTE", c.quote}});
        const auto testi = pagine();
        ASSERT_EQ(testi.size(), 1u);
        // indexOf compares whole lines, so only the heading itself matches and not a text that
        // contains the word.
        const qsizetype titolo = testi[0].indexOf("QUOTE");
        DocumentoLetto letto;
        ASSERT_TRUE(componi(letto));
        const QStringList paragrafi = letto.paragrafi();
        const qsizetype titoloComposto = paragrafi.indexOf("QUOTE");
        if (c.attesi.isEmpty()) {
            EXPECT_EQ(titolo, -1) << c.quoteTesto;
            EXPECT_EQ(titoloComposto, -1) << c.quoteTesto;
            continue;
        }
        ASSERT_GE(titolo, 0) << c.quoteTesto;
        EXPECT_EQ(testi[0].mid(titolo + 1, c.attesi.size()), c.attesi);
        ASSERT_GE(titoloComposto, 0);
        // One entry further than in the PDF, because the composed document has an empty paragraph
        // after the heading.
        EXPECT_EQ(paragrafi.mid(titoloComposto + 2, c.attesi.size()), c.attesi);
    }
}

// The unit decides the wording: 100 square metres "a" 1.500,00 make 150.000,00, while 25 per cent
// "di" 200.000,00 makes 50.000,00. The total of both lines is 200.000,00.
TEST_F(SchedeImmobiliTest, ValuationLinesAndTheirTotal)
{
    const int id = edificio("VIA APPIA");
    valutazione(id, {{"ORDINE", 1},
                     {"DESCRIZIONE", "Appartamento"},
                     {"UNITAMISURA", "mq"},
                     {"SUPERFICIE", 100.0},
                     {"VALOREMQ", 1500.0},
                     {"VALORETOTALE", 150000.0}});
    valutazione(id, {{"ORDINE", 2},
                     {"DESCRIZIONE", "Quota area"},
                     {"UNITAMISURA", "%"},
                     {"SUPERFICIE", 25.0},
                     {"VALOREMQ", 200000.0},
                     {"VALORETOTALE", 50000.0}});
    // A line of another property is not this one's.
    valutazione(id + 1, {{"ORDINE", 1},
                         {"DESCRIZIONE", "Altro"},
                         {"UNITAMISURA", "mq"},
                         {"SUPERFICIE", 1.0},
                         {"VALOREMQ", 1.0},
                         {"VALORETOTALE", 1.0}});

    const auto testi = pagine();
    ASSERT_EQ(testi.size(), 1u);
    const qsizetype titolo = testi[0].indexOf("VALUTAZIONE");
    ASSERT_GE(titolo, 0);
    EXPECT_EQ(testi[0].mid(titolo + 1),
              (QStringList{"Appartamento | m² 100,00 | a €\u00A01.500,00 =  | €\u00A0150.000,00",
                           "Quota area | 25,00 % | di €\u00A0200.000,00 =  | €\u00A050.000,00",
                           "Sommano | €\u00A0200.000,00"}));
    // Valuation lines take the place of the single sentence built on VALORESTIMATO, so 90.000,00
    // must not appear beside them.
    EXPECT_THAT(testi[0], Not(Contains(Contiene("Porzione"))));

    DocumentoLetto letto;
    ASSERT_TRUE(componi(letto));
    std::vector<QTextTable *> tabelle;
    // Tables are child frames of the root frame; the cast leaves out frames of other kinds.
    for (QTextFrame *f : letto.documento.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            tabelle.push_back(t);
    // The total stands in a table of its own after the one with the lines.
    ASSERT_EQ(tabelle.size(), 2u);
    auto cella = [](QTextTable *t, int r, int c) {
        QTextCursor a = t->cellAt(r, c).firstCursorPosition();
        // The selection runs from the first to the last position inside the cell, so the
        // neighbouring cells stay out of the text.
        a.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return a.selectedText();
    };
    ASSERT_EQ(tabelle[0]->rows(), 2);
    EXPECT_EQ(cella(tabelle[0], 0, 1), "m² 100,00");
    // The composed form writes the percentage without the blank that the PDF puts before the sign.
    EXPECT_EQ(cella(tabelle[0], 1, 1), "25,00%");
    EXPECT_EQ(cella(tabelle[0], 1, 2), "di €\u00A0200.000,00 = ");
    EXPECT_EQ(cella(tabelle[0], 1, 3), "€\u00A050.000,00");
    // The mask drops the vertical bits of the alignment, so only left, right or centre is
    // compared.
    EXPECT_EQ(tabelle[0]->cellAt(1, 3).firstCursorPosition().blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(cella(tabelle[1], 0, 0), "Sommano");
    EXPECT_EQ(cella(tabelle[1], 0, 1), "€\u00A0200.000,00");
    EXPECT_TRUE(tabelle[1]->cellAt(0, 1).firstCursorPosition().charFormat().font().bold());
}

TEST_F(SchedeImmobiliTest, ASecondPrintReplacesTheFirstOrTakesANumber)
{
    edificio("VIA APPIA");
    pagine();
    pagine();
    // The same name twice, without a number: the second print took the place of the first file.
    EXPECT_EQ(opener.files, (QStringList{attesoFile("PDF"), attesoFile("PDF")}));
    // A file that cannot be deleted stays, and the new one takes " (1)".
    QFile::remove(attesoFile("PDF"));
    // A folder with a file in it takes the report's name; it cannot be removed the way a file is,
    // which forces the numbered name.
    QDir().mkpath(attesoFile("PDF"));
    QFile(attesoFile("PDF") + QStringLiteral("/aperto")).open(QIODevice::WriteOnly);
    pagine();
    EXPECT_EQ(opener.files.last(),
              QDir(pratica.cArchivioPath).filePath("2026.03.15. Schede immobili (1).PDF"));
}

// The setting is read again at each print, so rewriting the table between two calls is enough to
// change the format of the same open practice.
TEST_F(SchedeImmobiliTest, TheWordProcessorFormatOfTheSettings)
{
    edificio("VIA APPIA");
    scriviOpzione("TIPOWP", QString());
    EseguiStampaSchedeImmobili(pratica, 2);
    EXPECT_TRUE(opener.files.isEmpty());
    ASSERT_EQ(dialoghi.asked().size(), 1);
    EXPECT_EQ(dialoghi.asked().value(0).message.text, "Errore durante la creazione documento.");
    // The refusal comes with no file left in the folder, not even an empty one.
    EXPECT_EQ(QDir(pratica.cArchivioPath).entryList({"*Schede*"}), QStringList());

    scriviOpzione("TIPOWP", QStringLiteral("1"));
    EseguiStampaSchedeImmobili(pratica, 2);
    // The refused print opened nothing, so this is the first entry of the list and the DOC below
    // is the second.
    EXPECT_EQ(opener.files.value(0), attesoFile("PNL"));

    // Placed after the checks that need no converter, so those have already run when the test is
    // skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    scriviOpzione("TIPOWP", QStringLiteral("2"));
    EseguiStampaSchedeImmobili(pratica, 2);
    EXPECT_EQ(opener.files.value(1), attesoFile("DOC"));
    EXPECT_TRUE(QFileInfo(attesoFile("DOC")).size() > 0);
}

// The PDF still has one page, with the header and footer that pagine() checks and no body, and the
// composed form is still saved and opened. No properties is not an error, so no dialog may appear.
TEST_F(SchedeImmobiliTest, NoPropertiesGiveAFramedPageAndAnEmptyDocument)
{
    const auto testi = pagine();
    ASSERT_EQ(testi.size(), 1u);
    EXPECT_TRUE(testi[0].isEmpty());
    DocumentoLetto letto;
    ASSERT_TRUE(componi(letto));
    EXPECT_EQ(letto.documento.toPlainText(), "");
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

TEST_F(SchedeImmobiliTest, TheFooterCountsEveryPage)
{
    // One sheet to a property and one page to a sheet, so four short properties make four pages.
    for (const char *via : {"VIA A", "VIA B", "VIA C", "VIA D"})
        edificio(via);
    // pagine() checks "Pagina n di 4" and the letterhead on every page.
    EXPECT_EQ(pagine().size(), 4u);
}

TEST_F(SchedeImmobiliTest, AMissingLetterheadIsShownAndNothingIsWritten)
{
    edificio("VIA APPIA");
    // SetUp wrote the letterhead, so it has to be taken away here to reach the failure.
    QFile::remove(QDir(SystemPath).filePath("INTESTAZIONE.CDS"));
    EseguiStampaSchedeImmobili(pratica, 1);
    EXPECT_TRUE(opener.files.isEmpty());
    // Stops the test before last() is called on an empty log.
    ASSERT_FALSE(dialoghi.asked().isEmpty());
    EXPECT_THAT(dialoghi.asked().last().message.text, Contiene("INTESTAZIONE.CDS"));
    // Nothing may be left under the report's name, so the failure must not leave a partial PDF in
    // the folder.
    EXPECT_EQ(QDir(pratica.cArchivioPath).entryList({"*Schede*"}), QStringList());
}

} // namespace

namespace
{

TEST_F(SchedeImmobiliTest, AReportThatCannotBeWrittenIsShownAndNotOpened)
{
    edificio("VIA APPIA");
    // The working folder is a file: nothing can be written into it.
    const QString file = temp.filePath(QStringLiteral("non una cartella"));
    // Opening the unnamed QFile for writing creates the file, and its destruction at the end of
    // the statement closes it.
    QFile(file).open(QIODevice::WriteOnly);
    // Changed only after the practice is open and filled, so that writing the PDF is the step that
    // fails.
    pratica.cArchivioPath = file;
    EseguiStampaSchedeImmobili(pratica, 1);
    EXPECT_TRUE(opener.files.isEmpty());
    ASSERT_FALSE(dialoghi.asked().isEmpty());
    // The message must name the report's file, so that the user learns which one could not be
    // written.
    EXPECT_THAT(dialoghi.asked().last().message.text, Contiene("Schede immobili.PDF"));
}

} // namespace
