/*
 * Prints the practice's contract to PDF and measures the result. The fixture fills the
 * preliminary's tree, sets the print parameters and runs the print form; the tests then read the
 * file back in two ways. Rendered pages are scanned for red strokes to find the ruled lines, while
 * the extracted text runs give the position, size and wording of each line. Other tests follow
 * what a print leaves behind: the page count in the general data, the saved parameters, the fonts
 * in the tree and the opened file.
 */
#include "contracts/stampa_preliminare.h"

#include "calc/imposte_preliminare.h"
#include "calc/registra_calcoli.h"
#include "common/global_settings.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_pictures.h"
#include "practice/hooks/calcoli_pratica.h"

#include "../calc/righe_pdf.h"
#include "contratti_fixture.h"

#include <QDir>
#include <QImage>
#include <qpdf/QPDF.hh>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace
{

// At 100 dots per inch a pixel is 0.254 mm, which bounds how exactly strokes can be located.
constexpr double kDpi = 100;
constexpr int kRosso = 0x0000FF; // 0x00BBGGRR

// The centres (mm) of the red strokes met along one scan line of a page.
std::vector<double> tratti(const QImage &pagina, bool lungoX, double posizioneMm)
{
    const auto px = [](double mm) { return int(mm / 25.4 * kDpi); };
    const int n = lungoX ? pagina.width() : pagina.height();
    std::vector<double> centri;
    int inizio = -1;
    // The loop takes one step past the last pixel, with rosso false, so a stroke that reaches the
    // edge of the page is still closed and counted.
    for (int i = 0; i <= n; ++i) {
        bool rosso = false;
        if (i < n) {
            const QColor c = lungoX ? pagina.pixelColor(i, px(posizioneMm))
                                    : pagina.pixelColor(px(posizioneMm), i);
            // The limits are loose because smoothed edges blend the red with the white of the
            // paper.
            rosso = c.red() > 200 && c.green() < 160 && c.blue() < 160;
        }
        if (rosso && inizio < 0)
            inizio = i;
        if (!rosso && inizio >= 0) {
            // The centre lies between the first red pixel and the first one after the stroke. For
            // a stroke from 97 to 99 that is 98, or 98 * 25.4 / 100 = 24.9 mm.
            centri.push_back((inizio + i) / 2.0 * 25.4 / kDpi);
            inizio = -1;
        }
    }
    return centri;
}

// The tolerance of 0.6 mm is a little over two pixels, enough for the rounding of pixel positions
// and small against rules 10 mm apart.
MATCHER_P(CircaMm, atteso, "")
{
    return std::abs(arg - atteso) < 0.6;
}

// Holds a dated practice and the helpers that build a tree of known length and print it. stampa
// returns the file and leaves the form's page count in nPagine.
class StampaPdfTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        ContrattiSandbox::SetUp();
        // The date of the preliminary ends up in the file name, as in 2026.04.15.PRELIMINARE.PDF.
        dati({{"DATASTIPULA2", QDate(2026, 4, 15)}});
    }
    void TearDown() override
    {
        // Calculations registered by one test must not stay active for the next.
        RegistraCalcoliPratica({});
        ContrattiSandbox::TearDown();
    }

    // The preliminary's tree made of a heading not printed and one article
    // of n lines "Riga 1" .. "Riga n".
    void articoloDiRighe(int nRighe)
    {
        TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
        // Deleting the current record changes the position, so the loop goes back to the first one
        // until none is left.
        while (!albero.IsEmpty()) {
            albero.First();
            albero.Delete();
        }
        // The heading is not ticked, so "Riga 1" falls on the first line of the first page and the
        // line numbers can be worked out.
        aggiungi(albero, {{"PADRE", 0}, {"ORDINE", 0}, {"TIPONODO", 0}, {"DASTAMPARE", false}});
        QStringList righe;
        for (int k = 1; k <= nRighe; ++k)
            righe << QStringLiteral("Riga %1").arg(k);
        // The paragraph mark goes between the lines and not after the last, so n lines give
        // exactly n paragraphs with no empty one at the end.
        aggiungi(albero, {{"PADRE", 1},
                          {"ORDINE", 1},
                          {"TIPONODO", 1},
                          {"DASTAMPARE", true},
                          {"TESTO", "{\\rtf1\\ansi " + righe.join("\\par ") + "}"}});
    }

    // Prints the preliminary with the settings given; the file written.
    QString stampa(CampiContratto parametri = {}, bool lPDFA = false, int nTipo = 2)
    {
        TStampaPreliminare s(pratica, 1, nTipo);
        s.FormShow();
        // These values are set after FormShow and before the print, so the results do not depend
        // on settings saved earlier.
        modifica(s.ClientDataSetPARAMETRI, {{"FINCATURE", true},
                                            {"FINCATUREDISPARI", false},
                                            {"FINCATURECOLORE", kRosso},
                                            {"STAMPANUMEROPAGINE", true},
                                            {"FONTNAME", "Times New Roman"},
                                            {"FONTSIZE", 11}});
        // Applied second, so a test's own values win over the common ones above.
        modifica(s.ClientDataSetPARAMETRI, parametri);
        s.lStampaPDFA = lPDFA;
        s.cxButtonSTAMPAClick();
        // The count is copied out while the form still exists; it is destroyed when this function
        // returns.
        nPagine = s.nTotalePaginePDF;
        return s.FileStampato();
    }
    // The count stored in the general data, which can differ from nPagine when the user declines
    // the update.
    int pagineStampate()
    {
        return pratica.ClientDataSetDATI.FieldByName("NUMEROPAGINEDOC2")->AsInteger();
    }

    int nPagine = 0;
};

