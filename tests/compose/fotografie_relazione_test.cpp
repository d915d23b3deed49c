// The photo pages read back from their PDF: two half-page photos to a page,
// a full-page photo between them, a landscape first photo whose empty first
// page is to be dropped, a caption cut to three lines, and no document at
// all without photos.

#include "compose/fotografie_relazione.h"

#include "../practice/practice_fixture.h"

#include "platform/pdf/pdf_document.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QDir>
#include <QFile>
#include <QImage>

#include <ostream>

// googletest finds this overload through the namespace of its argument. QString lives in the
// global namespace, so the function must stand outside the unnamed one below.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

constexpr double kPunto = 25.4 / 72;

// One joined text run, not one whole caption: a caption set on three lines gives three entries.
struct Didascalia {
    int nPagina;
    double nYmm;
    QString cTesto;
};

class FotografieRelazioneTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        cCartella = folder("w");
        cFile = QDir(folder("lavoro")).filePath("DOCUMENTAZIONE FOTOGRAFICA.PDF");
    }
    // A photo of the given size; lMinuscolo writes the name in lower case.
    void foto(int nId, int nLarghezza, int nAltezza, bool lIntera, const QString &cDidascalia,
              bool lMinuscolo = false)
    {
        QImage immagine(nLarghezza, nAltezza, QImage::Format_RGB32);
        immagine.fill(Qt::darkGreen);
        // The number is padded to three digits, so 1 gives $DOC$001.JPG.
        QString cNome = QStringLiteral("$DOC$%1.JPG").arg(nId, 3, 10, QLatin1Char('0'));
        // Only the file on disk gets the lower-case name; the code listed below stays in capitals.
        // Finding the photo then requires a lookup that ignores case where the file system
        // doesn't.
        if (lMinuscolo)
            cNome = cNome.toLower();
        // A failed save leaves only this helper, before the lists grow; the calling test still
        // runs on.
        ASSERT_TRUE(immagine.save(QDir(cCartella).filePath(cNome), "JPG"));
        // The three lists run in parallel: entry i of each describes the same photo, so they must
        // grow together. The code is listed without its extension.
        capitolo.slCodAllegati << QStringLiteral("$DOC$%1").arg(nId, 3, 10, QLatin1Char('0'));
        capitolo.slDescFotografie << cDidascalia;
        capitolo.slPaginaIntera << (lIntera ? "1" : "0");
    }
    // The captions as the pages show them, from the top of each page.
    std::vector<Didascalia> didascalie() const
    {
        std::vector<Didascalia> d;
        pdf::PdfDocument doc(cFile);
        for (int n = 1; n <= doc.PageCount(); ++n)
            for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(n)))
                d.push_back({n, r.y * kPunto, r.text.trimmed()});
        return d;
    }
    std::vector<bool> pagineOrizzontali() const
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(cFile).constData());
        std::vector<bool> orizzontali;
        auto pagine = pdf.getAllPages();
        for (auto &p : pagine) {
            const auto box = p.getKey("/MediaBox").getArrayAsRectangle();
            // Wider than tall counts as landscape; a square page would not.
            orizzontali.push_back(box.urx - box.llx > box.ury - box.lly);
        }
        return orizzontali;
    }
    // The flag is passed by reference and carries a second result. Tests that check it start it at
    // the opposite of the expected value, so a call that left it alone would fail.
    QString stampa(bool &lDeletePageOne)
    {
        return StampaDocumentazioneFotografica(capitolo, cCartella, cFile,
                                               QStringLiteral("Times New Roman"), lDeletePageOne);
    }

    QString cCartella, cFile;
    CapitoloAllegati capitolo;
};

