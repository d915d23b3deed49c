/*
 * Checks the paragraph helpers for two kinds of output. Printed reports are tested by running
 * StampaParagrafo on a TBaseReport and regrouping its recorded text operations into lines with
 * righe. Composed documents are tested by inserting text, empty paragraphs and page breaks into a
 * WpDocument at a running position, then reading back its text, fonts and page count.
 */
#include "common/paragrafi_documento.h"

#include "common/penlow_routine.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <map>

using report::DrawOp;
using report::TBaseReport;
using richtext::WpDocument;

namespace
{

TEST(ParagrafiDocumento, TogliACapoFinaliRemovesOnlyTrailingPairs)
{
    // Only complete pairs at the very end are removed: "abc\r\n\r" ends in a single "\r" and stays
    // whole, while "abc\n\r\n" loses one pair and keeps its "\n".
    const struct {
        const char *testo, *atteso;
    } casi[] = {{"abc\r\n\r\n\r\n", "abc"}, {"\r\n", ""},          {"", ""},
                {"a\r\nb", "a\r\nb"},       {"abc\n", "abc\n"},    {"abc\r\n\r", "abc\r\n\r"},
                {"\r\nabc\r\n", "\r\nabc"}, {"abc\n\r\n", "abc\n"}};
    for (const auto &c : casi)
        EXPECT_EQ(TogliACapoFinali(QString::fromLatin1(c.testo)), QString::fromLatin1(c.atteso))
            << c.testo;
}

// The report's printed lines by baseline: their text and their left and
// right ends.
struct RigaStampata {
    QString testo;
    // The ends start beyond any real coordinate so that the first operation on the line replaces
    // both.
    double sinistra = 1e9, destra = -1e9;
};

std::map<double, RigaStampata> righe(const TBaseReport &r, int pagina)
{
    std::map<double, RigaStampata> risultato;
    for (const DrawOp &op : r.Pages().at(size_t(pagina - 1))) {
        if (op.kind != DrawOp::Text)
            continue;
        // Operations belong to one line only if their tops are exactly equal. The map sorts by
        // top, so iteration runs down the page and begin() is the uppermost line.
        RigaStampata &riga = risultato[op.rect.top()];
        riga.testo += op.text;
        riga.sinistra = std::min(riga.sinistra, op.rect.left());
        // The width is measured when righe is called, so the font must still be the one used for
        // printing.
        riga.destra = std::max(riga.destra, op.rect.left() + r.TextWidth(op.text));
    }
    return risultato;
}

class StampaParagrafoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        r.Start();
        r.SetFont(QStringLiteral("Arial"), 10);
    }
    TBaseReport r;
    const QString lungo = QStringLiteral("Il presente testo descrive un immobile con molte parole "
                                         "che non stanno in una riga sola ")
                              .repeated(4);
};

TEST_F(StampaParagrafoTest, BlockJustifiedBetweenTheIndentAndThePrintingWidth)
{
    StampaParagrafo(r, lungo + QStringLiteral("\r\n\r\n"), 7);
    const auto stampate = righe(r, 1);
    ASSERT_GE(stampate.size(), 3u);
    const double destra = r.PageWidth() - r.RightMargin();
    int n = 0;
    for (const auto &[y, riga] : stampate) {
        EXPECT_NEAR(riga.sinistra, r.LeftMargin() + 7, 0.01) << n;
        // n counts from zero in the check above and from one after this increment, so the last
        // line is the one that fails the condition.
        if (++n < int(stampate.size()))
            EXPECT_NEAR(riga.destra, destra, 0.3) << "justified line " << n;
        else
            EXPECT_LT(riga.destra, destra - 5) << "the last line keeps its own length";
    }
    // The trailing line breaks print no empty lines: the report stands on
    // the line right after the paragraph's last.
    EXPECT_NEAR(r.LineTop(), r.TopMargin() + double(stampate.size()) * r.LineHeight(), 0.01);
}

TEST_F(StampaParagrafoTest, ANewPageWhenFewerThanThreeLinesAreLeft)
{
    int pagineNuove = 0;
    r.OnNewPage = [&](TBaseReport &) { ++pagineNuove; };
    // Leave room for exactly two lines on the first page.
    r.SetLineTop(r.SectionBottom() - 2 * r.LineHeight());
    // Confirms that the position computed in floating point really leaves two lines and not one or
    // three.
    ASSERT_EQ(r.LinesLeft(), 2);
    StampaParagrafo(r, QStringLiteral("Breve"), 0);
    EXPECT_EQ(pagineNuove, 1);
    EXPECT_TRUE(righe(r, 1).empty());
    EXPECT_EQ(righe(r, 2).begin()->second.testo, "Breve");

    // With three lines left the line stays on its page.
    r.SetLineTop(r.SectionBottom() - 3 * r.LineHeight());
    StampaParagrafo(r, QStringLiteral("Resta"), 0);
    EXPECT_EQ(pagineNuove, 1);
}

TEST_F(StampaParagrafoTest, ALeadingLineBreakPrintsAnEmptyLineFirst)
{
    StampaParagrafo(r, QStringLiteral("\r\nNote"), 0);
    const auto stampate = righe(r, 1);
    // The empty line draws no text and so is missing from the map; only the position, two line
    // heights down, shows that it was printed.
    ASSERT_EQ(stampate.size(), 1u);
    EXPECT_NEAR(r.LineTop(), r.TopMargin() + 2 * r.LineHeight(), 0.01);
}

TEST(ParagrafiComposti, EmptyParagraphsAtTheirSizeAndTheSizeBefore)
{
    WpDocument wp;
    int pos = 0;
    wp.setFontSize(11);
    pos = InserisciTesto(wp, QStringLiteral("Titolo"), pos);
    // Takes pos by reference and moves it past the paragraphs: 6 after "Titolo", plus 2, is 8.
    // InserisciTesto returns the new position instead.
    InserisciRigheVuote(wp, pos, 2, 10);
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(wp.FontSize(), 11);
    pos = InserisciTesto(wp, QStringLiteral("Testo"), pos);
    EXPECT_EQ(wp.document()->toPlainText(), "Titolo\n\nTesto");
    // An empty block has no text fragment, so its size is read from the block's own character
    // format.
    const QTextBlock vuota = wp.document()->findBlockByNumber(1);
    EXPECT_EQ(vuota.charFormat().fontPointSize(), 10);
    const QTextBlock testo = wp.document()->findBlockByNumber(2);
    EXPECT_EQ(testo.begin().fragment().charFormat().fontPointSize(), 11);

    // Zero lines insert nothing, and pos stays at 8 plus the 5 letters of "Testo".
    InserisciRigheVuote(wp, pos, 0, 10);
    EXPECT_EQ(pos, 13);
}

TEST(ParagrafiComposti, APageBreakStartsANewPage)
{
    WpDocument wp;
    int pos = InserisciTesto(wp, QStringLiteral("Prima"), 0);
    EXPECT_EQ(wp.pageCount(), 1);
    InserisciSaltoPagina(wp, pos);
    EXPECT_EQ(pos, 6);
    // The paragraphs after the break stay on its page.
    InserisciTesto(wp, QStringLiteral("Seconda\r\nterza\r\nquarta"), pos);
    // If the later paragraphs inherited the break, each would open a page and the count would be
    // 4.
    EXPECT_EQ(wp.pageCount(), 2);
}

} // namespace
