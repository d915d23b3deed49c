// Text boxes drawn on a page, the measures they are laid out with, page
// sizes, and the form-field details of the official forms: standard fonts,
// check styles, printability, calculation order and fields placed twice.

#include "pdf_readback.h"
#include "synthetic_pdf.h"

#include "platform/pdf/pdf_editor.h"
#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

// A point is 1/72 inch and an inch 25.4 mm, so 10 points make about 3.53 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// Gives each test a temporary directory of its own. GoogleTest makes a new fixture object for
// every test, so tests can use the same file names without meeting, and the directory goes away
// with the fixture.
class TextBoxFieldTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Writes `pages` identical A4 pages that carry the word "Modulo" and returns the path. The
    // file name is fixed, so a second call within one test would overwrite the first file.
    QString a4Page(int pages = 1)
    {
        std::vector<SyntheticPage> list;
        for (int i = 0; i < pages; ++i) {
            SyntheticPage page("BT /F1 10 Tf 72 720 Td (Modulo) Tj ET");
            // 210 by 297 mm in points: 210 / 25.4 * 72 = 595.276 and 297 / 25.4 * 72 = 841.89.
            page.mediaBox = {0, 0, 595.276, 841.89};
            list.push_back(page);
        }
        const QString file = path("modulo.pdf");
        writeSyntheticPdf(file, list);
        return file;
    }
};

// Matches the whole text of a run and returns the first hit or null. The pointer is valid as long
// as the vector that was passed in.
const TextRun *runWithText(const std::vector<TextRun> &runs, const QString &text)
{
    for (const auto &r : runs)
        if (r.text == text)
            return &r;
    return nullptr;
}

} // namespace

TEST(TextMeasures, CourierBoldHasCourierAdvancesAndItsOwnHeight)
{
    // Every character advances 0.6 em, accented capitals included.
    for (const double size : {7.0, 10.0}) {
        SCOPED_TRACE(size);
        // The em in millimetres: 3.528 at 10 points, so the five letters of the word below measure
        // 5 * 0.6 * 3.528 = 10.58 mm.
        const double em = size * kMmPerPoint;
        EXPECT_NEAR(textWidthMm(QStringLiteral("Courier New"), true, size, QStringLiteral("CITTÀ")),
                    5 * 0.6 * em, 0.01);
        EXPECT_NEAR(textWidthMm(QStringLiteral("Courier New"), true, size, QStringLiteral("i")),
                    0.6 * em, 0.01);
        const double h = textHeightMm(QStringLiteral("Courier New"), true, size);
        EXPECT_GT(h, 0.9 * em);
        EXPECT_LT(h, 1.3 * em);
    }
    // Height per point must be the same at both sizes, that is, the height grows linearly and is
    // not rounded to coarse steps.
    EXPECT_NEAR(textHeightMm(QStringLiteral("Courier New"), true, 7) / 7,
                textHeightMm(QStringLiteral("Courier New"), true, 10) / 10, 0.001);
}

