// Text runs of a ten-page survey-like PDF: the kit's own command against
// pdftotext -bbox, each run as a whole process.

#include "run_process.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Ten landscape pages of 45 table rows of 8 cells each, every cell shown by
// its own positioning and Tj, as the cadastre prints its surveys.
QString surveyPdf()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("visura.pdf"));
    if (QFile::exists(path))
        return path;
    QPDF pdf;
    pdf.emptyPDF();
    auto font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    const char *cells[] = {"1", "SAN LAZZARO", "12", "345", "7", "A/2", "3", "Euro 1.234,56"};
    const double xs[] = {32, 60, 160, 190, 225, 260, 300, 562};
    QPDFPageDocumentHelper pages(pdf);
    for (int p = 0; p < 10; ++p) {
        std::string content;
        for (int row = 0; row < 45; ++row) {
            const double y = 540 - row * 11.5;
            content += "0 0 0 rg BT /F1 7 Tf\n";
            for (int c = 0; c < 8; ++c)
                content += "1 0 0 1 " + std::to_string(xs[c]) + " " + std::to_string(y) + " Tm (" +
                           cells[c] + ") Tj\n";
            content += "ET\n";
        }
        auto resources = QPDFObjectHandle::parse("<< /Font << >> >>");
        resources.getKey("/Font").replaceKey("/F1", font);
        auto page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 842 595] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(page), false);
    }
    // qpdf keeps the name's pointer until the write: the bytes must live.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.setCompressStreams(true);
    writer.write();
    return path;
}

void KitTextRuns(benchmark::State &state)
{
    runProcess(state, {LANTICA_PDF_RUNS, surveyPdf().toStdString()});
}

void PdftotextBbox(benchmark::State &state)
{
    runProcess(state, {"/usr/bin/pdftotext", "-bbox", surveyPdf().toStdString(), "-"});
}

} // namespace

BENCHMARK(PdftotextBbox)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(KitTextRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
