/*
 * Prints reports to PDF files and examines the result from outside: word positions through
 * pdftotext, pixels through pdftoppm, and document structure through QPDF. Callbacks and settings
 * go onto a TRvSystem first, Execute then writes the file, and the checks read that file back. Two
 * tests drive a TBaseReport directly, without a file, to follow its line and page counting.
 * Expected positions are millimetres from the top left, worked out from A4 sides of 210 and 297
 * and margins of 15.
 */
#include "pdf_readback.h"
#include "sample_report.h"

#include "platform/report/report_fonts.h"
#include "platform/report/report_system.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace
{

constexpr double kTolerance = 0.5; // millimetres

// GoogleTest builds a new fixture for each test, so each has its own directory and file names
// cannot clash between tests. The directory goes away with the fixture, so the PDFs must be read
// inside the test.
class ReportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// The key keeps its leading slash, as QPDF expects of names.
QPDFObjectHandle infoKey(QPDF &pdf, const char *key)
{
    return pdf.getTrailer().getKey("/Info").getKey(key);
}

} // namespace

TEST(ReportFonts, WindowsFamiliesResolveToMetricCompatibleOnes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Calibri", "Carlito"},
    };
    for (const auto &[windows, installed] : cases)
        EXPECT_EQ(resolvedFamily(reportFont(QString::fromUtf8(windows), 10)),
                  QString::fromUtf8(installed))
            << windows;
    const QFont f = reportFont(QStringLiteral("Arial"), 9);
    // With kerning on, letter pairs would move closer together or apart, and a text's width would
    // no longer be the plain sum of its characters' advances.
    EXPECT_FALSE(f.kerning());
}

TEST_F(ReportTest, TextLayerGivesBackLettersThatFontsJoinIntoLigatures)
{
    // The words cover fi, fl, ff, ffi and ffl. A joined glyph that maps back to the wrong
    // characters changes the extracted text and fails the comparison.
    const QString words = QStringLiteral("fine fluff office affluent flight efficacia");
    for (const char *family : {"Calibri", "Arial"}) {
        TRvSystem rv;
        rv.OnPrint = [&](TBaseReport &r) {
            r.SetFont(QString::fromLatin1(family), 11);
            r.PrintXY(20, 30, words);
        };
        const QString pdf = path("ligatures.pdf");
        rv.Execute(pdf);
        // Comparing the whole page works because this one line is all that OnPrint draws. The
        // second family overwrites the first one's file, which has been read by then.
        EXPECT_EQ(pageText(pdf, 1), words) << family;
    }
}