TEST_F(StampaPdfTest, PagesCarryTheStampPaperGeometryAndAlternateOnEvenPages)
{
    // At 25 lines a page, 52 lines fill two pages and leave two for the third.
    articoloDiRighe(52);
    const QString cFile = stampa({{"FINCATUREDISPARI", true}});
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.04.15.PRELIMINARE.PDF"));
    pdf::PdfDocument doc(cFile);
    ASSERT_EQ(doc.PageCount(), 3);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const bool pari = pagina == 2;
        const QImage immagine = pdf::RenderPage(cFile, pagina, kDpi);
        // Scanning across at 5 mm from the top meets the two vertical rules. They stay 135 mm
        // apart and move 25 mm to the right on the even page.
        EXPECT_THAT(tratti(immagine, true, 5),
                    ElementsAre(CircaMm(pari ? 50 : 25), CircaMm(pari ? 185 : 160)));
        // Scanning down at 5 mm from the left edge meets the horizontal rules: 25 of them, from 33
        // mm to 33 + 10 * 24 = 273 mm.
        const std::vector<double> righe = tratti(immagine, false, 5);
        ASSERT_EQ(righe.size(), 25u) << pagina;
        for (int i = 0; i < 25; ++i)
            EXPECT_THAT(righe[size_t(i)], CircaMm(33 + 10 * i));
        // The rules cross the whole page.
        EXPECT_EQ(tratti(immagine, false, 208).size(), 25u);

        const std::vector<RigaPdf> testi = righePagina(doc, pagina);
        // A full page has 25 lines and the page number, hence 26; the last has two lines and the
        // number, hence 3.
        ASSERT_EQ(testi.size(), pagina == 3 ? 3u : 26u);
        // The last text line of the page is the page number, so the loop stops before it.
        for (int n = 1; n < int(testi.size()); ++n) {
            const RigaPdf &riga = testi[size_t(n - 1)];
            // Line n sits 1 mm above its rule: the first at 10 + 22 = 32 mm, over the rule at 33.
            EXPECT_NEAR(riga.y, 10 * n + 22, 0.2);
            // Numbering runs on across pages: the first line of page 2 is (2 - 1) * 25 + 1 = 26.
            EXPECT_EQ(riga.testo(), QStringLiteral("Riga %1").arg((pagina - 1) * 25 + n));
            EXPECT_NEAR(riga.testi.front().x * kPuntoInMm, pari ? 50.5 : 25.5, 0.3);
        }
        // The page number on the footer line, right or left in the tab.
        const RigaPdf &numero = testi.back();
        EXPECT_EQ(numero.testo(), QString::number(pagina));
        EXPECT_GT(numero.y, 273);
        EXPECT_LT(numero.y, 282.1);
        const pdf::TextRun &run = numero.testi.front();
        EXPECT_NEAR(run.size, 10, 0.01);
        // On even pages the number starts at 20 mm; on odd ones it ends at 190 mm, so its width is
        // added before comparing.
        if (pari)
            EXPECT_NEAR(run.x * kPuntoInMm, 20, 0.3);
        else
            EXPECT_NEAR((run.x + run.advance) * kPuntoInMm, 190, 0.3);
    }
}