TEST_F(FotografieRelazioneTest, HalvesShareAPageAndAFullPageBetweenThemPushesTheNextToATop)
{
    foto(1, 400, 300, false, "Fotografia A.1 - Facciata");
    foto(2, 300, 400, false, "Fotografia A.2 - Retro", true);
    foto(3, 300, 400, true, "Fotografia A.3 - Cortile");
    foto(4, 400, 300, false, "Fotografia A.4 - Ingresso");
    bool lDeletePageOne = true;
    ASSERT_EQ(stampa(lDeletePageOne), cFile);
    EXPECT_FALSE(lDeletePageOne);
    const std::vector<Didascalia> d = didascalie();
    ASSERT_EQ(d.size(), 4u);
    // Distances in mm from the top of the page. A half-page photo has its caption 121 below the
    // top of its frame: 15 + 121 = 136 for the upper half and 152 + 121 = 273 for the lower. The
    // full-page one is at 15 + 267 - 15 = 267. Photo 4 is back at 136, on page 3, because the full
    // page leaves no room beside it.
    const struct {
        int nPagina;
        double nY; // the caption's line, below its frame
    } attese[] = {{1, 15 + 121}, {1, 152 + 121}, {2, 15 + 267 - 15}, {3, 15 + 121}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(d[i].cTesto.toStdString());
        EXPECT_EQ(d[i].nPagina, attese[i].nPagina);
        EXPECT_NEAR(d[i].nYmm, attese[i].nY, 1.0);
    }
    EXPECT_EQ(d[3].cTesto, "Fotografia A.4 - Ingresso");
    EXPECT_EQ(pagineOrizzontali(), std::vector<bool>({false, false, false}));
}

TEST_F(FotografieRelazioneTest, ALandscapeFirstPhotoLeavesTheFirstPageEmptyToBeDropped)
{
    foto(1, 800, 400, true, "Panorama");
    foto(2, 400, 300, false, "Dettaglio");
    bool lDeletePageOne = false;
    stampa(lDeletePageOne);
    EXPECT_TRUE(lDeletePageOne);
    // The first page stays in the file, upright and empty. The call only reports that it is to be
    // dropped, so the captions are found on pages 2 and 3.
    EXPECT_EQ(pagineOrizzontali(), std::vector<bool>({false, true, false}));
    const std::vector<Didascalia> d = didascalie();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].nPagina, 2);
    // On the landscape page the frame height is 180 instead of 267, which puts the caption at 180
    // mm.
    EXPECT_NEAR(d[0].nYmm, 15 + 180 - 15, 1.0);
    EXPECT_EQ(d[1].nPagina, 3);
}

TEST_F(FotografieRelazioneTest, ALongCaptionKeepsThreeLinesTheLastEndingInDots)
{
    QString cLunga;
    // Sixty words are far more than three lines can hold, which forces the cut.
    for (int i = 0; i < 60; ++i)
        cLunga += QStringLiteral("parola%1 ").arg(i);
    foto(1, 400, 300, false, cLunga.trimmed());
    bool lDeletePageOne = false;
    stampa(lDeletePageOne);
    const std::vector<Didascalia> d = didascalie();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_TRUE(d[0].cTesto.startsWith("parola0 parola1"));
    EXPECT_TRUE(d[2].cTesto.endsWith(" ...")) << d[2].cTesto.toStdString();
    // Two line steps separate the first line from the third, so 8 mm means 4 mm a line.
    EXPECT_NEAR(d[2].nYmm - d[0].nYmm, 8, 0.5);
}

TEST_F(FotografieRelazioneTest, WithoutAnyPhotoThereIsNoDocument)
{
    // The code is listed but no picture is saved for it. A chapter whose photos are all missing
    // must behave as one without photos: an empty name, the flag turned to false and no file left
    // behind.
    capitolo.slCodAllegati << "$DOC$009";
    capitolo.slDescFotografie << "Assente";
    capitolo.slPaginaIntera << "0";
    bool lDeletePageOne = true;
    EXPECT_TRUE(stampa(lDeletePageOne).isEmpty());
    EXPECT_FALSE(lDeletePageOne);
    EXPECT_FALSE(QFile::exists(cFile));
}

} // namespace