TEST_F(ReportTest, TextsSitAtTheirPositionsOnEveryPage)
{
    TRvSystem rv = sampleReport();
    const QString pdf = path("report.pdf");
    rv.Execute(pdf);
    // The footer checks below loop over three pages and look for the total "3", so a different
    // count stops the test here.
    ASSERT_EQ(rv.PageCount(), 3);

    const auto page1 = bboxWords(pdf, 1);
    const BboxWord *mark = findWords(page1, {QStringLiteral("Posizione")});
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->xMin, 30, kTolerance);
    // The y given to PrintXY falls inside the word's box, as a baseline does: the box starts above
    // 50 and ends below it.
    EXPECT_LT(mark->yMin, 50);
    EXPECT_GT(mark->yMax, 50);

    // Tab cells: left text after the inner margin, right text before it,
    // centred text around the middle of its cell.
    const BboxWord *left = findWords(page1, {QStringLiteral("Riga1")});
    const BboxWord *centre = findWords(page1, {QStringLiteral("Centro1")});
    const BboxWord *right = findWords(page1, {QStringLiteral("Destra1")});
    ASSERT_TRUE(left && centre && right);
    // The three cells are 60 mm wide from x = 15, so they span 15-75, 75-135 and 135-195. With an
    // inner margin of 1 mm, the left text starts at 15 + 1 = 16, the centre lies at (75 + 135) / 2
    // = 105 and the right text ends at 195 - 1 = 194.
    EXPECT_NEAR(left->xMin, 16, kTolerance);
    EXPECT_NEAR((centre->xMin + centre->xMax) / 2, 105, kTolerance);
    EXPECT_NEAR(right->xMax, 194, kTolerance);
    const BboxWord *next = findWords(page1, {QStringLiteral("Riga2")});
    ASSERT_NE(next, nullptr);
    // The second row has to start below the first; 0.1 mm of slack lets the two boxes touch.
    EXPECT_GT(next->yMin, left->yMax - 0.1);

    for (int page = 1; page <= 3; ++page) {
        const auto words = bboxWords(pdf, page);
        // Matching the total as well, as in "Pagina 2 di 3", shows that the total pages macro was
        // replaced by the real count on this page.
        const BboxWord *footer = findWords(words, {QStringLiteral("Pagina"), QString::number(page),
                                                   QStringLiteral("di"), QStringLiteral("3")});
        ASSERT_NE(footer, nullptr) << page;
        // The match points into words, so the following words can be reached by index. Element 3
        // is the total, whose right edge is that of the whole right-aligned text.
        EXPECT_NEAR(footer[3].xMax, 194, kTolerance) << page;
        // The bottom margin begins at 297 - 15 = 282, so the footer's lower edge must lie between
        // 278 and 282.1.
        EXPECT_GT(footer->yMax, 297 - 15 - 4) << page;
        EXPECT_LE(footer->yMax, 297 - 15 + 0.1) << page;
        const BboxWord *header = findWords(words, {QStringLiteral("CALCOLO")});
        ASSERT_NE(header, nullptr) << page;
        EXPECT_NEAR(header->xMin, 16, kTolerance) << page;
    }
    // The memo continues on the third page and never runs into the footer.
    EXPECT_TRUE(pageText(pdf, 3).contains(QStringLiteral("riepiloga")));
    // Words are checked in the order pdftotext gives them, up to the first footer word. The
    // section bottom is 297 - 15 - 6 = 276, and the limit of 276.5 leaves half a millimetre for
    // the word boxes.
    for (const auto &w : bboxWords(pdf, 2)) {
        if (w.text != QStringLiteral("COMPRAVENDITA") && w.text != QStringLiteral("Pagina"))
            EXPECT_LT(w.yMax, 297 - 15 - 5.5) << w.text.toStdString();
        else
            break;
    }
}

TEST_F(ReportTest, ShadedCellsAndBordersAreDrawn)
{
    TRvSystem rv = sampleReport();
    const QString pdf = path("shade.pdf");
    rv.Execute(pdf);
    const QImage page = renderPage(pdf, 1, 100);
    ASSERT_FALSE(page.isNull());
    // Converts millimetres to pixels at the 100 dpi rendered above; the two numbers must change
    // together. 60 mm gives 236.2, cut to pixel 236.
    const auto px = [&](double xMm, double yMm) {
        return QColor(page.pixel(int(xMm / 25.4 * 100), int(yMm / 25.4 * 100)));
    };
    // Inside the first cell of a row, right of its text: 10 % grey.
    const auto words = bboxWords(pdf, 1);
    const BboxWord *cell = findWords(words, {QStringLiteral("Riga3")});
    ASSERT_NE(cell, nullptr);
    const double y = (cell->yMin + cell->yMax) / 2;
    // Ten per cent grey is 255 * 0.9, about 230. x = 60 is in the shaded first cell (15-75), while
    // x = 100 is in the second cell (75-135), which has no shading and must be pure white.
    EXPECT_NEAR(px(60, y).lightness(), 230, 6);
    EXPECT_EQ(px(100, y).lightness(), 255);
}