TEST_F(TextBoxFieldTest, TextBoxesAlignAcrossAndStandOnTheBottom)
{
    struct Case {
        const char *text;
        int align;
        double size;
        double left, top, width;
    };
    // The alignments are 0 for left, 1 for centre and 2 for right. The tops differ so that the
    // boxes do not overlap, and the small size is tried with right and centre alignment too.
    const Case cases[] = {
        {"SINISTRA", 0, 10, 20, 40, 60}, {"CENTRO", 1, 10, 20, 60, 60},
        {"DESTRA", 2, 10, 20, 80, 60},   {"PICCOLO", 2, 7, 100, 100, 50},
        {"CITTÀ È", 1, 7, 100, 120, 30},
    };
    PdfEditor editor(a4Page());
    std::vector<TextBox> boxes;
    for (const auto &c : cases) {
        TextBox box;
        box.rect = QRectF(c.left, c.top, c.width, 5);
        // The source literals are UTF-8. Reading them as Latin-1 would split the accented capitals
        // into two characters and upset both the width and the search.
        box.text = QString::fromUtf8(c.text);
        box.align = c.align;
        box.size = c.size;
        box.bold = true;
        boxes.push_back(box);
    }
    editor.DrawTextBoxes(1, boxes);
    const QString out = path("boxes.pdf");
    editor.Save(out);

    // Joining first lets a box's text be found whole even if it was drawn in several pieces.
    const auto runs = joinAdjacentRuns(PdfDocument(out).TextRuns(1));
    ASSERT_NE(runWithText(runs, QStringLiteral("Modulo")), nullptr) << "the page keeps its content";
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const TextRun *run = runWithText(runs, text);
        ASSERT_NE(run, nullptr);
        const double width = textWidthMm(QStringLiteral("Courier New"), true, c.size, text);
        // At 10 points "CENTRO" is 6 * 0.6 * 3.528 = 12.7 mm wide, so it starts at 20 + (60 -
        // 12.7) / 2 = 43.65 mm. "DESTRA" is as wide and starts at 20 + 60 - 12.7 = 67.3 mm.
        const double expectedX = c.align == 0   ? c.left
                                 : c.align == 1 ? c.left + (c.width - width) / 2
                                                : c.left + c.width - width;
        QFont font = report::reportFont(QStringLiteral("Courier New"), c.size);
        font.setBold(true);
        // The descent is measured on the report's layout device and converted from its dots, since
        // the run's y, a baseline, is compared in millimetres.
        const double descent =
            report::dotsToMm(QFontMetricsF(font, report::layoutDevice()).descent());
        EXPECT_NEAR(run->x * kMmPerPoint, expectedX, 0.2);
        // The descent sits on the bottom edge.
        EXPECT_NEAR(run->y * kMmPerPoint, c.top + 5 - descent, 0.2);
        EXPECT_NEAR(run->size, c.size, 0.01);
        // The boxes name no font family, so this also pins the default. Liberation Mono has the
        // advances of Courier New, which is why the widths measured above under that name fit the
        // drawn text.
        EXPECT_TRUE(run->font.contains(QStringLiteral("LiberationMono-Bold")))
            << run->font.toStdString();
    }
}

TEST_F(TextBoxFieldTest, PageSizeReplacesEveryBox)
{
    SyntheticPage page("BT /F1 10 Tf 72 720 Td (Lettera) Tj ET");
    // Smaller than the default 612 by 792 media box, so that the page starts out with two
    // different boxes.
    page.cropBox = {10, 10, 600, 780};
    writeSyntheticPdf(path("lettera.pdf"), {page});
    PdfEditor editor(path("lettera.pdf"));
    editor.SetPageSize(1, QSizeF(210, 297));
    editor.Save(path("a4.pdf"));
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path("a4.pdf")).constData());
    // qpdf's page list counts from 0, while the editor calls this page 1.
    auto object = QPDFPageDocumentHelper(pdf).getAllPages()[0].getObjectHandle();
    const auto box = object.getKey("/MediaBox").getArrayAsRectangle();
    EXPECT_NEAR(box.llx, 0, 0.001);
    EXPECT_NEAR(box.lly, 0, 0.001);
    EXPECT_NEAR(box.urx, 595.276, 0.01);
    EXPECT_NEAR(box.ury, 841.89, 0.01);
    // A crop box left behind would go on cutting the visible page to its old size, whatever the
    // new media box says.
    EXPECT_FALSE(object.hasKey("/CropBox"));
}

