// The technical report's PDF frame read back through the PDF's text runs:
// the front page with and without picture, the letterhead lines, the logo's
// size, header and footer from page 2, the divider and its "(segue)" pages,
// titles wrapped over their width; the page rules of the report's blocks
// (heading checks, new pages, line checks, tables kept with their rows) with
// a heading brought near the bottom of a page.

#include "compose/cornice_relazione.h"
#include "compose/relazione_pdf.h"

#include "../practice/texts_fixture.h"

#include "platform/data/client_dataset.h"
#include "platform/image/bitmap.h"
#include "platform/pdf/pdf_document.h"
#include "platform/report/report_system.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

// GoogleTest finds this overload by the argument's type, so it has to stay in QString's own
// namespace, the global one. With it a failed comparison shows readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// A PDF point is 1/72 inch, so one point is about 0.353 mm.
constexpr double kMmPerPunto = 25.4 / 72;

// One piece of text as read back from the PDF. Positions are converted to millimetres, while size
// stays in points.
struct Testo {
    QString text;
    double xMm, yMm, size; // baseline from the page's top
};

// Most tests render a real PDF through rendi and check where its texts ended up. Tests on page
// breaks use rendiDopo, which fills page 2 until a given number of lines is free, then posti,
// which maps each text to its page and height. Members c, intestazione and opzioni are shared by
// every rendering within a test, so a test that renders twice must reset what the first run
// changed.
class CorniceRelazioneTest : public PracticeTexts
{
protected:
    void SetUp() override
    {
        PracticeTexts::SetUp();
        // The titles are set by editing the current record, so one must exist.
        if (p.ClientDataSetOPZIONISTAMPA.RecordCount() == 0)
            append(p.ClientDataSetOPZIONISTAMPA, {});
        edit(p.ClientDataSetOPZIONISTAMPA, {{"TITOLO1", "Relazione tecnica"},
                                            {"TITOLO2", "Immobile in Milano"},
                                            {"TITOLO3", "Via Roma 1"},
                                            {"INTESTAZIONE", "Pratica di prova"}});
        // The field definitions must be complete before CreateDataSet, which builds the dataset
        // from them. Fields that get no value below, such as PIVA, stay empty and stand for
        // missing letterhead data.
        for (const char *c : {"RAGIONESOCIALE", "ISEDELEG", "NCIVICOSEDELEG", "CAPSEDELEG",
                              "LSEDELEG", "PSEDELEG", "PIVA", "CODFIS", "NUMTEL", "FAX", "EMAIL",
                              "SITOWEB", "TITOLOPROFESSIONALE", "NOME", "COMUNE", "INDIRIZZO"})
            intestazione.FieldDefs.Add(QLatin1String(c), ftWideString, 100);
        intestazione.FieldDefs.Add("FIGURA", ftGraphic);
        intestazione.CreateDataSet();
        append(intestazione, {{"RAGIONESOCIALE", "STUDIO BIANCHI"},
                              {"ISEDELEG", "Via Dante"},
                              {"NCIVICOSEDELEG", "3"},
                              {"CAPSEDELEG", "20100"},
                              {"LSEDELEG", "Milano"},
                              {"PSEDELEG", "MI"},
                              {"NUMTEL", "02 123456"},
                              {"EMAIL", "Studio@Bianchi.IT"}});
        opzioni.FieldDefs.Add("STAMPAFIRMAFSPZ", ftBoolean);
        opzioni.FieldDefs.Add("STAMPAFIRMAFSPZALLEGATI", ftBoolean);
        opzioni.CreateDataSet();
        append(opzioni, {{"STAMPAFIRMAFSPZ", false}, {"STAMPAFIRMAFSPZALLEGATI", false}});
        // The frame only points at these datasets, so an edit made later in a test is seen by its
        // next rendering.
        c.pratica = &p;
        c.intestazione = &intestazione;
        c.opzioni = &opzioni;
        // A fixed date keeps the signature line predictable: "5 marzo 2026".
        c.dDataStampa = QDate(2026, 3, 5);
    }