TEST_F(StampaPdfTest, WithoutRulesTheTextKeepsItsLinesAndArea)
{
    articoloDiRighe(3);
    const QString cFile = stampa({{"FINCATURE", false}, {"STAMPANUMEROPAGINE", false}});
    const QImage immagine = pdf::RenderPage(cFile, 1, kDpi);
    EXPECT_TRUE(tratti(immagine, true, 5).empty());
    EXPECT_TRUE(tratti(immagine, false, 5).empty());
    pdf::PdfDocument doc(cFile);
    const std::vector<RigaPdf> testi = righePagina(doc, 1);
    ASSERT_EQ(testi.size(), 3u);
    // The third line is at 10 * 3 + 22 = 52 mm, the same place it has on ruled paper.
    EXPECT_NEAR(testi[2].y, 52, 0.2);
    EXPECT_NEAR(testi[0].testi.front().x * kPuntoInMm, 25.5, 0.3);
}

TEST_F(StampaPdfTest, LinesAreCentredRightAlignedOrLeftAsTheirParagraphs)
{
    // Zero lines give an article with an empty body, whose text is replaced below.
    articoloDiRighe(0);
    TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
    albero.Last();
    // Each \pard clears the alignment set before it, so the last paragraph falls back to the left.
    modifica(albero, {{"TESTO", "{\\rtf1\\ansi\\pard\\qc Centro\\par\\pard\\qr Destra\\par"
                                "\\pard\\qj Giustificato\\par\\pard Sinistra}"}});
    // The page number is switched off so that the four paragraphs are the whole text of the page.
    pdf::PdfDocument doc(stampa({{"STAMPANUMEROPAGINE", false}}));
    const std::vector<RigaPdf> righe = righePagina(doc, 1);
    ASSERT_EQ(righe.size(), 4u);
    const auto inizio = [](const RigaPdf &r) { return r.testi.front().x * kPuntoInMm; };
    // The end is taken from the last run plus its width, which holds even if a line is split into
    // several runs.
    const auto fine = [](const RigaPdf &r) {
        return (r.testi.back().x + r.testi.back().advance) * kPuntoInMm;
    };
    // The text area goes from 25.5 to 157 mm, so its centre is at 91.25 mm.
    EXPECT_NEAR((inizio(righe[0]) + fine(righe[0])) / 2, (25.5 + 157.0) / 2, 0.3);
    EXPECT_NEAR(fine(righe[1]), 157.0, 0.3);
    EXPECT_NEAR(inizio(righe[2]), 25.5, 0.3);
    EXPECT_NEAR(inizio(righe[3]), 25.5, 0.3);
}

TEST_F(StampaPdfTest, APageStartsOnlyWhenALineIsToBePrinted)
{
    struct Caso {
        int nRighe, nPagine;
    };
    // 25 and 100 lines fill their pages exactly and must not open an empty one after them; the
    // 26th line is the first that needs a second page.
    for (const Caso caso : {Caso{25, 1}, Caso{26, 2}, Caso{100, 4}}) {
        articoloDiRighe(caso.nRighe);
        // A stored count of zero is replaced without asking. Otherwise the count left by the
        // previous case would raise a question that has no answer queued.
        dati({{"NUMEROPAGINEDOC2", 0}});
        pdf::PdfDocument doc(stampa());
        EXPECT_EQ(doc.PageCount(), caso.nPagine) << caso.nRighe;
        EXPECT_EQ(nPagine, caso.nPagine);
        EXPECT_EQ(pagineStampate(), caso.nPagine);
    }
}

