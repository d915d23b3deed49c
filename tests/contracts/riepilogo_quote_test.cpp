/*
 * Prints the summary of transferred shares from small practices and reads the PDF back as lines of
 * text. Each test adds parties and properties, calls EseguiStampaQuote, mostly through stampa(),
 * and compares the names, headings and rows of each transferee. stampa() checks and strips the
 * header and footer, so the tests that need page positions open the PDF themselves. The property
 * helper starts from a declared value of 300000 and a cadastral one of 126000, from which the
 * expected amounts follow.
 */
#include "contracts/riepilogo_quote.h"

#include "../calc/intestazione_fixture.h"
#include "../platform/report/pdf_readback.h"
#include "report_pratica_fixture.h"

#include <gmock/gmock.h>
#include <qpdf/QPDF.hh>

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace
{

// Values of the TIPO field of a party; the report prints a block for transferees only.
constexpr int kCedente = 1, kAcquirente = 2;

class RiepilogoQuoteTest : public ReportPraticaTest
{
protected:
    void SetUp() override
    {
        ReportPraticaTest::SetUp();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        // casa() sets no town, so the "Roma (RM)" that opens the expected cadastral text comes
        // from this record.
        dati({{"TIPOCONTRATTO", 1}, {"COMUNE", "Roma"}, {"PROVINCIA", "RM"}});
    }
    int casa(Valori altri = {})
    {
        const int id = immobile({{"CATASTO", "CF"},
                                 {"FOGLIO", "1"},
                                 {"MAPPALE", "2"},
                                 {"CATEGORIA", "A/2"},
                                 {"RENDITA", 1000.0},
                                 {"TIPOLOGIA", "IMMOBILE ABITATIVO"},
                                 {"DIVENDO", 1},
                                 {"DIVORE", 1},
                                 {"DIRITTO", "PIENA PROPRIETA'"},
                                 {"VALOREDICHIARATO", 300000.0},
                                 {"VALORECATASTALE", 126000.0}});
        // The new record is still the current one after its Post, so a second edit can lay the
        // caller's values over the defaults, for example another TIPOLOGIA.
        TDataSet &i = pratica.ClientDataSetIMMOBILI;
        i.Edit();
        scrivi(i, altri);
        i.Post();
        return id;
    }
    // The body lines of every page: the rows' cells joined by " | ".
    QStringList stampa()
    {
        // The opener's list grows with every print in a test, so one print is recognised by one
        // more entry, not by a list of one.
        const qsizetype aperti = opener.files.size();
        EseguiStampaQuote(pratica);
        EXPECT_EQ(opener.files.size(), aperti + 1);
        // Without a newly opened file there is nothing to read, and last() would give an older
        // print or fail on an empty list.
        if (opener.files.size() == aperti)
            return {};
        pdf::PdfDocument doc(opener.files.last());
        QStringList testi;
        for (int p = 1; p <= doc.PageCount(); ++p) {
            const QStringList pagina = testiPagina(doc, p);
            EXPECT_EQ(pagina.value(0), "RIEPILOGO QUOTE TRASFERITE | Studio Tecnico Bianchi");
            EXPECT_EQ(pagina.last(), QStringLiteral("Pagina %1 di %2").arg(p).arg(doc.PageCount()));
            // The first line is the header and the last the footer, so a page of n lines gives n -
            // 2 lines of body.
            testi << pagina.mid(1, pagina.size() - 2);
        }
        return testi;
    }
    const QString intestazioni =
        QStringLiteral("Dati catastali immobile | Quota | Diritto | Valore Quota");
    const QString catastali = QStringLiteral("Roma (RM) - CF, foglio 1, particella 2, A/2");
};

// With no coded QUOTE the property is divided evenly: three transferees get 1/3 each, and 300000 /
// 3 is 100.000,00. The transferor is not counted. Names come out in capitals, in the order of
// entry and not sorted, and an empty first name leaves no trailing blank.
TEST_F(RiepilogoQuoteTest, EqualPartsGoToEveryTransferee)
{
    soggetto(kCedente, "NERI", "ADA", {{"NATURA", "PERSONA FISICA"}});
    soggetto(kAcquirente, "Verdi", "Luca");
    soggetto(kAcquirente, "BIANCHI", "ANNA");
    soggetto(kAcquirente, "ROSSI", "");
    casa({{"USAVALOREDICHIARATO", true}, {"DIRITTO", "NUDA PROPRIETA'"}});

    const QString riga = catastali + QStringLiteral(" | 1/3 | NUDA PROPRIETA' | 100.000,00");
    EXPECT_EQ(stampa(), (QStringList{"VERDI LUCA", intestazioni, riga, "BIANCHI ANNA", intestazioni,
                                     riga, "ROSSI", intestazioni, riga}));
    // This summary goes to the temporary folder under a fixed name, without the date and outside
    // the practice's own folder.
    EXPECT_EQ(opener.files.value(0), QDir(TempPath).filePath("RIEPILOGO QUOTE.PDF"));

    pdf::PdfDocument doc(opener.files.value(0));
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Riepilogo quote trasferite");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");
    // Names bold and centred across the landscape page.
    const auto righe = righePagina(doc, 1);
    const pdf::TextRun *nome = testoEsatto(righe, "VERDI LUCA");
    ASSERT_TRUE(nome);
    EXPECT_THAT(nome->font, Contiene("Bold"));
    // The middle of the text is its start plus half its advance, turned from points into
    // millimetres, and must fall within 1 mm of 148.5, half the width of a landscape A4 page.
    EXPECT_NEAR((nome->x + nome->advance / 2) * kPuntoInMm, 297.0 / 2, 1);
}