    // Renders the report: the front page, then `corpo`; returns the file.
    QString rendi(const std::function<void(report::TBaseReport &)> &corpo)
    {
        report::TRvSystem rv;
        // The font is set before anything prints, because line height, and with it the number of
        // lines on a page, depends on it.
        rv.BeforePrint = [&](report::TBaseReport &r) { r.SetFont(c.cFontName, 11); };
        // The frame is drawn on each new page, so the body callback never has to print a header or
        // footer itself.
        rv.OnNewPage = [&](report::TBaseReport &r) { NuovaPaginaRelazione(r, c); };
        rv.OnPrint = corpo;
        const QString cFile = folder("out") + "/relazione.pdf";
        rv.Execute(cFile);
        return cFile;
    }
    std::vector<Testo> testi(const QString &cFile, int nPagina)
    {
        pdf::PdfDocument doc(cFile);
        std::vector<Testo> t;
        // A printed line can be stored in the PDF as several runs. Joining neighbours gives back
        // whole lines, so tests can compare full texts.
        for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(nPagina)))
            t.push_back({r.text.trimmed(), r.x * kMmPerPunto, r.y * kMmPerPunto, r.size});
        return t;
    }
    // Finds the first text with the given beginning, case-sensitively, or returns null. The
    // pointer leads into t, so the vector must be kept in a variable for as long as the result is
    // used.
    static const Testo *trova(const std::vector<Testo> &t, const QString &cInizio)
    {
        auto it = std::find_if(t.begin(), t.end(),
                               [&](const Testo &x) { return x.text.startsWith(cInizio); });
        return it == t.end() ? nullptr : &*it;
    }
    static QStringList righe(const std::vector<Testo> &t)
    {
        QStringList r;
        for (const Testo &x : t)
            r << x.text;
        return r;
    }

    // Draws `aggiungi`'s blocks after a first heading and filler rows that
    // leave exactly nRighe lines free on page 2 before them.
    QString rendiDopo(int nRighe, const std::function<void(ModelloRelazione &)> &aggiungi)
    {
        // Each run starts with its front page and an empty outline.
        c.lStampaFspz = true;
        // The outline lists are emptied as well, so that index 0 is again the first heading and
        // index 1 the one under test.
        c.cCapitoliOutline.clear();
        c.aCapitoliOutlinePos.clear();
        c.aCapitoliOutlinePagina.clear();
        return rendi([&](report::TBaseReport &r) {
            ModelloRelazione m;
            // This heading also serves as a ruler: its baseline is that of the first body line on
            // a page, and tests compare later pages with it.
            m.AggiungiTitolo(QStringLiteral("1. PRIMO"));
            TabellaRelazione riempitivo;
            riempitivo.colonne = {{kLarghezzaStampaMM, 10200}};
            // With no minimum the filler never breaks early and can run down to the exact line
            // wanted. With 50 lines left and 7 asked for, 50 - 2 - 7 gives 41 filler rows.
            riempitivo.nRigheMinime = 0;
            // The first heading takes its line and the empty one after it.
            for (int i = 0; i < r.LinesLeft() - 2 - nRighe; ++i)
                riempitivo.righe.push_back({{QStringLiteral("Riempitivo %1").arg(i)}});
            m.AggiungiTabella(riempitivo);
            aggiungi(m);
            // Nothing is drawn before this call; the blocks are only collected in the model. That
            // is why LinesLeft keeps the same value throughout the loop above.
            DisegnaRelazionePDF(r, c, m);
        });
    }
    struct Posto {
        int nPagina = 0;
        double yMm = 0;
    };
    // The page and baseline of every text of the file, by its text.
    std::map<QString, Posto> posti(const QString &cFile)
    {
        // The map keeps the first occurrence of a text. Headers repeated on later pages therefore
        // show their first page, and texts looked up by tests have to be unique.
        std::map<QString, Posto> m;
        pdf::PdfDocument doc(cFile);
        for (int k = 1; k <= doc.PageCount(); ++k)
            for (const Testo &t : testi(cFile, k))
                m.emplace(t.text, Posto{k, t.yMm});
        return m;
    }
    // The map is sorted as text, which puts "Riempitivo 10" before "Riempitivo 2", so the last row
    // is found by comparing page and then height. The initial page 0 loses to any real row.
    static Posto ultimoRiempitivo(const std::map<QString, Posto> &p)
    {
        Posto u;
        for (const auto &[cTesto, posto] : p)
            if (cTesto.startsWith(QLatin1String("Riempitivo")) &&
                std::pair(posto.nPagina, posto.yMm) > std::pair(u.nPagina, u.yMm))
                u = posto;
        return u;
    }

    TClientDataSet intestazione, opzioni;
    CorniceRelazione c;
};

