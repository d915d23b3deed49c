/*
 * Checks the printing helpers: text fitted to a column, a field's picture fitted to a box, PDF
 * export and spreadsheet cells. The first two draw on a started TBaseReport and are judged by the
 * operations recorded on its pages. The other two write real files, which are read back with qpdf
 * or as the XML inside the workbook.
 */
#include "../platform/sheet/xlsx_readback.h"

#include "common/routine_stampe.h"
#include "platform/data/client_dataset.h"
#include "platform/image/bitmap.h"

#include <qpdf/QPDF.hh>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace
{

// The texts recorded on the report's current page.
std::vector<DrawOp> textsOf(const TBaseReport &r)
{
    // Copies, so the list stays as it was when more is printed; call again to see later texts. The
    // report must have been started, since back() needs a page.
    std::vector<DrawOp> texts;
    for (const auto &op : r.Pages().back())
        if (op.kind == DrawOp::Text)
            texts.push_back(op);
    return texts;
}

// Start opens the first page, and the font has to be set before any test measures a text with
// TextWidth.
class ColumnTest : public ::testing::Test
{
protected:
    TBaseReport r;
    void SetUp() override
    {
        r.Start();
        r.SetFont(QStringLiteral("Arial"), 10);
    }
};

} // namespace

// The arguments after the text are alignment, left, right and line position, then the shrink and
// cut switches. Alignment 1 starts at the left edge, 3 ends at the right one.
TEST_F(ColumnTest, CutModeKeepsTextsThatFitAndEndsTheOthersWithDots)
{
    const QString fits = QStringLiteral("Foglio 12");
    StampaTestoColonna(r, fits, 1, 20, 20 + r.TextWidth(fits) + 2.5, 50, false, true);
    const QString long_ =
        QStringLiteral("Comune di San Giovanni in Persiceto, via della Repubblica");
    StampaTestoColonna(r, long_, 3, 20, 60, 60, false, true);
    const auto texts = textsOf(r);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, fits);
    EXPECT_DOUBLE_EQ(texts[0].rect.left(), 20);
    EXPECT_DOUBLE_EQ(texts[0].rect.top(), 50) << "the line position is the baseline";
    EXPECT_TRUE(texts[1].text.endsWith(QStringLiteral(" ...")));
    // The ending " ..." is four characters; what precedes it has to be an unaltered beginning of
    // the text.
    EXPECT_TRUE(long_.startsWith(texts[1].text.chopped(4)));
    EXPECT_LE(r.TextWidth(texts[1].text), 40);
    // The cut text is aligned by its own width, dots included, so it still ends exactly at 60.
    EXPECT_NEAR(texts[1].rect.left() + r.TextWidth(texts[1].text), 60, 1e-9);
}

TEST_F(ColumnTest, ShrinkModeStepsDownToOnePointAndAlignsOnTheMeasuredWidth)
{
    const QString text = QStringLiteral("Totale imposte");
    // Measured at 10 points before the call, because shrinking leaves the report at the smaller
    // size.
    const double natural = r.TextWidth(text);
    // The column is 0.5 wider than the text and the size still drops, so a bare fit is not enough.
    StampaTestoColonna(r, text, 3, 10, 10 + natural + 0.5, 40, true, false);
    EXPECT_LT(r.FontSize(), 10);
    // After shrinking, 0.8 is added to the measured width before aligning, so the text ends 0.8
    // short of the right edge; with room enough, further down, nothing is added.
    const double t = r.TextWidth(text) + 0.8;
    auto texts = textsOf(r);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].rect.left(), 10 + natural + 0.5 - t, 1e-9);

    r.SetFontSize(10);
    // A column 1 wide is too narrow, so the size falls to its floor of one point, and the text is
    // printed all the same: it is one of the three counted at the end.
    StampaTestoColonna(r, text, 2, 10, 11, 45, true, false);
    EXPECT_EQ(r.FontSize(), 1);

    // Room enough: the size stays and the right edge is the text's own.
    r.SetFontSize(10);
    StampaTestoColonna(r, text, 3, 10, 100, 50, true, false);
    EXPECT_EQ(r.FontSize(), 10);
    texts = textsOf(r);
    EXPECT_NEAR(texts.back().rect.left(), 100 - r.TextWidth(text), 1e-9);

    StampaTestoColonna(r, text, 1, 30, 30, 55, true, true);
    EXPECT_EQ(textsOf(r).size(), 3u) << "no room, nothing printed";
}

