// The printable form: each record's text drawn in its box, at the size its
// table asks for or shrunk to fit, aligned as the records before it say.

#include "modulo_fixture.h"

#include "compose/compila_modulo_pdf.h"
#include "platform/pdf/pdf_editor.h"
#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"

#include <QFileInfo>
#include <QFontMetricsF>

namespace
{

// Fills forms with drawn text instead of fields, then reads the text runs back from the saved PDF
// and compares their content, size and place. The helpers measure with the same bold font as the
// form, so the expected positions follow from the metrics and not from fixed numbers. caselle()
// gives the runs of one page in the order of the records, which lets them be compared by index.
// The later tests cover a table without the shrink column, the spread of records over the pages
// and a form with nothing to fill in. Runs are in points and tables in millimetres, hence the
// factor.
constexpr double kMmPerPoint = 25.4 / 72;
const QString kCourier = QStringLiteral("Courier New");

double larghezza(const QString &text, double size)
{
    return pdf::textWidthMm(kCourier, true, size, text);
}

// The depth below the baseline, in millimetres. A run is placed by its baseline, so this leads
// there from the bottom of the box; the layout device keeps the measure independent of the screen.
double discesa(double size)
{
    QFont font = report::reportFont(kCourier, size);
    font.setBold(true);
    return report::dotsToMm(QFontMetricsF(font, report::layoutDevice()).descent());
}

struct Atteso {
    double size;
    int align; // 0 left, 1 centred, 2 right
};

} // namespace

TEST_F(ModuloTest, PrintableRecordsLandInTheirBoxesAtTheirSizes)
{
    // Sixty wide letters cannot fit into 2 mm at any size, so shrinking has to stop at its lower
    // limit.
    const QString lungo = QString(60, QLatin1Char('W'));
    const QString otto = QStringLiteral("OTTOPUNTI");
    struct Caso {
        Posizione pos;
        Atteso atteso;
    };
    // The order of the rows matters, since a row without a known alignment takes that of the row
    // above: moving one changes what the next expects. The number after the alignment asks for the
    // size: -1 gives 7 points, 0 and -2 give 10. The last value is DASCANDIRE, and only false lets
    // the text shrink.
    const std::vector<Caso> casi = {
        // No GIUSTIFICA yet: left.
        {{"ROSSI", 20, 15, 60, "", 0, false}, {10, 0}},
        {{"DESTRA", 30, 15, 60, "DESTRA", 0, true}, {10, 2}},
        // An empty or unknown alignment keeps the one before.
        {{"ANCORA", 40, 15, 60, "", 0, true}, {10, 2}},
        {{"PURE", 50, 15, 60, "ALTRO", -1, true}, {7, 2}},
        {{"CENTRO", 60, 15, 60, "CENTRO", -2, true}, {10, 1}},
        {{"SINISTRA", 70, 15, 60, "SINISTRA", -1, false}, {7, 0}},
        // Exactly as wide as its box at 10 points: not shrunk.
        {{"ESATTO", 80, 15, larghezza("ESATTO", 10), "", 0, false}, {10, 0}},
        // As wide as its box at 8 points: shrinking goes on to 7.
        {{otto, 90, 15, larghezza(otto, 8), "", 0, false}, {7, 0}},
        // Never below 1 point.
        {{lungo, 100, 15, 2, "", 0, false}, {1, 0}},
        // DASCANDIRE true: too wide, but kept.
        {{"LARGHISSIMO", 110, 15, 5, "", 0, true}, {10, 0}},
        // Accented capitals.
        {{"CITTÀ È", 120, 15, 60, "CENTRO", 0, true}, {10, 1}},
    };
    std::vector<Posizione> righe;
    for (const auto &c : casi)
        righe.push_back(c.pos);
    auto posizioni = tabellaPosizioni(righe);
    ASSERT_TRUE(
        CompilaModuloPDF(*posizioni, modello(1), QStringLiteral("MODELLO69"), 2, false, 1, false));
    // A filling that goes well asks nothing and, with the last argument false, opens nothing.
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_TRUE(opener.files.isEmpty());

    const QString out = uscita(QStringLiteral("MODELLO69_2.PDF"));
    const auto runs = caselle(out, 1);
    // One run for each record; the loop below indexes both lists with i, so a different count has
    // to stop the test here.
    ASSERT_EQ(runs.size(), casi.size());
    for (size_t i = 0; i < casi.size(); ++i) {
        const Posizione &p = casi[i].pos;
        const Atteso &a = casi[i].atteso;
        SCOPED_TRACE(p.stringa.toStdString());
        const auto &run = runs[i];
        EXPECT_EQ(run.text, p.stringa);
        EXPECT_NEAR(run.size, a.size, 0.01);
        // Measured at the final size, because a shrunk text is aligned by its shrunk width.
        const double w = larghezza(p.stringa, a.size);
        // For a box at column 15 and 60 wide, a right-aligned text ends at 75 and a centred one
        // has its middle at 45.
        const double x = a.align == 0   ? p.colonna
                         : a.align == 1 ? p.colonna + (p.dim - w) / 2
                                        : p.colonna + p.dim - w;
        EXPECT_NEAR(run.x * kMmPerPoint, x, 0.2);
        // The box: top RIGA - (h / 2 + 0.3), height h + 1, text on its bottom.
        const double h = pdf::textHeightMm(kCourier, true, a.size);
        // This comes to row + h / 2 + 0.7, less the descent, counted from the top of the page.
        EXPECT_NEAR(run.y * kMmPerPoint, p.riga - (h / 2 + 0.3) + h + 1 - discesa(a.size), 0.2);
    }
    // Guards the OTTOPUNTI row: if both sizes had the same width, going on to 7 would gain
    // nothing.
    EXPECT_LT(larghezza(otto, 7), larghezza(otto, 8));
}