TEST_F(CorniceRelazioneTest, TheFrontPageHasTheLetterheadAndTitlesAndNoFooter)
{
    edit(p.ClientDataSetOPZIONISTAMPA, {{"SOTTOTITOLO1", "Perizia"}});
    edit(intestazione, {{"FAX", "02 654321"}});
    const QString cFile = rendi([](report::TBaseReport &) {});
    const auto t = testi(cFile, 1);
    const QStringList r = righe(t);
    // Phone and fax share one line, and the expected text has no space before the dash. List
    // lookups compare the whole line, so spacing counts.
    EXPECT_TRUE(r.contains("Telefono: 02 123456- Fax: 02 654321")) << r.join('|').toStdString();
    // The address was stored with capitals and must be printed in lower case.
    EXPECT_TRUE(r.contains("e-mail: studio@bianchi.it"));
    EXPECT_TRUE(r.contains("Via Dante, 3"));
    EXPECT_TRUE(r.contains("20100 - Milano (MI)"));
    // No VAT number was given, so its label must be absent too, not printed with nothing after it.
    EXPECT_FALSE(trova(t, "Partita IVA"));
    EXPECT_FALSE(trova(t, "Pagina"));
    const Testo *titolo = trova(t, "RELAZIONE TECNICA");
    const Testo *sotto = trova(t, "PERIZIA");
    // The pointers are checked before use, because a missing title would otherwise crash the test
    // instead of failing it.
    ASSERT_TRUE(titolo && sotto);
    // The stored titles are in mixed case; the first title and the subtitle print in capitals, at
    // 25 and 18 points.
    EXPECT_NEAR(titolo->size, 25, 0.1);
    EXPECT_NEAR(sotto->size, 18, 0.1);
    EXPECT_GT(titolo->yMm, 95);
    EXPECT_LT(titolo->yMm, 120) << sotto->yMm;
    EXPECT_TRUE(trova(t, "Immobile in Milano"));
}