TEST_F(ReportTest, DocumentInformationGoesIntoInfoAndXmp)
{
    // The flag also serves as the expected value further down: the PDF/A marks must be present
    // when it is true and absent when it is false.
    for (const bool pdfA : {false, true}) {
        TRvSystem rv = sampleReport();
        rv.pdfA = pdfA;
        // The dash, the accented letter and the angle brackets make the title a test of two
        // encodings: Info must give it back unchanged, while the XMP, being XML, must hold the
        // brackets escaped.
        rv.info.title = QStringLiteral("Calcolo delle imposte – più <voci>");
        const QString pdf = path(pdfA ? "a.pdf" : "plain.pdf");
        rv.Execute(pdf);

        QPDF doc;
        doc.processFile(QFile::encodeName(pdf).constData());
        EXPECT_EQ(QString::fromStdString(infoKey(doc, "/Title").getUTF8Value()), rv.info.title);
        EXPECT_EQ(infoKey(doc, "/Author").getUTF8Value(), "Morvel");
        EXPECT_EQ(infoKey(doc, "/Creator").getUTF8Value(), "Lantica");
        EXPECT_EQ(infoKey(doc, "/Producer").getUTF8Value(), "Morvel");

        auto metadata = doc.getRoot().getKey("/Metadata");
        ASSERT_TRUE(metadata.isStream());
        EXPECT_FALSE(metadata.getDict().hasKey("/Filter")) << "XMP must stay readable";
        // Raw data comes back undecoded, so the text searches below work only on a stream without
        // a filter.
        const auto raw = metadata.getRawStreamData();
        const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(raw->getBuffer()),
                                              qsizetype(raw->getSize()));
        EXPECT_TRUE(xmp.contains(QStringLiteral("<pdf:Producer>Morvel</pdf:Producer>")));
        EXPECT_TRUE(xmp.contains(QStringLiteral("<xmp:CreatorTool>Lantica</xmp:CreatorTool>")));
        EXPECT_TRUE(xmp.contains(QStringLiteral("più &lt;voci&gt;")));
        EXPECT_EQ(xmp.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")), pdfA);
        EXPECT_EQ(xmp.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")), pdfA);
        // The two dates must agree: D:yyyyMMddHHmmss against yyyy-MM-ddTHH:mm:ss.
        const QString info = QString::fromStdString(infoKey(doc, "/CreationDate").getUTF8Value());
        // The offsets skip the leading "D:", so mid(2, 4) is the year and mid(6, 2) the month. The
        // search text ends at the seconds, so a time zone after them is not compared.
        const QString iso = info.mid(2, 4) + u'-' + info.mid(6, 2) + u'-' + info.mid(8, 2) + u'T' +
                            info.mid(10, 2) + u':' + info.mid(12, 2) + u':' + info.mid(14, 2);
        EXPECT_TRUE(xmp.contains(QStringLiteral("<xmp:CreateDate>") + iso)) << info.toStdString();

        // An absent key gives a null object, for which isArray is false, so this one line covers
        // both modes.
        EXPECT_EQ(doc.getRoot().getKey("/OutputIntents").isArray(), pdfA);
        if (pdfA) {
            // PDF/A-1 is built on PDF 1.4, and its output intent has to carry the colour profile
            // as an embedded stream.
            EXPECT_EQ(doc.getPDFVersion(), "1.4");
            auto intent = doc.getRoot().getKey("/OutputIntents").getArrayItem(0);
            EXPECT_EQ(intent.getKey("/S").getName(), "/GTS_PDFA1");
            EXPECT_TRUE(intent.getKey("/DestOutputProfile").isStream());
        }
    }
}

TEST_F(ReportTest, FailedWriteLeavesNoFile)
{
    TRvSystem rv = sampleReport();
    // The temporary directory exists but the two folders below it do not, so the file cannot be
    // created.
    const QString pdf = path("missing/folder/report.pdf");
    EXPECT_THROW(rv.Execute(pdf), EPdfError);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(BaseReport, LinesLeftNewLineAndKeepTogether)
{
    TBaseReport r;
    int headers = 0;
    r.OnPrintHeader = [&](TBaseReport &) { ++headers; };
    r.Start();
    const double h = r.LineHeight();
    ASSERT_GT(h, 3.0);
    // The section is set to exactly ten line heights, which makes the counts below independent of
    // the font's real size.
    r.SetSectionBottom(r.TopMargin() + 10 * h);
    EXPECT_EQ(r.LinesLeft(), 10);
    for (int i = 0; i < 7; ++i)
        r.NewLine();
    EXPECT_EQ(r.LinesLeft(), 3);
    // Seven of ten lines are used. A block of three still fits and leaves the page alone; a block
    // of four does not and starts page 2, where the same section bottom gives ten lines again.
    r.KeepTogether(3);
    EXPECT_EQ(r.CurrentPage(), 1);
    r.KeepTogether(4);
    EXPECT_EQ(r.CurrentPage(), 2);
    EXPECT_EQ(r.LinesLeft(), 10);
    for (int i = 0; i < 10; ++i)
        r.NewLine();
    EXPECT_EQ(r.CurrentPage(), 3) << "the tenth line ends the page";
    // One header for each of the three pages, the first of them begun by Start.
    EXPECT_EQ(headers, 3);
}

TEST(BaseReport, MemoStopsAtPageEndWhenNotAllowedToContinue)
{
    TBaseReport r;
    r.Start();
    // The extra 0.01 mm keeps rounding from losing the fourth line.
    r.SetSectionBottom(r.TopMargin() + 4 * r.LineHeight() + 0.01);
    TMemoBuf memo;
    memo.SetText(kMemo.repeated(4));
    memo.PrintStart = 15;
    memo.PrintEnd = 100;
    const int total = r.MemoLinesLeft(memo);
    // The two prints below take six lines together, so the memo must be longer for some text to
    // remain after them.
    ASSERT_GT(total, 6);
    // A limit of 0 lets the memo fill the page. Without leave to continue it stops after four
    // lines, and the memo keeps its place for the next call.
    r.PrintMemo(memo, 0, false);
    EXPECT_EQ(r.CurrentPage(), 1);
    EXPECT_EQ(r.MemoLinesLeft(memo), total - 4);
    // Page 1 is full, so the two lines allowed here go onto page 2, and total - 4 - 2 = total - 6
    // remain.
    r.PrintMemo(memo, 2, true);
    EXPECT_EQ(r.CurrentPage(), 2);
    EXPECT_EQ(r.MemoLinesLeft(memo), total - 6);
}

TEST_F(ReportTest, LandscapePagesAndPicturesWithoutTransparencyInPdfA)
{
    // The picture is twice as wide as high, its left half opaque blue and its right half
    // transparent, so proportions and transparency can both be read from a few pixels.
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            logo.setPixelColor(x, y, Qt::blue);
    for (const bool pdfA : {false, true}) {
        TRvSystem rv;
        rv.setup.orientation = Orientation::Landscape;
        rv.pdfA = pdfA;
        rv.OnPrint = [&](TBaseReport &r) {
            r.PrintXY(250, 190, QStringLiteral("Orizzontale"));
            r.PrintImageFitted(QRectF(20, 20, 100, 100), logo);
        };
        const QString pdf = path(pdfA ? "landscape-a.pdf" : "landscape.pdf");
        rv.Execute(pdf);
        const auto words = bboxWords(pdf, 1);
        const BboxWord *w = findWords(words, {QStringLiteral("Orizzontale")});
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->xMin, 250, kTolerance);

        QPDF doc;
        doc.processFile(QFile::encodeName(pdf).constData());
        auto page = doc.getAllPages().front();
        const auto box = page.getKey("/MediaBox").getArrayAsRectangle();
        // MediaBox is in points: 297 mm are about 842 and 210 mm about 595. Landscape shows as the
        // long side across.
        EXPECT_NEAR(box.urx - box.llx, 297 / 25.4 * 72, 0.5);
        EXPECT_NEAR(box.ury - box.lly, 210 / 25.4 * 72, 0.5);
        int images = 0, masked = 0;
        for (auto &obj : doc.getAllObjects()) {
            if (obj.isStream() && obj.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
                ++images;
                masked += obj.getDict().hasKey("/SMask") ? 1 : 0;
            }
        }
        // A soft mask is itself stored as an image stream and is counted here too, so the test
        // asks for at least one image, not an exact number.
        EXPECT_GE(images, 1);
        if (pdfA) {
            EXPECT_EQ(masked, 0) << "PDF/A-1 allows no transparency";
        }
        // The picture keeps its proportions in the box: 100 x 50 mm, centred.
        const QImage shown = renderPage(pdf, 1, 50);
        const auto px = [&](double xMm, double yMm) {
            return QColor(shown.pixel(int(xMm / 25.4 * 50), int(yMm / 25.4 * 50)));
        };
        // The fitted picture covers x 20-120 and y 45-95, with blue up to x = 70. So (40, 70) is
        // blue, (40, 40) lies above the picture and (100, 70) falls in the transparent half, where
        // the white paper must show.
        EXPECT_GT(px(40, 70).blue(), 240);
        EXPECT_LT(px(40, 70).red(), 40);
        EXPECT_GE(px(40, 40).lightness(), 250) << "above the fitted picture";
        EXPECT_GE(px(100, 70).lightness(), 250) << "the transparent half";
    }
}

TEST_F(ReportTest, APageTakesTheOrientationSetBeforeItStarts)
{
    TRvSystem rv;
    rv.OnPrint = [](TBaseReport &r) {
        // The first page is already open in portrait when OnPrint runs. The reported sizes change
        // at once, but the sheet itself changes with the next NewPage, so page 1 stays portrait in
        // the file.
        r.SetOrientation(Orientation::Landscape);
        EXPECT_EQ(r.PageWidth(), 297);
        EXPECT_EQ(r.SectionBottom(), 210 - 15);
        r.NewPage();
        r.PrintXY(250, 190, QStringLiteral("Orizzontale"));
        r.SetOrientation(Orientation::Portrait);
        r.NewPage();
        r.PrintXY(20, 280, QStringLiteral("Verticale"));
    };
    const QString pdf = path("orientations.pdf");
    rv.Execute(pdf);
    QPDF doc;
    doc.processFile(QFile::encodeName(pdf).constData());
    auto pages = doc.getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    const double shortSide = 210 / 25.4 * 72, longSide = 297 / 25.4 * 72;
    const double widths[] = {shortSide, longSide, shortSide};
    for (size_t i = 0; i < 3; ++i) {
        const auto box = pages[i].getKey("/MediaBox").getArrayAsRectangle();
        EXPECT_NEAR(box.urx - box.llx, widths[i], 0.5) << i;
        // The height is whichever side the width is not: for the landscape page, 210 + 297 - 297 =
        // 210 mm.
        EXPECT_NEAR(box.ury - box.lly, shortSide + longSide - widths[i], 0.5) << i;
    }
    // Both vectors need names that live to the end of the test, because w points into them.
    const auto page2 = bboxWords(pdf, 2), page3 = bboxWords(pdf, 3);
    const BboxWord *w = findWords(page2, {QStringLiteral("Orizzontale")});
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->xMin, 250, kTolerance);
    w = findWords(page3, {QStringLiteral("Verticale")});
    ASSERT_NE(w, nullptr);
    // A landscape page ends at 210 mm, so a word reaching below 270 also shows that the page is
    // portrait again.
    EXPECT_GT(w->yMax, 270);
}

