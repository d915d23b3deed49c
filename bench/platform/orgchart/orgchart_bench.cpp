// A chart of 1,000 nodes (40 parties, each with 3 lots of 3 properties
// holding two portions): laid out from a fresh model and painted whole.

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

void BM_LayOutAndPaint1000Nodes(benchmark::State &state)
{
    QStandardItemModel model;
    OrgChart chart;
    chart.setKeyColumn(1);
    chart.setModel(&model);
    for (auto _ : state) {
        fill(model); // a reset model: the chart lays itself out again
        const QImage picture = chart.picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = chart.chartRect().width();
}
BENCHMARK(BM_LayOutAndPaint1000Nodes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