// Box and maxima are in millimetres. Maxima of 0 make the box the limit; otherwise the maxima
// limit the size and the box only gives the centre.
TEST(StampaImmagineCampo, FitsTheFieldPictureIntoTheBox)
{
    TClientDataSet ds;
    ds.FieldDefs.Add(QStringLiteral("FIGURA"), ftGraphic);
    ds.CreateDataSet();
    // One record with the picture field still empty, for the first check.
    ds.Append();
    ds.Post();
    TField *field = ds.FieldByName(QStringLiteral("FIGURA"));
    TBaseReport r;
    r.Start();
    StampaImmagineCampo(r, field, 10, 20, 50, 50, 0, 0);
    EXPECT_TRUE(r.Pages().back().empty()) << "an empty field prints nothing";

    image::TBitmap logo; // 300 x 200 px at 72 dpi
    logo.picture = QImage(300, 200, QImage::Format_RGB32);
    logo.picture.fill(Qt::gray);
    ds.Edit();
    field->SetAsBytes(logo.SaveToBmp());
    ds.Post();
    struct Case {
        double maxW, maxH;
        QRectF expected;
    } cases[] = {
        {0, 0, QRectF(10, 20 + 25 - 50 / 3.0, 50, 100 / 3.0)},       // enlarged to the box
        {20, 20, QRectF(10 + 15, 20 + 25 - 20 / 3.0, 20, 40 / 3.0)}, // then within the maxima
        // within both maxima: its own printed size, centred on the box
        {200, 200,
         QRectF(35 - 150 / 72.0 * 25.4, 45 - 100 / 72.0 * 25.4, 300 / 72.0 * 25.4,
                200 / 72.0 * 25.4)},
    };
    // The picture is 3:2. In the 50 x 50 box at (10, 20) it becomes 50 x 33.3 with its top at
    // 28.3. Maxima of 20 give 20 x 13.3. Maxima of 200 leave 105.8 x 70.6 around the centre (35,
    // 45), so the left edge is at -17.9, outside the box.
    for (const auto &c : cases) {
        StampaImmagineCampo(r, field, 10, 20, 50, 50, c.maxW, c.maxH);
        const DrawOp &op = r.Pages().back().back();
        ASSERT_EQ(op.kind, DrawOp::Image);
        EXPECT_NEAR(op.rect.left(), c.expected.left(), 1e-9) << c.maxW;
        EXPECT_NEAR(op.rect.top(), c.expected.top(), 1e-9) << c.maxW;
        EXPECT_NEAR(op.rect.width(), c.expected.width(), 1e-9) << c.maxW;
        EXPECT_NEAR(op.rect.height(), c.expected.height(), 1e-9) << c.maxW;
    }
}

// The export may change the name it is given: an extension .PDF is kept in its case, another is
// replaced by .pdf. Callers must go on with the returned name.
TEST(EsportaReportPDF, WritesPdfAUnderTheNameWithTheEngineExtension)
{
    QTemporaryDir dir;
    TRvSystem rv;
    rv.OnPrint = [](TBaseReport &r) { r.PrintXY(20, 30, QStringLiteral("Preliminare")); };
    struct Case {
        const char *given, *written;
    } cases[] = {{"2026.03.04.PRELIMINARE.PDF", "2026.03.04.PRELIMINARE.PDF"},
                 {"proposta.tmp", "proposta.pdf"}};
    for (const auto &c : cases) {
        const QString written = EsportaReportPDF(rv, dir.filePath(QString::fromUtf8(c.given)));
        EXPECT_EQ(written, dir.filePath(QString::fromUtf8(c.written)));
        ASSERT_TRUE(QFile::exists(written));
        QPDF pdf;
        pdf.processFile(QFile::encodeName(written).constData());
        // A PDF/A file declares its output intents in the document catalogue, which makes this a
        // sign that the option was really on.
        EXPECT_TRUE(pdf.getRoot().getKey("/OutputIntents").isArray());
    }
    EXPECT_FALSE(rv.pdfA) << "the report system is left as it was";
}