// A letterhead with parts of its address or contacts missing prints the
// parts it has, with no stray comma, dash or brackets; without a place the
// signature's line is the date alone.
TEST_F(CorniceRelazioneTest, TheLetterheadPrintsOnlyThePartsItHas)
{
    // The fields to change, the lines that must then appear, and the damaged lines that a careless
    // join of the parts would produce.
    struct Caso {
        FieldList campi;
        QStringList righe, assenti;
    };
    // In the first case address, place and phone are all empty and only the fax remains, so it
    // must not keep the dash that follows a phone number. The second lacks the house number and
    // postcode, the third only the province.
    const Caso casi[] = {
        {{{"ISEDELEG", ""},
          {"NCIVICOSEDELEG", ""},
          {"CAPSEDELEG", ""},
          {"LSEDELEG", ""},
          {"PSEDELEG", ""},
          {"NUMTEL", ""},
          {"FAX", "02 654321"}},
         {"Fax: 02 654321", "5 marzo 2026"},
         {",", "-", "()", " - ()", "- Fax: 02 654321", ", 5 marzo 2026"}},
        {{{"NCIVICOSEDELEG", ""}, {"CAPSEDELEG", ""}},
         {"Via Dante", "Milano (MI)", "Milano, 5 marzo 2026"},
         {"Via Dante,", "- Milano (MI)"}},
        {{{"PSEDELEG", ""}}, {"Via Dante, 3", "20100 - Milano"}, {"20100 - Milano ()"}},
    };
    for (const Caso &caso : casi) {
        edit(intestazione, caso.campi);
        edit(opzioni, {{"STAMPAFIRMAFSPZ", true}});
        // Asked for again in each round, so that every rendering starts with the front page, where
        // the signature line is printed.
        c.lStampaFspz = true;
        const QStringList r = righe(testi(rendi([](report::TBaseReport &) {}), 1));
        SCOPED_TRACE(r.join('|').toStdString());
        // These are whole-line matches: "- Fax: 02 654321" would not pass as "Fax: 02 654321".
        for (const QString &riga : caso.righe)
            EXPECT_TRUE(r.contains(riga)) << riga.toStdString();
        for (const QString &riga : caso.assenti)
            EXPECT_FALSE(r.contains(riga)) << riga.toStdString();
        // Every field that any case touches is put back, because the next case lists only its own
        // changes.
        edit(intestazione, {{"ISEDELEG", "Via Dante"},
                            {"NCIVICOSEDELEG", "3"},
                            {"CAPSEDELEG", "20100"},
                            {"LSEDELEG", "Milano"},
                            {"PSEDELEG", "MI"},
                            {"NUMTEL", "02 123456"},
                            {"FAX", ""}});
    }
}

TEST_F(CorniceRelazioneTest, PageTwoHasHeaderAndFooterWithTheTotal)
{
    const QString cFile = rendi([&](report::TBaseReport &r) {
        // Drawing the chapter title also records it for the outline, which the end of this test
        // checks.
        StampaTitoloCapitolo(r, c, "1. SOGGETTI", true, false);
        // Eighty rows are more than page 2 can hold, so a third page follows and the footer's
        // total can be told from the page's own number.
        for (int i = 0; i < 80; ++i) {
            r.PrintTab(QStringLiteral("Riga %1").arg(i));
            r.NewLine();
        }
    });
    pdf::PdfDocument doc(cFile);
    ASSERT_EQ(doc.PageCount(), 3);
    const auto t = testi(cFile, 2);
    const Testo *pagina = trova(t, "Pagina");
    ASSERT_TRUE(pagina) << righe(t).join('|').toStdString();
    // The total is right already on page 2, although page 3 is printed after it.
    EXPECT_EQ(pagina->text, "Pagina 2 di 3");
    EXPECT_NEAR(pagina->size, 8, 0.1);
    EXPECT_GT(pagina->yMm, 270);
    EXPECT_TRUE(trova(t, "STUDIO BIANCHI"));
    const Testo *intest = trova(t, "Pratica di prova");
    ASSERT_TRUE(intest);
    EXPECT_LT(intest->yMm, 25);
    EXPECT_EQ(c.cCapitoliOutline, "1. SOGGETTI");
    ASSERT_EQ(c.aCapitoliOutlinePos.size(), 1u);
    // Outline positions are counted from the bottom of an A4 page and are negative: a heading 25
    // mm from the top gives 25 - 297 = -272.
    EXPECT_NEAR(c.aCapitoliOutlinePos[0], 25 - 297, 1);
}