TEST_F(ModuloTest, WithoutTheShrinkColumnNothingShrinks)
{
    // The text is far wider than 5 mm and the record says false, which would shrink it if the
    // column were there to hold it.
    auto posizioni = tabellaPosizioni({{"TROPPOLUNGO", 50, 20, 5, "", 0, false}}, Colonne::Base);
    ASSERT_TRUE(
        CompilaModuloPDF(*posizioni, modello(1), QStringLiteral("MODELLO69"), 1, false, 1, false));
    const auto runs = caselle(uscita(QStringLiteral("MODELLO69_1.PDF")), 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].size, 10, 0.01);
}

TEST_F(ModuloTest, EveryPageGetsEveryRecordButTheF23KeepsItsLastThreeOnTheFirst)
{
    const QStringList testi{"A", "B", "C", "D", "E"};
    std::vector<Posizione> righe;
    // Rows 10 mm apart, from 30 to 70, keep the texts from overlapping.
    for (int i = 0; i < testi.size(); ++i)
        righe.push_back({testi[i], 30.0 + 10 * i, 20, 30, "", 0, true});
    // Of five records the F23 holds back the last three, so its second and third pages show only A
    // and B; the other form repeats all five.
    const struct {
        const char *nome;
        QStringList pagina2;
    } casi[] = {{"MODELLOF23", {"A", "B"}}, {"MODELLOF24", testi}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto posizioni = tabellaPosizioni(righe);
        ASSERT_TRUE(CompilaModuloPDF(*posizioni, modello(3), QString::fromLatin1(c.nome), 1, false,
                                     3, false));
        const QString out = uscita(QString::fromLatin1(c.nome) + "_1.PDF");
        for (int page = 1; page <= 3; ++page) {
            QStringList drawn;
            for (const auto &r : caselle(out, page))
                drawn << r.text;
            EXPECT_EQ(drawn, page == 1 ? testi : c.pagina2) << page;
        }
    }
}

TEST_F(ModuloTest, AnEmptyTableOrNoPagesGivesTheTemplateUnderTheUsualName)
{
    // Two ways to have nothing to write: no records for three pages, and two records for no pages.
    // The second asks for the editable form, so both kinds are covered.
    const struct {
        int records, pages;
    } casi[] = {{0, 3}, {2, 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.records);
        std::vector<Posizione> righe(size_t(c.records), Posizione{"X", 40, 20, 30});
        auto posizioni = tabellaPosizioni(righe);
        ASSERT_TRUE(CompilaModuloPDF(*posizioni, modello(3), QStringLiteral("MODELLOF23"), 1,
                                     c.records > 0, c.pages, false));
        const QString out = uscita(QStringLiteral("MODELLOF23_1.PDF"));
        pdf::PdfDocument doc(out);
        // The page count passed in limits the filling and not the output: with 0 the template's
        // three pages are still there.
        ASSERT_EQ(doc.PageCount(), 3);
        for (int page = 1; page <= 3; ++page) {
            EXPECT_TRUE(caselle(out, page).empty());
            // The template's own text may come back in several runs, so they are joined before
            // comparing; anything extra on the page would show up as well.
            QString shown;
            for (const auto &r : doc.TextRuns(page))
                shown += r.text;
            EXPECT_EQ(shown, QStringLiteral("PAGINA %1").arg(page));
        }
    }
}
