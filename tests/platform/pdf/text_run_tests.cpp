/*
 * Checks how text runs are read from a page: position, fill colour, size, font name and Unicode
 * text. The tests write small PDFs whose operators and fonts are known, read them through
 * PdfDocument and compare with values worked out by hand from the font's advances. The printed
 * line format and the joining of neighbouring runs are checked on the same kind of input.
 */
#include "pdf_readback.h"
#include "synthetic_pdf.h"

#include "platform/pdf/pdf_document.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

class TextRunTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    // Writes a one-page file and reads its runs back, overwriting the file of an earlier call.
    // Callers wrap a string literal in braces because going from a literal to a std::string to a
    // page takes two conversions, one more than C++ makes implicitly.
    std::vector<TextRun> runsOf(const SyntheticPage &page)
    {
        const QString path = dir.filePath(QStringLiteral("runs.pdf"));
        writeSyntheticPdf(path, {page});
        return PdfDocument(path).TextRuns(1);
    }
};

// Positions are in points from the top left of the page, the colour is 0xRRGGBB, and the size
// includes the scaling of the page's matrix.
struct Expected {
    double x, y;
    uint32_t colour;
    double size;
    const char *font;
    const char *text;
};

void expectRuns(const std::vector<TextRun> &runs, const std::vector<Expected> &expected)
{
    // Guards the indexing below. A failed ASSERT leaves this helper but not the calling test, and
    // it needs a function that returns void.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(runs[i].x, expected[i].x, 0.01);
        EXPECT_NEAR(runs[i].y, expected[i].y, 0.01);
        EXPECT_EQ(runs[i].colour, expected[i].colour);
        EXPECT_NEAR(runs[i].size, expected[i].size, 0.01);
        EXPECT_EQ(runs[i].font, QString::fromUtf8(expected[i].font));
        EXPECT_EQ(runs[i].text, QString::fromUtf8(expected[i].text));
    }
}

} // namespace

TEST_F(TextRunTest, FollowsTheTextStateOperators)
{
    // Helvetica: A 667, B 667, space 278.
    const auto runs = runsOf({"BT /F1 12 Tf 1 0 0 rg 100 700 Td (Hello) Tj\n"
                              "[(A) -500 (B) 120 (b) -199 (c)] TJ (C) Tj\n"
                              "14 TL T* (Line2) Tj\n"
                              "(Next) '\n"
                              "2 1 (Spaced) \"\n"
                              "ET\n"
                              "q 2 0 0 2 50 50 cm 0 0 0 1 k BT /F1 10 Tf 10 10 Td (Big) Tj ET Q\n"
                              "BT /F1 8 Tf 1 0 0 0 k 1 0 0 1 300 400 Tm (\\200\\201) Tj ET\n"
                              "BT 0.5 g /F2 9 Tf 200 100 Td (AB D) Tj ET\n"});
    // H, e, l, l and o add up to 2278 thousandths, so the next run starts at 100 + 27.336 =
    // 127.336.
    const double afterHello = 100 + (722 + 556 + 222 + 222 + 556) / 1000.0 * 12;
    // A 667, B 667, b 556, c 500; the adjustments move by -500, 120, -199.
    const double afterAB = afterHello + (667 + 500 + 667 - 120 + 556 + 199 + 500) / 1000.0 * 12;
    // On a page 792 high, y 700 becomes 92, and each 14-point line moves 14 further down. "Big" is
    // scaled by 2 and shifted by 50, so it lies at 10 * 2 + 50 = 70 with size 20. The gap of 500
    // reads as a space but the one of 199 does not. Grey 0.5 rounds to 0x80, and the subset tag
    // "ABCDEF+" is dropped from the font name.
    expectRuns(runs, {
                         {100, 92, 0xFF0000, 12, "Helvetica", "Hello"},
                         {afterHello, 92, 0xFF0000, 12, "Helvetica", "A Bbc"},
                         {afterAB, 92, 0xFF0000, 12, "Helvetica", "C"},
                         {100, 106, 0xFF0000, 12, "Helvetica", "Line2"},
                         {100, 120, 0xFF0000, 12, "Helvetica", "Next"},
                         {100, 134, 0xFF0000, 12, "Helvetica", "Spaced"},
                         {70, 722, 0x000000, 20, "Helvetica", "Big"},
                         {300, 392, 0x00FFFF, 8, "Helvetica", "€’"},
                         {200, 692, 0x808080, 9, "Greek", "Ωα γ"},
                     });
}