TEST_F(CorniceRelazioneTest, AFrontPagePictureMovesTheTitlesAndTheNoteUp)
{
    edit(p.ClientDataSetDATI, {{"NOTE", "Nota della pratica"}});
    // Renders the front page and returns the heights of title and note. A missing text fails the
    // test and counts as 0, so nothing null is dereferenced.
    const auto posizioni = [&]() {
        const auto t = testi(rendi([](report::TBaseReport &) {}), 1);
        const Testo *titolo = trova(t, "RELAZIONE TECNICA");
        const Testo *nota = trova(t, "Nota della pratica");
        EXPECT_TRUE(titolo && nota);
        return std::pair{titolo ? titolo->yMm : 0, nota ? nota->yMm : 0};
    };
    const auto [titoloSenza, notaSenza] = posizioni();
    EXPECT_NEAR(notaSenza, 175, 0.5);
    QImage foto(40, 20, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    image::TBitmap bmp;
    bmp.picture = foto;
    // The picture is stored in the print options as BMP data, the form in which the front page
    // reads it.
    edit(p.ClientDataSetOPZIONISTAMPA, {{"IMMAGINEFSPZ", bmp.SaveToBmp()}});
    // The front page must be asked for again before the second rendering.
    c.lStampaFspz = true;
    const auto [titoloCon, notaCon] = posizioni();
    // Heights are measured from the top, so with a picture the title rises by 20 mm, while the
    // note goes from 175 to 250 mm, near the foot of the page.
    EXPECT_NEAR(titoloSenza - titoloCon, 20, 0.5);
    EXPECT_NEAR(notaCon, 250, 0.5);
}

TEST_F(CorniceRelazioneTest, TheLogoKeepsItsResolutionAndAtMost40Mm)
{
    struct Caso {
        // Pixel size and resolution in pixels per metre, then the printed size expected in
        // millimetres.
        int w, h, ppm;
        // 600 pixels at 11811 per metre are 50.8 mm, over the limit, so width and height shrink
        // together to 40 x 20. Without a resolution 100 pixels count as 100/72 inch, or 35.28 mm,
        // which fits and is not enlarged.
        double attesaW, attesaH;
    } casi[] = {
        {600, 300, 11811, 40, 20},  // 300 dpi: 50.8 x 25.4 mm, shrunk
        {100, 50, 0, 35.28, 17.64}, // no resolution: 72 dpi
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.w);
        image::TBitmap logo;
        logo.picture = QImage(k.w, k.h, QImage::Format_RGB32);
        logo.picture.fill(Qt::red);
        logo.pixelsPerMetre = k.ppm;
        edit(intestazione, {{"FIGURA", logo.SaveToBmp()}});
        // The front page is drawn straight on a report and its drawing operations are inspected,
        // which gives the image rectangle without reading a PDF.
        report::TBaseReport r;
        r.SetFont(c.cFontName, 11);
        r.Start();
        c.lStampaFspz = true;
        StampaFrontespizio(r, c, {}, {});
        const auto &ops = r.Pages().front();
        auto it = std::find_if(ops.begin(), ops.end(), [](const report::DrawOp &o) {
            return o.kind == report::DrawOp::Image;
        });
        ASSERT_NE(it, ops.end());
        EXPECT_NEAR(it->rect.width(), k.attesaW, 0.05);
        EXPECT_NEAR(it->rect.height(), k.attesaH, 0.05);
        // The logo is anchored at its top right corner, 15 mm from the top and from the right edge
        // of a 210 mm page, so a narrower logo leaves its space on the left.
        EXPECT_NEAR(it->rect.right(), 195, 0.01);
        EXPECT_NEAR(it->rect.top(), 15, 0.01);
    }
}