TEST_F(ReportTest, LinesAndBoxesKeepTheirPenWidthsAndFills)
{
    TRvSystem rv;
    rv.OnPrint = [](TBaseReport &r) {
        r.SetPen(Qt::black, 1.0);
        r.SetBrush(QColor(200, 200, 200));
        // The four numbers are two corners, not a corner and a size: the box ends at x = 100 and y
        // = 60, which is why (60, 80) is expected to be white.
        r.Rectangle(20, 20, 100, 60);
        r.SetBrush(std::nullopt);
        r.SetPen(Qt::red, 0.5);
        r.Line(20, 100, 180, 100);
        r.SetPen(Qt::blue, 2.0);
        r.MoveTo(150, 20);
        r.LineTo(150, 60);
    };
    const QString pdf = path("lines.pdf");
    rv.Execute(pdf);
    constexpr int dpi = 254; // ten pixels a millimetre
    const QImage page = renderPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    const auto px = [&](double xMm, double yMm) {
        return QColor(page.pixel(int(xMm * 10), int(yMm * 10)));
    };
    // How far a pen reaches across its line, in tenths of a millimetre,
    // walking down from `fromMm` at x.
    const auto thickness = [&](double xMm, double fromMm, const std::function<bool(QColor)> &ink) {
        // Scans 60 pixels, or 6 mm, so starting 3 mm above a line covers its full width. A 1 mm
        // pen centred on y = 20 inks 19.5 to 20.5, about ten rows.
        int n = 0;
        for (int y = int(fromMm * 10); y < int(fromMm * 10) + 60; ++y)
            n += ink(QColor(page.pixel(int(xMm * 10), y))) ? 1 : 0;
        return n;
    };
    // The limit of 80 keeps the grey fill of 200 from counting as part of the frame.
    const auto dark = [](QColor c) { return c.lightness() < 80; };
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80; };
    EXPECT_NEAR(thickness(60, 17, dark), 10, 2) << "1 mm frame across the top edge";
    EXPECT_NEAR(thickness(60, 97, red), 5, 2) << "0.5 mm red line";
    EXPECT_NEAR(px(60, 40).lightness(), 200, 6) << "the fill";
    EXPECT_EQ(px(60, 80).lightness(), 255) << "below the box";
    int blue = 0;
    // The same measurement taken across, from 145 to 155 mm at y = 40 mm. White also has a high
    // blue value, so the test on red is what excludes the paper.
    for (int x = 1450; x < 1550; ++x)
        blue += QColor(page.pixel(x, 400)).blue() > 200 && QColor(page.pixel(x, 400)).red() < 80
                    ? 1
                    : 0;
    EXPECT_NEAR(blue, 20, 2) << "2 mm vertical line";
    EXPECT_EQ(px(160, 40).lightness(), 255) << "an unfilled rectangle would not reach here";
}