TEST_F(StampaPdfTest, ThePageCountReachesTheGeneralDataAskingOnlyOverAStoredOne)
{
    // 150 lines at 25 a page make 6 pages.
    articoloDiRighe(150);
    dati({{"NUMEROPAGINEDOC2", 0}});
    // Cleared just before the print, so the mark found afterwards comes from storing the count.
    pratica.lPraticaModificata = false;
    stampa();
    EXPECT_TRUE(dialoghi.asked().isEmpty());
    EXPECT_EQ(pagineStampate(), 6);
    EXPECT_EQ(pratica.ClientDataSetDATI.State(), dsBrowse);
    EXPECT_TRUE(pratica.lPraticaModificata);

    // A stored 4 differs from the printed 6, which is what raises the question.
    dati({{"NUMEROPAGINEDOC2", 4}});
    dialoghi.press(platform::Button::Cancel);
    stampa();
    ASSERT_EQ(dialoghi.messages().size(), 1);
    const auto domanda = dialoghi.messages().last().message;
    EXPECT_EQ(domanda.text, "Aggiornare il numero di pagine del preliminare (al fine del calcolo "
                            "delle imposte) nei dati generali?");
    EXPECT_EQ(domanda.effectiveDefault(), platform::Button::Cancel);
    EXPECT_EQ(pagineStampate(), 4);

    dialoghi.press(platform::Button::OK);
    stampa();
    EXPECT_EQ(pagineStampate(), 6);
    // The same count again asks nothing.
    stampa();
    // Four prints, two questions: none over the stored zero and none when the stored count already
    // equals the printed one.
    EXPECT_EQ(dialoghi.messages().size(), 2);
    EXPECT_TRUE(dialoghi.allAnswered());
}

TEST_F(StampaPdfTest, ThePrintedPageCountRecomputesTheStampDuty)
{
    // Registered here so that storing the page count has a calculation to set off; TearDown
    // removes it again.
    RegistraCalcoli();
    dati({{"NUMEROPAGINEDOC2", 0}, {"NUMEROCOPIEDOC2", 1}});
    // Gives a known start: with no pages the duty is 0, so the later amount is due to the print.
    CalcolaImpostePreliminare(pratica, 2);
    TField *bollo = pratica.ClientDataSetDATI.FieldByName("IMPOSTADIBOLLO2");
    EXPECT_EQ(bollo->AsFloat(), 0);
    // Six pages are two sheets of four.
    articoloDiRighe(150);
    stampa();
    EXPECT_EQ(pagineStampate(), 6);
    // Six pages round up to two sheets, and one copy of two sheets at 16 each makes 32.
    EXPECT_EQ(bollo->AsFloat(), 32);
}

TEST_F(StampaPdfTest, TheProposalLeavesThePageCountAndBothCarryTheDocumentInformation)
{
    // The 9 belongs to the preliminary; printing the proposal must neither change it nor ask about
    // it.
    dati({{"NUMEROPAGINEDOC2", 9}, {"DATASTIPULA1", QDate(2026, 3, 2)}});
    const QString cFile = stampa({}, false, 1);
    EXPECT_EQ(cFile, QDir(pratica.cArchivioPath).filePath("2026.03.02.PROPOSTA.PDF"));
    EXPECT_EQ(pagineStampate(), 9);
    EXPECT_THAT(opener.files, ElementsAre(cFile));
    pdf::PdfDocument doc(cFile);
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Preliminare di compravendita");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Lantica");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Morvel");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");
}

TEST_F(StampaPdfTest, APdfAPrintIsNotOpenedAndDeclaresItsConformance)
{
    const QString cFile = stampa({}, true);
    EXPECT_TRUE(opener.files.isEmpty());
    pdf::PdfDocument doc(cFile);
    auto metadata = doc.qpdf().getRoot().getKey("/Metadata");
    ASSERT_TRUE(metadata.isStream());
    // The stream is read without decoding, so the text searches below also require the metadata to
    // be stored uncompressed.
    const auto raw = metadata.getRawStreamData();
    const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(raw->getBuffer()),
                                          qsizetype(raw->getSize()));
    EXPECT_TRUE(xmp.contains("<pdfaid:part>1</pdfaid:part>"));
    EXPECT_TRUE(xmp.contains("<pdfaid:conformance>B</pdfaid:conformance>"));
    EXPECT_EQ(doc.qpdf().getTrailer().getKey("/Info").getKey("/Creator").getUTF8Value(), "Lantica");
}