TEST_F(TextRunTest, CoordinatesStartAtTheTopLeftOfTheVisiblePage)
{
    const std::string text = "BT /F1 10 Tf 100 700 Td (P) Tj ET";
    // The crop box is taken off first, then the page is turned clockwise. With both, the point
    // (100, 700) becomes (50, 650) inside the crop box, and turning by 90 swaps that to (650, 50).
    // Turning the full page by 270 gives 792 - 700 = 92 and 612 - 100 = 512.
    struct Case {
        std::vector<double> crop;
        int rotate;
        double x, y;
    } cases[] = {
        {{}, 0, 100, 92},   {{50, 50, 562, 742}, 0, 50, 42},
        {{}, 90, 700, 100}, {{}, 180, 512, 700},
        {{}, 270, 92, 512}, {{50, 50, 562, 742}, 90, 650, 50},
    };
    for (const auto &c : cases) {
        SyntheticPage page{text};
        page.cropBox = c.crop;
        page.rotate = c.rotate;
        const auto runs = runsOf(page);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(runs[0].x, c.x, 0.01) << c.rotate;
        EXPECT_NEAR(runs[0].y, c.y, 0.01) << c.rotate;
    }
}

TEST_F(TextRunTest, RunLinesQuoteTheirTexts)
{
    // The text holds quotes and a comma: the quotes must be escaped, while the comma can stay
    // because the text is the last field.
    TextRun run{32, 114.5, 0x1A2B3C, 9, QStringLiteral("Arial"), QStringLiteral("Via \"Roma\", 5")};
    EXPECT_EQ(textRunLine(run),
              QStringLiteral("32.00,114.50,1A2B3C,9.00,\"Arial\",\"Via \\\"Roma\\\", 5\""));
    // Windows writers name styled TrueType fonts "Arial,Bold": the comma
    // must not add a field in front of the text, which readers find by
    // counting fields.
    run.font = QStringLiteral("Arial,Bold");
    // Free of commas, so that the count of six depends on the font name alone.
    run.text = QStringLiteral("Via Roma");
    EXPECT_EQ(textRunLine(run).split(u',').size(), 6) << textRunLine(run).toStdString();
    EXPECT_EQ(textRunLine(run).section(u',', 4, 4), QStringLiteral("\"Arial-Bold\""));

    const QString path = dir.filePath(QStringLiteral("two.pdf"));
    writeSyntheticPdf(path, {{"BT /F1 10 Tf 10 20 Td (uno) Tj (due) Tj ET"}, {"BT ET"}});
    PdfDocument doc(path);
    EXPECT_EQ(doc.PageCount(), 2);
    // Two Tj operators give two lines, each ended by CR LF. "uno" is 3 * 556 thousandths wide,
    // 16.68 at 10 points, which puts "due" at 26.68.
    EXPECT_EQ(doc.GetPageText(1),
              QStringLiteral("10.00,772.00,000000,10.00,\"Helvetica\",\"uno\"\r\n"
                             "26.68,772.00,000000,10.00,\"Helvetica\",\"due\"\r\n"));
    EXPECT_TRUE(doc.GetPageText(2).isEmpty());
}