TEST_F(CorniceRelazioneTest, ADividerListsItsAttachmentsAndContinuesOnSeguePages)
{
    opzioni.Edit();
    // Dividers have their own signature option; the one for the front page stays false, so the
    // signature found below depends on this field alone.
    opzioni.FieldByName("STAMPAFIRMAFSPZALLEGATI")->SetAsBoolean(true);
    opzioni.Post();
    QStringList elenco;
    // Sixty entries are more than one page can take, which forces at least one continuation page.
    for (int i = 1; i <= 60; ++i)
        elenco << QStringLiteral("A.%1 - Documento %1").arg(i);
    c.lStampaFspz = false;
    report::TRvSystem rv;
    rv.BeforePrint = [&](report::TBaseReport &r) { r.SetFont(c.cFontName, 15); };
    rv.OnPrint = [&](report::TBaseReport &r) {
        // The same function draws front page and divider: a list and a chapter title make it a
        // divider, while empty arguments give the front page.
        StampaFrontespizio(r, c, elenco.join("\r\n"), "A. SOGGETTI");
    };
    const QString cFile = folder("out") + "/divisorio.pdf";
    rv.Execute(cFile);
    pdf::PdfDocument doc(cFile);
    ASSERT_GE(doc.PageCount(), 2);
    const auto p1 = testi(cFile, 1);
    ASSERT_TRUE(trova(p1, "ALLEGATI ALLA Relazione tecnica")) << righe(p1).join('|').toStdString();
    EXPECT_TRUE(trova(p1, "A. SOGGETTI"));
    EXPECT_TRUE(trova(p1, "A.1 - Documento 1"));
    EXPECT_TRUE(trova(p1, "Milano, ")) << "the signature block";
    const auto p2 = testi(cFile, 2);
    // The continuation repeats the chapter title with the suffix, so a loose page can still be
    // attributed to its chapter.
    const Testo *segue = trova(p2, "A. SOGGETTI (segue)");
    ASSERT_TRUE(segue);
    EXPECT_NEAR(segue->size, 14, 0.1);
    // Every line once, in order, across the pages.
    QStringList stampate;
    for (int n = 1; n <= doc.PageCount(); ++n)
        for (const Testo &x : testi(cFile, n))
            if (x.text.contains(" - Documento "))
                stampate << x.text;
    // Comparing the complete lists catches a line lost, repeated or moved at the page change.
    EXPECT_EQ(stampate, elenco);
}

TEST_F(CorniceRelazioneTest, WrappedTitlesEndAndLoseAHyphenAtTheBreak)
{
    report::TBaseReport r;
    r.SetFont(c.cFontName, 20);
    r.Start();
    r.ClearTabs();
    // The tab gives the title a column 180 mm wide starting at 15 mm.
    r.SetTab(15, report::Justify::Left, 180, 5);
    const QString cLunga(60, u'W');
    // The hyphen after "Primo" falls at the end of a line and is dropped there together with the
    // space. The long word has no place to break, so it stays in one piece on a line of its own.
    StampaTitoloACapo(r, "Primo- " + cLunga + " fine", 60);
    QStringList stampate;
    for (const report::DrawOp &o : r.Pages().front())
        if (o.kind == report::DrawOp::Text)
            stampate << o.text;
    EXPECT_EQ(stampate, (QStringList{"Primo", cLunga, "fine"}));
}

// The rows of the filler fill page 2 to the line asked for.
TEST_F(CorniceRelazioneTest, TheFillerLeavesTheLinesAsked)
{
    // This checks the helper that the tests below depend on: with one line asked for, the first
    // row still fits on page 2 and the second opens page 3.
    const QString cFile = rendiDopo(1, [](ModelloRelazione &m) {
        m.AggiungiTabella({0, {{kLarghezzaStampaMM, 10200}}, {{{"Ultima"}}, {{"Seguente"}}}, 0});
    });
    const auto p = posti(cFile);
    ASSERT_TRUE(p.count("Ultima") && p.count("Seguente") && p.count("1. PRIMO"));
    EXPECT_EQ(p.at("Ultima").nPagina, 2);
    EXPECT_EQ(ultimoRiempitivo(p).nPagina, 2);
    EXPECT_GT(p.at("Ultima").yMm, ultimoRiempitivo(p).yMm);
    EXPECT_EQ(p.at("Seguente").nPagina, 3);
    // Equal heights show that page 3 begins at the same body line as page 2.
    EXPECT_NEAR(p.at("Seguente").yMm, p.at("1. PRIMO").yMm, 0.01);
}