TEST_F(RiepilogoQuoteTest, SharesOfTheCodedText)
{
    const int rossi = soggetto(kAcquirente, "ROSSI", "MARIO");
    const int bianchi = soggetto(kAcquirente, "BIANCHI", "ANNA");
    const int neri = soggetto(kCedente, "NERI", "ADA");
    // Three fields: full ownership; a party named twice keeps its first
    // line; a divisor of 0, a share of 0, a transferor and a party that is
    // gone give no row.
    casa({{"USAVALOREDICHIARATO", true},
          {"QUOTE", QStringLiteral("%1\t1\t2\r\n%1\t1\t4\tUSUFRUTTO\r\n%2\t1\t0\r\n%2\t0\t1\r\n"
                                   "%3\t1\t2\r\n999\t1\t2")
                        .arg(rossi)
                        .arg(bianchi)
                        .arg(neri)}});
    // A transferee whose lines are all dropped gets no name and no headings either, so the list
    // ends after the first party's single row.
    EXPECT_EQ(stampa(),
              (QStringList{"ROSSI MARIO", intestazioni,
                           catastali + QStringLiteral(" | 1/2 | PIENA PROPRIETA' | 150.000,00")}));
}

// There is one transferee, so the share is 1/1 and the printed figure is the whole value chosen
// for that contract type and typology. 1000 of RENDITA raised by 5 per cent gives 115.500,00 at
// 110 times and 126.000,00 at 120 times. The case with a cadastral value of 40000 shows that the
// stored figure is printed when the first-home rule does not apply.
TEST_F(RiepilogoQuoteTest, ValuesByTypologyAndKind)
{
    soggetto(kAcquirente, "ROSSI", "MARIO",
             {{"AGEVOLAZIONE", "REQUISITI PER AGEVOLAZIONI PRIMA CASA"}});
    soggetto(kCedente, "NERI", "ADA", {{"NATURA", "PERSONA FISICA"}});
    const struct {
        int tipoContratto;
        Valori immobile;
        const char *valori; // the rows' values, joined by blanks
    } casi[] = {
        // Residential in full ownership: the share's cadastral value,
        // with the first-home multiplier for a buyer who qualifies.
        {1, {{"AGEVOLAZIONI", "PRIMA CASA"}}, "115.500,00"},
        {3, {{"AGEVOLAZIONI", ""}}, "126.000,00"},
        {1, {{"AGEVOLAZIONI", "PRIMA CASA"}, {"USAVALOREDICHIARATO", true}}, "300.000,00"},
        {1, {{"DIRITTO", "USUFRUTTO"}, {"VALORECATASTALE", 40000.0}}, "40.000,00"},
        {2, {{"AGEVOLAZIONI", "PRIMA CASA"}}, "300.000,00"},
        {4, {}, "0,00"},
        {4, {{"TIPOLOGIA", "IMMOBILE STRUMENTALE"}}, "0,00"},
        {4, {{"TIPOLOGIA", "TERRENO AGRICOLO"}}, "300.000,00"},
        {1, {{"TIPOLOGIA", "ALTRO"}}, "0,00"},
        // Only natural persons sell: the instrumental value is not split.
        {1, {{"TIPOLOGIA", "IMMOBILE STRUMENTALE"}}, "300.000,00"},
    };
    for (const auto &c : casi) {
        // Emptied for each case, since properties left from the case before would add rows under
        // the same party.
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        dati({{"TIPOCONTRATTO", c.tipoContratto}});
        casa(c.immobile);
        const QStringList testi = stampa();
        QStringList valori;
        // The first two lines are the name and the headings. The remaining rows are all joined, so
        // an unexpected second row would make the comparison fail as well.
        for (const QString &t : testi.mid(2))
            valori << t.section(QStringLiteral(" | "), -1);
        EXPECT_EQ(valori.join(u' '), QString::fromLatin1(c.valori)) << c.tipoContratto;
    }
}

