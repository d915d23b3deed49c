// Redrawing a drawing of 100,000 lines in a 1280 x 800 window, as the
// viewer does on every pan and zoom.

#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A floor plan's density: short lines of a dozen colours over 1000 x 600,
// read from DXF text as the viewer reads its files.
cad::Scene plan()
{
    QByteArray dxf = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 100000; ++i) {
        const double x = std::fmod(i * 7.31, 1000), y = std::fmod(i * 3.77, 600);
        const double a = i * 0.7;
        dxf += "  0\nLINE\n  8\n0\n 62\n" + QByteArray::number(1 + i % 12) + "\n 10\n" +
               QByteArray::number(x) + "\n 20\n" + QByteArray::number(y) + "\n 11\n" +
               QByteArray::number(x + 8 * std::cos(a)) + "\n 21\n" +
               QByteArray::number(y + 8 * std::sin(a)) + "\n";
    }
    dxf += "  0\nENDSEC\n  0\nEOF\n";
    return cad::Expand(*cad::ReadDxf(dxf));
}

void RedrawHundredThousandLines(benchmark::State &state)
{
    static const cad::Scene scene = plan();
    QImage window(1280, 800, QImage::Format_RGB32);
    const cad::ViewTransform view = cad::FitView(scene.extents, QSizeF(window.size()));
    for (auto _ : state) {
        window.fill(Qt::white);
        QPainter painter(&window);
        cad::Render(painter, scene, view, QRectF(window.rect()));
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

} // namespace

BENCHMARK(RedrawHundredThousandLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