TEST_F(CorniceRelazioneTest, AHeadingMovesToTheNextPageWhenFourLinesOrFewerAreLeft)
{
    const struct {
        int nRighe; // free lines before the heading's two line feeds
        bool lControlla, lNuovaPagina, lRigheVuotePrima;
        int nPagina; // the heading's
    } casi[] = {
        {7, true, false, true, 2},   // five lines after the feeds: it stays
        {6, true, false, true, 3},   // four: a new page
        {6, false, false, true, 2},  // the early chapters check nothing
        {2, false, false, true, 3},  // the feeds themselves run over the page
        {30, true, true, true, 3},   // a heading that starts a page
        {1, false, false, false, 2}, // no feeds: the last line still takes it
        {30, false, true, false, 3}, // a party's own heading after its break
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nRighe);
        SCOPED_TRACE(caso.lNuovaPagina);
        const QString cFile = rendiDopo(caso.nRighe, [&](ModelloRelazione &m) {
            TitoloRelazione t{QStringLiteral("2. SECONDO")};
            t.lControllaPagina = caso.lControlla;
            t.lNuovaPagina = caso.lNuovaPagina;
            t.lRigheVuotePrima = caso.lRigheVuotePrima;
            m.AggiungiTitolo(t);
            m.AggiungiParagrafo(QStringLiteral("Testo del capitolo."));
        });
        const auto p = posti(cFile);
        ASSERT_TRUE(p.count("2. SECONDO") && p.count("Testo del capitolo."));
        EXPECT_EQ(p.at("2. SECONDO").nPagina, caso.nPagina);
        // Entry 0 belongs to the filler's heading, entry 1 to the one under test. The outline must
        // hold the page where the heading was really printed, not the one where its block began.
        ASSERT_EQ(c.aCapitoliOutlinePagina.size(), 2u);
        EXPECT_EQ(c.aCapitoliOutlinePagina[1], caso.nPagina);
        if (caso.nPagina == 3) {
            // On the new page the heading is the first line of the body.
            EXPECT_NEAR(p.at("2. SECONDO").yMm, p.at("1. PRIMO").yMm, 0.01);
            EXPECT_NEAR(c.aCapitoliOutlinePos[1], c.aCapitoliOutlinePos[0], 0.01);
        }
        // Headings that neither check nor start a page are left out: with one free line the
        // heading takes it, and its text can only follow on the next page.
        if (caso.lControlla || caso.lNuovaPagina) {
            EXPECT_EQ(p.at("Testo del capitolo.").nPagina, caso.nPagina)
                << "a checked heading keeps its first line with it";
        }
    }
}

TEST_F(CorniceRelazioneTest, ALineCheckFeedsItsLinesOnTheSamePageOrAfterTheBreak)
{
    // Three free lines are enough to stay, two or one are not, so the cases sit on both sides of
    // the limit.
    const struct {
        int nRighe;
        int nPagina;
        int nRigheSopra; // lines between the row and the filler, or the page's first line
    } casi[] = {{3, 2, 2}, {2, 3, 2}, {1, 3, 2}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nRighe);
        const QString cFile = rendiDopo(caso.nRighe, [](ModelloRelazione &m) {
            // The first number is the lines required, the second the lines fed when the page is
            // kept, the third those fed after a break. With 3 lines free one feed puts the row two
            // lines below the last filler; with 2 free it lands two lines below the top of page 3.
            m.AggiungiControlloPagina({3, 1, 2});
            m.AggiungiTabella({0, {{kLarghezzaStampaMM, 10200}}, {{{"Dopo il controllo"}}}, 0});
        });
        const auto p = posti(cFile);
        ASSERT_TRUE(p.count("Dopo il controllo") && p.count("Riempitivo 1"));
        // The line height is measured from two neighbouring filler rows, so the test does not
        // depend on the font's metrics.
        const double nRiga = p.at("Riempitivo 1").yMm - p.at("Riempitivo 0").yMm;
        const Posto dopo = p.at("Dopo il controllo");
        EXPECT_EQ(dopo.nPagina, caso.nPagina);
        // The reference is the last filler row if the page was kept. After a break it is the first
        // body line, whose height is known from the first heading.
        const double nDa = caso.nPagina == 2 ? ultimoRiempitivo(p).yMm : p.at("1. PRIMO").yMm;
        EXPECT_NEAR(dopo.yMm - nDa, caso.nRigheSopra * nRiga, 0.01);
    }
}