TEST_F(StampaPdfTest, WithoutAStipulationDateTheNameHasNoLeadingPoint)
{
    // A null date clears the field; the name then loses both the date and the point that would
    // follow it.
    dati({{"DATASTIPULA2", QDate()}});
    EXPECT_EQ(stampa(), QDir(pratica.cArchivioPath).filePath("PRELIMINARE.PDF"));
    EXPECT_TRUE(QFile::exists(QDir(pratica.cArchivioPath).filePath("PRELIMINARE.PDF")));
}

TEST_F(StampaPdfTest, TheSettingsAreWrittenBackAndPrintedNodesKeepThePrintFont)
{
    stampa({{"FONTNAME", "Arial"}, {"FONTSIZE", 13}});
    TClientDataSet parametri;
    // The file is loaded afresh from the system folder, so the values checked come from disk and
    // not from the form.
    parametri.LoadFromFile(QDir(SystemPath).filePath("PRELIMINARI/PARAMETRI.CDS"));
    EXPECT_EQ(parametri.FieldByName("FONTNAME")->AsString(), "Arial");
    EXPECT_EQ(parametri.FieldByName("FONTSIZE")->AsInteger(), 13);
    TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
    int nStampati = 0;
    for (albero.First(); !albero.Eof(); albero.Next()) {
        const QString cTesto = albero.FieldByName("TESTO")->AsString();
        // The built-in model leaves one article unticked: it keeps its font.
        const bool lStampato = albero.FieldByName("DASTAMPARE")->AsBoolean();
        nStampati += lStampato;
        // Compared with the tick in both directions: printed nodes must have the new font, the
        // others must not.
        EXPECT_EQ(cTesto.contains("Arial"), lStampato) << albero.RecNo();
        // RTF gives font sizes in half points, so 13 becomes \fs26.
        EXPECT_EQ(cTesto.contains("\\fs26"), lStampato) << albero.RecNo();
        // The placeholder stays in the stored text; the article number is put in its place for the
        // printed copy alone.
        if (albero.FieldByName("TIPONODO")->AsInteger() == 1) {
            EXPECT_TRUE(cTesto.contains("$ARTICOLO$")) << albero.RecNo();
        }
    }
    EXPECT_EQ(nStampati, albero.RecordCount() - 1);
}

TEST_F(StampaPdfTest, TheHeadingIsCentredBoldAndArticlesNotPrintedTakeNoNumber)
{
    TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
    albero.First();
    // The first record is the heading, so this moves to the first article, which is then unticked.
    albero.Next();
    modifica(albero, {{"DASTAMPARE", false}});
    pdf::PdfDocument doc(stampa());
    const QStringList testi = testiDocumento(doc);
    EXPECT_EQ(testi.value(0), "CONTRATTO PRELIMINARE DI COMPRAVENDITA IMMOBILIARE");
    const std::vector<RigaPdf> righe = righePagina(doc, 1);
    const pdf::TextRun &titolo = righe[0].testi.front();
    EXPECT_NEAR(righe[0].y, 31.5, 0.2);
    EXPECT_TRUE(titolo.font.contains("Bold")) << titolo.font.toStdString();
    // The middle of the title's run is compared with the centre of the text area, (25.5 + 157) / 2
    // = 91.25 mm.
    EXPECT_NEAR((titolo.x + titolo.advance / 2) * kPuntoInMm, (25.5 + 157) / 2, 0.5);
    // The text after the heading is back on the grid of the lines: 10 * 2 + 22 = 42 mm.
    EXPECT_NEAR(righe[1].y, 42, 0.2);
    // The second article opens the printed ones.
    const auto articolo = std::find_if(testi.begin(), testi.end(),
                                       [](const QString &t) { return t.startsWith("Art. 1 - "); });
    ASSERT_NE(articolo, testi.end());
    EXPECT_TRUE(articolo->startsWith("Art. 1 - OGGETTO DEL CONTRATTO")) << articolo->toStdString();
    // No "$" may be left in the printed text, which would betray a placeholder that was not
    // replaced.
    EXPECT_FALSE(testi.join('\n').contains("$"));
}

} // namespace