TEST_F(TextBoxFieldTest, FieldsNameTheirStandardFontAndDrawWithIt)
{
    PdfEditor editor(a4Page());
    FormField field;
    field.name = QStringLiteral("CAMPO1_0");
    field.rect = QRectF(20, 30, 60, 5);
    field.value = QStringLiteral("CITTÀ");
    field.standardFont = QStringLiteral("Courier-Bold");
    // In a default appearance, size 0 asks the viewer to choose a size that fits, hence the "0.000
    // Tf" expected below.
    field.fontSize = 0;
    editor.AddFormField(field);
    editor.Save(path("font.pdf"));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path("font.pdf")).constData());
    auto fields = QPDFAcroFormDocumentHelper(pdf).getFormFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].getDefaultAppearance(), "/CoBo 0.000 Tf 0.000 0.000 0.000 rg");
    // The font name in the default appearance is a key into the form's /DR resources. Without an
    // entry there, a viewer could not resolve /CoBo when it redraws the field.
    auto fonts = pdf.getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font");
    EXPECT_EQ(fonts.getKey("/CoBo").getKey("/BaseFont").getName(), "/Courier-Bold");
    EXPECT_EQ(fields[0].getValueAsString(), "CITTÀ");
    auto appearance = fields[0].getObjectHandle().getKey("/AP").getKey("/N");
    // This decoding level undoes general filters such as Flate, so the operators can be searched
    // as plain text.
    const auto data = appearance.getStreamData(qpdf_dl_generalized);
    // The buffer is not a terminated string, so its size has to be passed along.
    const std::string content(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    EXPECT_NE(content.find("/CoBo"), std::string::npos) << content;
    // The appearance shows the accented capital without the viewer's help.
    EXPECT_TRUE(pageText(path("font.pdf"), 1).contains(QStringLiteral("CITTÀ")));
}

TEST_F(TextBoxFieldTest, CheckStylesPrintabilityAndCalculationOrder)
{
    PdfEditor editor(a4Page());
    // The mark is the character that should stand both in the field's caption and in its drawn
    // "on" state.
    const struct {
        const char *name;
        FormField::CheckStyle style;
        const char *mark;
    } checks[] = {{"SPUNTA", FormField::Check, "4"},
                  {"CROCE", FormField::Cross, "8"},
                  {"CERCHIO", FormField::Circle, "l"}};
    for (const auto &c : checks) {
        FormField box;
        box.kind = FormField::CheckBox;
        box.name = QString::fromLatin1(c.name);
        box.rect = QRectF(20, 40, 5, 5);
        box.checkStyle = c.style;
        editor.AddFormField(box);
    }
    // The expected values are annotation flags: 2 hides the widget and 4 lets it print. A field
    // that is both hidden and printable therefore has 2 + 4 = 6.
    const struct {
        const char *name;
        bool hidden, printable;
        int flags;
    } visibility[] = {{"VISIBILE", false, true, 4},
                      {"NONSTAMPATO", false, false, 0},
                      {"NASCOSTO", true, true, 6},
                      {"NASCOSTO-NONSTAMPATO", true, false, 2}};
    for (const auto &v : visibility) {
        FormField f;
        f.name = QString::fromLatin1(v.name);
        f.rect = QRectF(20, 60, 30, 5);
        f.hidden = v.hidden;
        f.printable = v.printable;
        editor.AddFormField(f);
    }
    // Explicit places: C goes first although it was made last; B has no
    // calculation yet takes its place; A joins at the end.
    const struct {
        const char *name;
        int order;
        const char *script;
    } calculated[] = {{"A", -1, "1"}, {"B", 0, ""}, {"C", 0, "3"}};
    for (const auto &c : calculated) {
        FormField f;
        f.name = QString::fromLatin1(c.name);
        f.rect = QRectF(20, 80, 30, 5);
        f.calcOrder = c.order;
        f.calculate = QString::fromLatin1(c.script);
        editor.AddFormField(f);
    }
    editor.Save(path("stili.pdf"));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path("stili.pdf")).constData());
    // Holds each field's own dictionary. The widget keys /MK, /AP and /F can be read from it
    // because these fields are placed once and share one dictionary with their widget; a field
    // placed again keeps its widgets under /Kids.
    std::map<std::string, QPDFObjectHandle> byName;
    for (auto &f : QPDFAcroFormDocumentHelper(pdf).getFormFields())
        byName.emplace(f.getFullyQualifiedName(), f.getObjectHandle());
    for (const auto &c : checks) {
        SCOPED_TRACE(c.name);
        auto field = byName.at(c.name);
        // The caption serves viewers that rebuild the appearance, while the stream checked next is
        // what gets shown as it stands, so the two must agree.
        EXPECT_EQ(field.getKey("/MK").getKey("/CA").getStringValue(), c.mark);
        const auto data =
            field.getKey("/AP").getKey("/N").getKey("/Yes").getStreamData(qpdf_dl_generalized);
        const std::string drawn(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
        EXPECT_NE(drawn.find(std::string("(") + c.mark + ") Tj"), std::string::npos);
    }
    for (const auto &v : visibility) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(byName.at(v.name).getKey("/F").getIntValue(), v.flags);
    }
    auto order = pdf.getRoot().getKey("/AcroForm").getKey("/CO");
    ASSERT_EQ(order.getArrayNItems(), 3);
    const char *expected[] = {"C", "B", "A"};
    // Comparing object numbers proves that the entry refers to the very field object, not to a
    // copy with the same contents.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order.getArrayItem(i).getObjGen(), byName.at(expected[i]).getObjGen()) << i;
}

