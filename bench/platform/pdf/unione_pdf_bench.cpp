// Twenty attachment PDFs of five pages each merged into one document with
// an outline entry per attachment, as the technical report merges its
// attachments, against the same pages merged by qpdf's library (what
// qpdf --empty --pages does), both in this process.

#include "platform/pdf/pdf_editor.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kAllegati = 20, kPagine = 5;

QTemporaryDir &cartella()
{
    static QTemporaryDir dir;
    return dir;
}

// A text page of 50 lines, as a scanned letter turned into text would be.
std::string contenutoPagina(int nAllegato, int nPagina)
{
    std::string content = "BT /F1 10 Tf 50 800 Td 12 TL\n";
    for (int riga = 0; riga < 50; ++riga)
        content += "(Allegato " + std::to_string(nAllegato) + " pagina " + std::to_string(nPagina) +
                   " riga " + std::to_string(riga) +
                   " - testo del documento allegato alla relazione) '\n";
    return content + "ET\n";
}

const std::vector<std::string> &allegati()
{
    static std::vector<std::string> files;
    if (!files.empty())
        return files;
    for (int a = 1; a <= kAllegati; ++a) {
        QPDF pdf;
        pdf.emptyPDF();
        auto font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        QPDFPageDocumentHelper pages(pdf);
        for (int p = 1; p <= kPagine; ++p) {
            auto resources = QPDFObjectHandle::parse("<< /Font << >> >>");
            resources.getKey("/Font").replaceKey("/F1", font);
            auto page = pdf.makeIndirectObject(
                QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, contenutoPagina(a, p)));
            pages.addPage(QPDFPageObjectHelper(page), false);
        }
        files.push_back(cartella().filePath(QStringLiteral("allegato%1.pdf").arg(a)).toStdString());
        QPDFWriter writer(pdf, files.back().c_str());
        writer.setCompressStreams(true);
        writer.write();
    }
    return files;
}

void UnioneAllegati(benchmark::State &state)
{
    const QString uscita = cartella().filePath(QStringLiteral("relazione.pdf"));
    for (auto _ : state) {
        pdf::PdfEditor editor;
        pdf::OutlineItem radice{QStringLiteral("RELAZIONE TECNICA"), 1, {}, 0};
        for (const std::string &file : allegati()) {
            radice.children.push_back({QString::fromStdString(file), editor.PageCount() + 1});
            editor.AppendDocument(QString::fromStdString(file));
        }
        editor.SetOutline({radice});
        editor.SetPageMode(pdf::PageMode::UseOutlines);
        editor.Save(uscita);
    }
}

void QpdfLibraryPages(benchmark::State &state)
{
    const std::string uscita = cartella().filePath(QStringLiteral("qpdf.pdf")).toStdString();
    for (auto _ : state) {
        QPDF unione;
        unione.emptyPDF();
        QPDFPageDocumentHelper pagine(unione);
        // The attachments stay open until the merged file is written: its
        // pages are copied from them then.
        std::vector<std::unique_ptr<QPDF>> aperti;
        for (const std::string &file : allegati()) {
            aperti.push_back(std::make_unique<QPDF>());
            aperti.back()->processFile(file.c_str());
            for (QPDFPageObjectHelper &pagina :
                 QPDFPageDocumentHelper(*aperti.back()).getAllPages())
                pagine.addPage(pagina, false);
        }
        QPDFWriter writer(unione, uscita.c_str());
        writer.write();
    }
}

} // namespace

BENCHMARK(QpdfLibraryPages)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(UnioneAllegati)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();