TEST_F(TextRunTest, FontsWithoutUnicodeMapReadThroughTheirEncoding)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps installs poppler-utils)";
    // The clear-text head of a Type 1 font, up to eexec, is enough to carry its encoding. Two
    // entries share a line and one has no blank before the slash, which PostScript allows.
    const std::string program = "%!PS-AdobeFont-1.0: Custom 001.000\n"
                                "/FontName /Custom def\n"
                                "/Encoding 256 array\n"
                                "0 1 255 {1 index exch /.notdef put} for\n"
                                "dup 1 /quotedblleft put\n"
                                "dup 2 /bullet put\n"
                                "dup 3 /endash put dup 4/emdash put\n"
                                "dup 65 /A put\n"
                                "readonly def\n"
                                "currentdict end\ncurrentfile eexec\n";
    // Each font finds its characters another way: the built-in encoding, a named one, the embedded
    // program, /Differences over a base, or glyph names such as uni2022 and ellipsis.alt. /F8 and
    // /F9 differ just in /BaseFont.
    const std::vector<SyntheticFont> fonts = {
        {"/F3", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"},
        {"/F4",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /MacRomanEncoding >>"},
        {"/F5",
         "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Custom /FirstChar 1 /LastChar 65 "
         "/Widths [500 500 500 500] >>",
         program},
        {"/F6",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
         "/MacRomanEncoding /Differences [1 /quotesinglbase /periodcentered 65 /emdash] >> >>"},
        {"/F7", "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding << /Differences "
                "[1 /uni2022 /ellipsis.alt] >> >>"},
        {"/F8", "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 1 /LastChar 255 "
                "/Encoding << /Differences [1 /bullet] >> >>"},
        {"/F9", "<< /Type /Font /Subtype /TrueType /BaseFont /Calibri /FirstChar 1 /LastChar 255 "
                "/Encoding << /Differences [1 /bullet] >> >>"},
    };
    const QString path = dir.filePath(QStringLiteral("encodings.pdf"));
    // The doubled backslashes leave octal escapes for the PDF string to decode. Each font is set
    // on a line of its own, giving one run per font.
    writeSyntheticPdf(
        path,
        {{"BT /F3 12 Tf 50 700 Td (\\047Tis \\252ok\\272 \\261 \\267 a\\274b\\320c) Tj\n"
          "/F4 12 Tf 0 -20 Td (\\322Caff\\216\\323 \\321 \\245 x\\311) Tj\n"
          "/F5 12 Tf 0 -20 Td (\\001A\\002\\003\\004) Tj\n"
          "/F6 12 Tf 0 -20 Td (\\001A\\002 \\216A) Tj\n"
          "/F7 12 Tf 0 -20 Td (\\001 \\002 \\252q\\047) Tj\n"
          "/F1 12 Tf 0 -20 Td (\\223a\\224 \\226 \\225\\217 b\\205\\255c\\240d) Tj\n"
          "/F8 12 Tf 0 -20 Td (\\001 x\\222s \\223y\\224) Tj\n"
          "/F9 12 Tf 0 -20 Td (\\001 x\\222s \\223y\\224) Tj ET"}},
        fonts);
    QStringList texts;
    for (const TextRun &run : PdfDocument(path).TextRuns(1))
        texts << run.text;
    // The texts follow the content stream, so /F1 comes between /F7 and /F8. Codes 146 to 148 give
    // no characters in Arial but Windows quotes in Calibri.
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("’Tis “ok” – • a…b—c"), QStringLiteral("“Caffé” — • x…"),
                           QStringLiteral("“A•–—"), QStringLiteral("‚—· é—"),
                           QStringLiteral("• … “q’"), QStringLiteral("“a” – •• b…-c d"),
                           QStringLiteral("• xs y"), QStringLiteral("• x’s “y”")}));
    // Words as pdftotext gives them.
    EXPECT_EQ(texts.join(u' ').split(u' ', Qt::SkipEmptyParts).join(u' '), pageText(path, 1));
}

TEST_F(TextRunTest, AnOffsetAheadOfTheFirstStringMovesTheRunsStart)
{
    // Helvetica: "Hello" 2278, "word" 2167 thousandths.
    const auto runs = runsOf({"BT /F1 10 Tf 100 700 Td (Hello) Tj [-1000 -500 (word)] TJ\n"
                              "[-300 (!)] TJ ET"});
    ASSERT_EQ(runs.size(), 3u);
    // Negative adjustments move right: 1500 thousandths at 10 points are 15, so "word" starts at
    // 137.78. It must not begin with a blank.
    EXPECT_NEAR(runs[1].x, 100 + 22.78 + 15, 0.01);
    EXPECT_EQ(runs[1].text, QStringLiteral("word"));
    EXPECT_NEAR(runs[2].x, 100 + 22.78 + 15 + 21.67 + 3, 0.01);
    const auto joined = joinAdjacentRuns(runs);
    // The gaps of 15 and 3 points must keep the runs apart. If a run started ahead of its offset,
    // it would seem to touch the one before.
    ASSERT_EQ(joined.size(), 3u) << "words ran together";
}
