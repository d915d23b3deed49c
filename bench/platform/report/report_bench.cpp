// The report layer against drawing the same page content straight on a
// QPdfWriter: 50 pages of rows printed through a tab set of four bordered
// cells (the first shaded), with a header and a "Pagina n di m" footer.

#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_system.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace report;

namespace
{

// Both sides stop at this page count: the layer through its CurrentPage() test, the direct version
// through its page loop.
constexpr int kPages = 50;
// Cell widths in millimetres. They add up to 180, so with the first cell starting at 15 the last
// one ends at 195, the right edge used by the direct version.
constexpr double kWidths[] = {60, 50, 40, 30};

// Both benchmarks take their texts from here, so they measure and draw the same strings. Row 20,
// column 0 gives "Cella 20.0 Foglio 27", since 140 % 113 is 27.
QString cellText(int row, int col)
{
    return QStringLiteral("Cella %1.%2 Foglio %3").arg(row).arg(col).arg(row * 7 % 113);
}

// The static directory is made on first use and stays until the process ends, so its creation
// falls outside the timed loops.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// With documentInfo set, the whole job goes through rv.Execute; without it, the same callbacks are
// driven by hand and the pages go to writePdf with only the title.
void ThroughReportLayer(benchmark::State &state, bool documentInfo)
{
    const QString file = folder().filePath(QStringLiteral("layer.pdf"));
    int rowsPrinted = 0;
    for (auto _ : state) {
        TRvSystem rv;
        rv.info = {QStringLiteral("Calcolo delle imposte"), QStringLiteral("Morvel"),
                   QStringLiteral("Lantica"), QStringLiteral("Morvel"), QString()};
        // Header and footer are printed in the small font first. The body font, section bottom and
        // start line are set last, because the rows that follow depend on them.
        rv.OnNewPage = [](TBaseReport &r) {
            r.SetFont(QStringLiteral("Arial"), 7);
            r.SetLineTop(r.TopMargin());
            r.PrintLeft(QStringLiteral("CALCOLO IMPOSTE TRASFERIMENTO"), r.LeftMargin());
            r.SetLineTop(r.PageHeight() - r.BottomMargin() - r.LineHeight());
            // The layer is given a macro for the page total, as the pages are still being produced
            // here; the direct version can print kPages at once.
            r.PrintRight(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro,
                         r.PageWidth() - r.RightMargin());
            r.SetFont(QStringLiteral("Arial"), 9);
            r.SetSectionBottom(r.PageHeight() - r.BottomMargin() - 6);
            r.SetLineTop(r.TopMargin() + 10);
        };
        rv.OnPrint = [&](TBaseReport &r) {
            r.ClearTabs();
            // Only the first tab has an explicit position, 15; the others pass NA. The last column
            // is right-justified and only the first is shaded, as in the direct version.
            for (int c = 0; c < 4; ++c)
                r.SetTab(c == 0 ? 15 : NA, c == 3 ? Justify::Right : Justify::Left, kWidths[c], 1,
                         BOXLINEALL, c == 0 ? 10 : 0);
            int row = 0;
            // Before page 50 the rows go on whatever space is left. On page 50 they stop once
            // LinesLeft() is 1 or less, so the report does not run on to another page.
            while (r.CurrentPage() < kPages || r.LinesLeft() > 1) {
                for (int c = 0; c < 4; ++c)
                    r.PrintTab(cellText(row, c));
                r.NewLine();
                ++row;
            }
            rowsPrinted = row;
        };
        if (documentInfo) {
            rv.Execute(file);
        } else {
            // OnNewPage has to be in place before Start, and the pages are taken for writing only
            // after Finish.
            TBaseReport r(rv.setup);
            r.OnNewPage = rv.OnNewPage;
            r.Start();
            rv.OnPrint(r);
            r.Finish();
            writePdf(file, rv.setup, r.Pages(), false, rv.info.title);
        }
    }
    // The counter holds the rows of the last document, not a sum over iterations, so it can be
    // compared with the direct version's to see that both did equal work.
    state.counters["rows"] = rowsPrinted;
}

// The same texts, cells, shading and lines drawn by hand on the device.
void StraightOnQPdfWriter(benchmark::State &state)
{
    const QString file = folder().filePath(QStringLiteral("direct.pdf"));
    int row = 0;
    for (auto _ : state) {
        QPdfWriter writer(file);
        // The writer must use the same resolution that mmToDots converts to, or every position and
        // width below would be scaled wrongly.
        writer.setResolution(FixedResolutionDevice::kDpi);
        // With zero margins the painter's origin is the corner of the sheet, so positions are
        // measured from the paper's edge.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter p(&writer);
        const QFont small = reportFont(QStringLiteral("Arial"), 7);
        const QFont body = reportFont(QStringLiteral("Arial"), 9);
        // Metrics are taken against the writer so that widths and heights come out in its dots and
        // not in those of the screen.
        const QFontMetricsF smallMetrics(small, &writer), bodyMetrics(body, &writer);
        const double line = bodyMetrics.lineSpacing();
        const double left = mmToDots(15), right = mmToDots(195), top = mmToDots(15);
        // Rows end at 276 mm: the A4 height less a 15 mm margin and 6 mm kept for the footer.
        const double bottom = mmToDots(297 - 15 - 6);
        const QPen pen(Qt::black, mmToDots(0.15));
        row = 0;
        for (int page = 1; page <= kPages; ++page) {
            // A QPdfWriter already has its first page open, so calling newPage for page 1 would
            // leave a blank sheet in front.
            if (page > 1)
                writer.newPage();
            p.setFont(small);
            p.setPen(Qt::black);
            // drawText takes the baseline, so the ascent is added to get from the top of the line
            // to it.
            p.drawText(QPointF(left, top + smallMetrics.ascent()),
                       QStringLiteral("CALCOLO IMPOSTE TRASFERIMENTO"));
            const QString footer = QStringLiteral("Pagina %1 di %2").arg(page).arg(kPages);
            p.drawText(
                QPointF(right - smallMetrics.horizontalAdvance(footer),
                        mmToDots(297 - 15) - smallMetrics.lineSpacing() + smallMetrics.ascent()),
                footer);
            p.setFont(body);
            // A row is drawn only if it fits whole above the bottom. The row number carries on
            // from page to page.
            for (double y = top + mmToDots(10); y + line <= bottom; y += line, ++row) {
                double x = left;
                for (int c = 0; c < 4; ++c) {
                    const double w = mmToDots(kWidths[c]);
                    const QRectF cell(x, y, w, line);
                    if (c == 0)
                        p.fillRect(cell, QColor(230, 230, 230));
                    p.setPen(pen);
                    // Every cell draws its four sides, so an edge shared by two neighbours is
                    // drawn twice.
                    p.drawLine(cell.topLeft(), cell.bottomLeft());
                    p.drawLine(cell.topRight(), cell.bottomRight());
                    p.drawLine(cell.topLeft(), cell.topRight());
                    p.drawLine(cell.bottomLeft(), cell.bottomRight());
                    const QString text = cellText(row, c);
                    const double tx =
                        c == 3 ? cell.right() - mmToDots(1) - bodyMetrics.horizontalAdvance(text)
                               : cell.left() + mmToDots(1);
                    p.setPen(Qt::black);
                    p.drawText(QPointF(tx, y + bodyMetrics.ascent()), text);
                    x += w;
                }
            }
        }
        // Ending the painter completes the PDF, which keeps that work inside the measured
        // iteration.
        p.end();
    }
    state.counters["rows"] = row;
}

} // namespace

BENCHMARK(StraightOnQPdfWriter)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(ThroughReportLayer, layer, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(ThroughReportLayer, with_document_info, true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is built, so this must come first;
    // the benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