// Two of the three transferors are natural persons, so 300000 falls into 100000 for the company
// and 200000 for the persons. A share of 1/4 gives 25000 and 50000, one of 3/4 gives 75000 and
// 150000.
TEST_F(RiepilogoQuoteTest, TheInstrumentalValueIsSplitBetweenTheKindsOfTransferor)
{
    const int a = soggetto(kAcquirente, "ROSSI", "MARIO");
    const int b = soggetto(kAcquirente, "BIANCHI", "ANNA");
    soggetto(kCedente, "NERI", "ADA", {{"NATURA", "PERSONA FISICA"}});
    soggetto(kCedente, "GIALLI", "UGO", {{"NATURA", "PERSONA FISICA"}});
    soggetto(kCedente, "IMMOBILIARE SRL", "", {{"NATURA", "PERSONA GIURIDICA"}});
    casa({{"TIPOLOGIA", "IMMOBILE STRUMENTALE"},
          {"QUOTE", QStringLiteral("%1\t1\t4\r\n%2\t3\t4").arg(a).arg(b)}});
    // The company's third and the persons' two thirds, each by the share.
    const QStringList testi = stampa();
    EXPECT_THAT(testi,
                Contains(catastali + QStringLiteral(" | 1/4 | PIENA PROPRIETA' | 25.000,00")));
    EXPECT_THAT(testi,
                Contains(catastali + QStringLiteral(" | 1/4 | PIENA PROPRIETA' | 50.000,00")));
    EXPECT_THAT(testi,
                Contains(catastali + QStringLiteral(" | 3/4 | PIENA PROPRIETA' | 75.000,00")));
    EXPECT_THAT(testi,
                Contains(catastali + QStringLiteral(" | 3/4 | PIENA PROPRIETA' | 150.000,00")));
    // Each of the two parties has a name, a line of headings and two rows, one for each kind of
    // transferor.
    EXPECT_EQ(testi.size(), 2 + 2 + 2 + 2);

    // Without transferors nothing divides: the whole value by the share.
    pratica.ClientDataSetSOGGETTI.CancelRange();
    // Each deletion changes the table under the cursor, so the search starts again until no
    // transferor is found.
    for (TDataSet &s = pratica.ClientDataSetSOGGETTI; s.Locate("TIPO", kCedente);)
        s.Delete();
    // 300000 * 1/4 is 75000. In the first print that amount stood only beside 3/4, so this row
    // cannot be mistaken for one of the earlier ones.
    EXPECT_THAT(stampa(),
                Contains(catastali + QStringLiteral(" | 1/4 | PIENA PROPRIETA' | 75.000,00")));
}