TEST_F(CorniceRelazioneTest, ATableStartsANewPageBeforeARowWithTooFewLinesLeft)
{
    // The minimum is tested before each row, not once per table. With 3 lines free and a minimum
    // of 2, A sees 3 and B sees 2, so both stay, while C sees 1 and moves. With a minimum of 0, A
    // may take the very last line.
    const struct {
        int nRighe, nRigheMinime;
        int pagine[3]; // of rows A, B and C
    } casi[] = {{3, 2, {2, 2, 3}}, {2, 2, {2, 3, 3}}, {1, 2, {3, 3, 3}}, {1, 0, {2, 3, 3}}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nRighe);
        SCOPED_TRACE(caso.nRigheMinime);
        const QString cFile = rendiDopo(caso.nRighe, [&](ModelloRelazione &m) {
            TabellaRelazione t{
                7,
                ColonneImporti(),
                {{{"Riga A", "€ 1,00"}}, {{"Riga B", "€ 2,00"}}, {{"Riga C", "€ 3,00"}}}};
            t.nRigheMinime = caso.nRigheMinime;
            m.AggiungiTabella(t);
        });
        const auto p = posti(cFile);
        const char *righe[] = {"Riga A", "Riga B", "Riga C"};
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(p.count(righe[k])) << righe[k];
            EXPECT_EQ(p.at(righe[k]).nPagina, caso.pagine[k]) << righe[k];
        }
        // The amounts stay on their rows' lines.
        EXPECT_NEAR(p.at("€ 2,00").yMm, p.at("Riga B").yMm, 0.01);
    }
}

// A page break, or a heading that starts a page, where the page before
// was filled to its last line: the next page takes it, none is left blank.
TEST_F(CorniceRelazioneTest, ABreakAfterAFullPageLeavesNoBlankPage)
{
    // Zero free lines is the delicate case: the filler ends exactly at the foot of page 2, and
    // both a break and a heading that starts a page must count the coming page as their own. One
    // and ten lines check that a partly filled page still ends there.
    for (const bool lTitolo : {false, true})
        for (const int nRighe : {0, 1, 10}) {
            SCOPED_TRACE(lTitolo);
            SCOPED_TRACE(nRighe);
            const QString cFile = rendiDopo(nRighe, [&](ModelloRelazione &m) {
                if (lTitolo) {
                    TitoloRelazione t{QStringLiteral("2. SU UNA NUOVA PAGINA")};
                    t.lNuovaPagina = true;
                    m.AggiungiTitolo(t);
                } else {
                    m.AggiungiSaltoPagina();
                }
                m.AggiungiTabella({0, {{kLarghezzaStampaMM, 10200}}, {{{"Dopo il salto"}}}, 0});
            });
            const auto p = posti(cFile);
            ASSERT_TRUE(p.count("Dopo il salto"));
            // The filler must not spill over, or the page numbers checked next would prove
            // nothing.
            EXPECT_EQ(ultimoRiempitivo(p).nPagina, 2);
            EXPECT_EQ(p.at("Dopo il salto").nPagina, 3);
            // Three pages in all: the front page, the filled page and the one after the break. A
            // fourth would be the blank page this test guards against.
            EXPECT_EQ(pdf::PdfDocument(cFile).PageCount(), 3);
            if (lTitolo) {
                // The heading's usual empty lines before it must not push it down when it opens
                // the page.
                EXPECT_NEAR(p.at("2. SU UNA NUOVA PAGINA").yMm, p.at("1. PRIMO").yMm, 0.01);
            }
        }
}

} // namespace