TEST_F(TextBoxFieldTest, ANamePlacedAgainIsAnotherWidgetOfTheSameField)
{
    PdfEditor editor(a4Page(3));
    for (int page = 1; page <= 3; ++page) {
        FormField total;
        total.name = QStringLiteral("ERARIO-TOTALE-DEBITI");
        total.page = page;
        total.rect = QRectF(150, 100, 30, 5);
        // Pages 2 and 3 offer a different value, so the checks can tell whether a later placement
        // overwrites the first.
        total.value = page == 1 ? QStringLiteral("120,00") : QStringLiteral("altro");
        total.calculate = QStringLiteral("AFSimple_Calculate(\"SUM\", new Array (\"A\"));");
        // The place asked for changes from 0 to 2 with the page, yet the field must be listed once
        // in the calculation order.
        total.calcOrder = page - 1;
        total.standardFont = QStringLiteral("Courier-Bold");
        editor.AddFormField(total);
        // A second repeated name, with neither script nor place set, shows that such a field stays
        // out of /CO.
        FormField addend;
        addend.name = QStringLiteral("A");
        addend.page = page;
        addend.rect = QRectF(150, 80, 30, 5);
        editor.AddFormField(addend);
    }
    editor.Save(path("copie.pdf"));

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path("copie.pdf")).constData());
    auto acro = pdf.getRoot().getKey("/AcroForm");
    auto fields = acro.getKey("/Fields");
    ASSERT_EQ(fields.getArrayNItems(), 2) << "one field per name";
    QPDFObjectHandle total;
    // The order of the two fields is not assumed: the total is picked out by its name.
    for (int i = 0; i < 2; ++i) {
        auto field = fields.getArrayItem(i);
        SCOPED_TRACE(field.getKey("/T").getUTF8Value());
        auto kids = field.getKey("/Kids");
        ASSERT_EQ(kids.getArrayNItems(), 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(kids.getArrayItem(k).getKey("/Parent").getObjGen(), field.getObjGen());
            // A kid with a /T of its own would be a separate child field, with a longer qualified
            // name, instead of a widget of this one.
            EXPECT_FALSE(kids.getArrayItem(k).hasKey("/T"));
        }
        if (field.getKey("/T").getUTF8Value() == "ERARIO-TOTALE-DEBITI")
            total = field;
    }
    // Stops here if no field had the expected name and the handle was never set.
    ASSERT_TRUE(total.isDictionary());
    EXPECT_EQ(total.getKey("/V").getUTF8Value(), "120,00") << "the first value stays";
    auto order = acro.getKey("/CO");
    ASSERT_EQ(order.getArrayNItems(), 1);
    EXPECT_EQ(order.getArrayItem(0).getObjGen(), total.getObjGen());
    // Each page has its own widget showing the field's value.
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        // One widget for the total and one for "A".
        EXPECT_EQ(pages[size_t(p)].getObjectHandle().getKey("/Annots").getArrayNItems(), 2);
        EXPECT_TRUE(pageText(path("copie.pdf"), p + 1).contains(QStringLiteral("120,00")));
    }
}
