// Twenty RTF contracts of ten pages each turned into PDF: our reader, layout
// and PDF writer against one LibreOffice process converting the same files.

#include "platform/office/office_converter.h"
#include "platform/richtext/wp_document.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace
{

// The files are copies of one contract, so each costs the same to convert.
constexpr int Contracts = 20;
// A lower limit for the composed contract, tested between articles.
constexpr int Pages = 10;

// Shared by the inputs, both sets of PDFs and the LibreOffice profile; removed with its contents
// when the process ends.
QTemporaryDir *workDir()
{
    static QTemporaryDir dir;
    return &dir;
}

// A contract as the compositions write it: bold article titles, justified
// paragraphs with accented text, and a table of payments.
QByteArray contract()
{
    // The contract is composed with the document class itself, then saved as RTF and returned as
    // bytes.
    richtext::WpDocument wp;
    const QString paragraph =
        QStringLiteral("La parte venditrice dichiara che l'immobile è libero da ipoteche, "
                       "trascrizioni pregiudizievoli, "
                       "servitù passive non apparenti e vincoli di qualsiasi natura, e garantisce "
                       "la piena proprietà e "
                       "disponibilità di quanto venduto; il prezzo di € 250.000,00 sarà "
                       "corrisposto come di seguito indicato, "
                       "con le modalità e nei termini stabiliti dalle parti. ");
    int article = 1;
    // The test comes only after a whole article, so the text ends with the first article that
    // reaches page ten and is never cut in the middle of one.
    while (wp.pageCount() < Pages) {
        wp.setFontName(QStringLiteral("Times New Roman"));
        wp.setFontSize(12);
        // Bold and centring are set before the title is inserted and reset before the paragraphs,
        // so that each text takes its own formatting.
        wp.setFontBold(true);
        wp.setAlignment(richtext::WpCenter);
        wp.setSelText(QStringLiteral("Art. %1 - Obblighi delle parti\r\n").arg(article));
        wp.setFontBold(false);
        wp.setAlignment(richtext::WpJustify);
        for (int i = 0; i < 3; ++i)
            wp.setSelText(paragraph + paragraph + QStringLiteral("\r\n"));
        // Articles 4, 8, 12 and so on get a table of four rows and three columns; rows and columns
        // are numbered from 1.
        if (article % 4 == 0) {
            const int table = wp.TableInsert(4, 3, -1);
            for (int r = 1; r <= 4; ++r) {
                for (int c = 1; c <= 3; ++c) {
                    wp.setTableCellText(table, r, c, QStringLiteral("rata %1 - %2").arg(r).arg(c));
                    wp.setTableCellAttribute(table, r, c, richtext::WpCellBorders, 15);
                }
            }
            // Asks for a position well past the end of the text, so that the next article goes
            // after the table and not into it.
            wp.setSelStart(wp.textLength() + 10000);
        }
        ++article;
    }
    // This directory lasts only for the call. The bytes are read before it goes, and the file
    // object, declared later, is closed before the directory is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.rtf"));
    wp.Save(path, 0, richtext::WpRtf);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Composes the contract once and writes it out under twenty names; later calls return the same
// list. Callers fetch it before their timed loop, so this work is not measured.
QStringList contractFiles()
{
    static QStringList files;
    if (files.isEmpty()) {
        const QByteArray rtf = contract();
        for (int i = 0; i < Contracts; ++i) {
            // The number is padded to two digits: contratto00.rtf to contratto19.rtf.
            const QString path = workDir()->filePath(
                QStringLiteral("contratto%1.rtf").arg(i, 2, 10, QLatin1Char('0')));
            // The file object ends with each turn of the loop, which flushes and closes the file
            // before a benchmark opens it.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(rtf);
            files.append(path);
        }
    }
    return files;
}

void OurReaderLayoutAndPdf(benchmark::State &state)
{
    const QStringList files = contractFiles();
    int pages = 0;
    for (auto _ : state) {
        for (const QString &file : files) {
            richtext::WpDocument wp;
            wp.RTFImport(file);
            // The suffix is added to the full name, giving contratto00.rtf.pdf beside its source.
            wp.Save(file + QStringLiteral(".pdf"), 0, richtext::WpPdf);
            // Overwritten for each file, so the counter shows the pages of one contract, not the
            // total of the twenty.
            pages = wp.pageCount();
        }
    }
    state.counters["pages"] = pages;
}

// All files go to a single process, so its start-up cost is spread over twenty conversions instead
// of being paid for each.
void LibreOfficeOneProcess(benchmark::State &state)
{
    const QString program = office::officeProgram();
    if (program.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    const QStringList files = contractFiles();
    const QString profile =
        QUrl::fromLocalFile(workDir()->filePath(QStringLiteral("profile"))).toString();
    const QString out = workDir()->filePath(QStringLiteral("lo"));
    auto run = [&] {
        QProcess p;
        // The file names follow the options as further arguments of the same command, and all the
        // PDFs land in one output directory.
        p.start(program, QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                     QStringLiteral("--outdir"), out} +
                             files);
        p.waitForFinished(600000);
    };
    run(); // the profile is created once, outside the measurement
    // Each timed run starts a new process, but with a profile that already exists.
    for (auto _ : state)
        run();
}

} // namespace

// One iteration already converts all twenty files. Without the aggregates-only setting, the five
// repetitions are listed one by one as well as summarised.
BENCHMARK(OurReaderLayoutAndPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
// The work is done in a child process, so only elapsed time gives a fair comparison.
BENCHMARK(LibreOfficeOneProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

int main(int argc, char **argv)
{
    // Set before the application object is built, since the platform is chosen there; no display
    // is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