TEST(BaseReport, FooterHookClosesEveryPageOnce)
{
    TRvSystem rv;
    std::vector<int> footers;
    rv.OnPrintFooter = [&](TBaseReport &r) {
        footers.push_back(r.CurrentPage());
        // Places the footer on the last line above the bottom margin, wherever the body text
        // stopped.
        r.SetLineTop(r.PageHeight() - r.BottomMargin() - r.LineHeight());
        r.PrintRight(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro,
                     r.PageWidth() - r.RightMargin());
    };
    rv.OnPrint = [](TBaseReport &r) {
        for (int i = 0; i < 150; ++i) {
            r.PrintLeft(QStringLiteral("Riga %1").arg(i), r.LeftMargin());
            r.NewLine();
        }
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("footer.pdf"));
    rv.Execute(pdf);
    // With a single page the test could not show that the footer hook also runs at a page break.
    ASSERT_GE(rv.PageCount(), 2);
    std::vector<int> expected;
    for (int p = 1; p <= rv.PageCount(); ++p)
        expected.push_back(p);
    // Comparing the whole list in order catches a footer that is missing, doubled or called under
    // the wrong page number, the last page included.
    EXPECT_EQ(footers, expected);
    const QString last = QString::number(rv.PageCount());
    const auto words = bboxWords(pdf, rv.PageCount());
    const BboxWord *footer =
        findWords(words, {QStringLiteral("Pagina"), last, QStringLiteral("di"), last});
    ASSERT_NE(footer, nullptr);
    // PrintRight ends exactly at the given edge, 210 - 15 = 195, without the inner margin that
    // puts the tab cells' text at 194.
    EXPECT_NEAR(footer[3].xMax, 195, kTolerance);
}