TEST_F(RiepilogoQuoteTest, OddRowsAreShaded)
{
    soggetto(kAcquirente, "ROSSI", "MARIO");
    for (int i = 0; i < 3; ++i)
        casa({{"USAVALOREDICHIARATO", true}});
    stampa();
    pdf::PdfDocument doc(opener.files.value(0));
    const auto righe = righePagina(doc, 1);
    const QImage pagina = renderPage(opener.files.value(0), 1, 100);
    // Lines: header, name, headings (row 0), then rows 1 to 3. Just above
    // a line's baseline, at the left of its first cell.
    auto grigio = [&](int riga) {
        // The line positions are in millimetres and the page is drawn at 100 dots per inch, so a
        // length is divided by 25.4 and multiplied by 100: 16 mm becomes pixel 62.
        const double y = righe.at(size_t(2 + riga)).y - 1;
        return qGray(pagina.pixel(int(16 / 25.4 * 100), int(y / 25.4 * 100)));
    };
    EXPECT_EQ(grigio(0), 255);
    // A shaded row only has to be darker than 250, which leaves the exact grey open, while the
    // headings and row 2 must be pure white.
    EXPECT_LT(grigio(1), 250);
    EXPECT_EQ(grigio(2), 255);
    EXPECT_LT(grigio(3), 250);
}

TEST_F(RiepilogoQuoteTest, APartyNearTheFootOfAPageStartsOnTheNext)
{
    const int a = soggetto(kAcquirente, "ROSSI", "MARIO");
    const int b = soggetto(kAcquirente, "BIANCHI", "ANNA");
    // Rows of the first party alone, then one of the second, until the
    // second begins on page 2.
    bool vista = false;
    // The number of rows that fills a page depends on the layout, so it is searched for and not
    // fixed here. Counts that still fit on one page are skipped, and the search ends at the first
    // that moves the second party.
    for (int n = 20; n < 40 && !vista; ++n) {
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        for (int i = 0; i < n; ++i)
            casa({{"USAVALOREDICHIARATO", true}, {"QUOTE", QStringLiteral("%1\t1\t1").arg(a)}});
        casa({{"USAVALOREDICHIARATO", true}, {"QUOTE", QStringLiteral("%1\t1\t1").arg(b)}});
        EseguiStampaQuote(pratica);
        pdf::PdfDocument doc(opener.files.last());
        if (doc.PageCount() < 2)
            continue;
        const QStringList seconda = testiPagina(doc, 2);
        const QStringList prima = testiPagina(doc, 1);
        if (seconda.value(1) == "BIANCHI ANNA") {
            vista = true;
            // The first page stopped with the first party's rows: the
            // second did not begin within its last 7 lines.
            EXPECT_THAT(prima.value(prima.size() - 2), FinisceCon("300.000,00"));
            EXPECT_EQ(seconda.value(2), intestazioni);
        }
        // A party never leaves its name and headings apart from its rows.
        EXPECT_NE(prima.value(prima.size() - 2), "BIANCHI ANNA");
        EXPECT_NE(prima.value(prima.size() - 2), intestazioni);
    }
    // Without this the test would pass even if no count had ever put the second party at the top
    // of page 2.
    EXPECT_TRUE(vista);
}

// The report has to go through the transferees whichever side is in view. RecordCount counts the
// records in the range, so the single transferor shows for tag 0 and the two transferees for tag
// 1.
TEST_F(RiepilogoQuoteTest, ThePartiesAreRangedBackToTheSideInView)
{
    soggetto(kCedente, "NERI", "ADA");
    soggetto(kAcquirente, "ROSSI", "MARIO");
    soggetto(kAcquirente, "BIANCHI", "ANNA");
    casa();
    pratica.TagSOGGETTI = 0;
    stampa();
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 1);
    pratica.TagSOGGETTI = 1;
    stampa();
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 2);
}

} // namespace