// Each call writes one cell and moves col on by one, so a row is filled by repeated calls with the
// same variable.
TEST(ScriviCellaXLS, WritesTitlesAmountsAndFramedMerges)
{
    sheet::TSpreadSheet book;
    int col = 0;
    ScriviCellaXLS(book, 0, QStringLiteral("CALCOLO IMPOSTE"), 0, col, sheet::HAlign::Center, 0, 12,
                   csGrassetto, 0xFFFFFF, 0, 0, 0, 0, 0, true, 13, 0, 1, false, false);
    // The title spans columns 0 to 13, yet col moves on by one only; set it again before writing
    // beside or below a merge.
    EXPECT_EQ(col, 1);
    col = 0;
    ScriviCellaXLS(book, 0, QStringLiteral("Valore imponibile:"), 1, col, sheet::HAlign::Left,
                   0xFF0000, 8, csCorsivo, 0xDDDDDD, 0, 1, 2, 0, 0, false, 0, 0, 0, true, false);
    ScriviCellaXLS(book, 0, QStringLiteral("150.000,00"), 1, col, sheet::HAlign::Right, 0, 8, 0,
                   0xFFFFFF, 102, 1, 1, 1, 1, false, 0, 0, 0, false, true);
    ScriviCellaXLS(book, 0, QStringLiteral("=B2*0,09"), 1, col, sheet::HAlign::Right, 0, 8, 0,
                   0xFFFFFF, 101, 0, 0, 0, 0, false, 0, 0, 0, false, true);
    EXPECT_EQ(col, 3);

    const sheet::TSheet &s = book.Sheet(0);
    ASSERT_EQ(s.MergedCells().size(), 1u);
    EXPECT_EQ(s.MergedCells()[0].lastColumn, 13);
    // The frame must be on all fourteen cells, the covered ones included, since borders are stored
    // cell by cell.
    for (int c = 0; c <= 13; ++c) {
        const sheet::Cell *cell = s.FindCell(0, c);
        ASSERT_NE(cell, nullptr) << c;
        EXPECT_EQ(cell->style.borderTop, 1) << c;
        EXPECT_EQ(cell->style.borderLeft, 1) << c;
    }
    const sheet::Cell *caption = s.FindCell(1, 0);
    EXPECT_EQ(caption->style.fontColour, 0xFF0000u);
    EXPECT_EQ(caption->style.background, std::optional<QRgb>(0xDDDDDD));
    EXPECT_TRUE(caption->style.italic);
    EXPECT_TRUE(caption->style.wrap);
    EXPECT_EQ(caption->style.vAlign, sheet::VAlign::Center);
    EXPECT_EQ(caption->style.borderBottom, 2);
    EXPECT_EQ(caption->style.borderLeft, 0);
    const sheet::Cell *amount = s.FindCell(1, 1);
    EXPECT_EQ(amount->kind, sheet::Cell::Number);
    // The last flag asks for a number: in "150.000,00" the points group thousands and the comma is
    // decimal.
    EXPECT_DOUBLE_EQ(amount->number, 150000);
    EXPECT_EQ(amount->style.builtinFormat, 4);
    // White, 0xFFFFFF, is stored as no background at all.
    EXPECT_FALSE(amount->style.background.has_value());
    const sheet::Cell *tax = s.FindCell(1, 2);
    EXPECT_EQ(tax->kind, sheet::Cell::Formula);
    EXPECT_EQ(tax->style.numberFormat, QStringLiteral("#,#0.0"));
    // Typed as the Italian control read it: the comma is the decimal mark,
    // so the file holds 0.09 and the value computed with it.
    EXPECT_EQ(tax->text, QStringLiteral("B2*0.09"));
    // B2 is the amount at row 1, column 1 counted from zero: 150000 * 0.09 = 13500.
    EXPECT_EQ(sheet::evaluateFormula(s, tax->text),
              (sheet::FormulaValue{sheet::FormulaValue::Number, 13500, {}}));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("riepilogo.xlsx"));
    book.SaveToFile(file);
    const QString xml = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<mergeCell ref=\"A1:N1\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>150000</v>")));
    // The computed value is saved beside the formula, so a reader that does not recalculate still
    // has it.
    EXPECT_TRUE(xml.contains(QStringLiteral("<f>B2*0.09</f><v>13500</v>"))) << xml.toStdString();
}
