// A chart of 1,000 nodes (parties, each with 3 lots of 3 properties
// holding two portions): laid out from a fresh model, and painted in a
// window or whole into one picture at its natural size (some 70,000
// pixels wide, most of its time the picture's memory).

#include "platform/orgchart/org_chart.h"

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

namespace
{

void fill(QStandardItemModel &model)
{
    model.clear();
    model.setColumnCount(2);
    int key = 0;
    auto add = [&](QStandardItem *parent, const QString &text) {
        QList<QStandardItem *> row{new QStandardItem(text),
                                   new QStandardItem(QString::number(++key))};
        parent->appendRow(row);
        return row.front();
    };
    while (key < 1000) {
        QStandardItem *party = add(model.invisibleRootItem(), QStringLiteral("ROSSI\nMARIO"));
        for (int l = 0; l < 3 && key < 1000; ++l) {
            QStandardItem *lot = add(party, QStringLiteral("LOTTO %1").arg(key));
            for (int p = 0; p < 3 && key < 1000; ++p) {
                QStandardItem *property =
                    add(lot, QStringLiteral("MILANO (MI)\nCF, fgl. 1, num. %1").arg(key));
                for (int q = 0; q < 2 && key < 1000; ++q)
                    add(property, QStringLiteral("Porzione %1").arg(q + 1));
            }
        }
    }
}

// The whole chart into one picture at its natural size, as the export draws it.
void BM_LayOutAndPaint1000Nodes(benchmark::State &state)
{
    QStandardItemModel model;
    OrgChart chart;
    chart.setKeyColumn(1);
    chart.setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        fill(model); // a new model: the chart lays itself out again
        state.ResumeTiming();
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = chart.chartRect().width();
}
// What the page shows with its global view: laid out again and every node
// painted, the whole chart fitted into a window of 1024 x 768.
void BM_LayOutAndPaint1000NodesInView(benchmark::State &state)
{
    QStandardItemModel model;
    OrgChart chart;
    chart.resize(1024, 768);
    chart.setKeyColumn(1);
    chart.setModel(&model);
    chart.setZoomToFit(true);
    QImage canvas(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        fill(model);
        state.ResumeTiming();
        QPainter painter(&canvas);
        chart.render(&painter);
    }
}
BENCHMARK(BM_LayOutAndPaint1000NodesInView)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The layout alone, texts fitted into their nodes.
void BM_LayOut1000Nodes(benchmark::State &state)
{
    QStandardItemModel model;
    OrgChart chart;
    chart.setKeyColumn(1);
    chart.setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        fill(model);
        state.ResumeTiming();
        benchmark::DoNotOptimize(chart.chartRect());
    }
}
BENCHMARK(BM_LayOut1000Nodes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_LayOutAndPaint1000Nodes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
