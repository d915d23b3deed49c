// Opening the PDF pictures dialog on a 200-page scanned document (one JPEG
// a page): listing its pictures and pages and rendering the first page,
// as a whole process, against pdfimages -list followed by pdftoppm of the
// first page at 200 dpi.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Generates a scanned document once, then times whole child processes working on it: the program's
// own command in one benchmark, the two Poppler tools in the other. scannedPdf is called ahead of
// each timed loop, so writing the document is not counted. Both benchmarks go through run, which
// waits for the child to end, and stop at the first command that fails.
extern char **environ;

namespace
{

QTemporaryDir &workDir()
{
    // Lives until the process exits, then takes the document and the rendered page with it.
    static QTemporaryDir dir;
    return dir;
}

QString scannedPdf()
{
    const QString path = workDir().filePath(QStringLiteral("scansioni.pdf"));
    if (QFile::exists(path))
        return path;
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    for (int p = 0; p < 200; ++p) {
        QImage scan(850, 1100, QImage::Format_RGB32);
        // 200 pages stay below 360, so every page has a hue of its own.
        scan.fill(QColor::fromHsv(p % 360, 40, 230));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        scan.save(&buffer, "JPEG");
        auto image = QPDFObjectHandle::newStream(&pdf, jpeg.toStdString());
        auto dict = QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 850 /Height 1100 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8 /Filter /DCTDecode >>");
        // The stream already holds JPEG data, and /DCTDecode tells readers so. Keys are set one at
        // a time to keep whatever else the stream's dictionary holds.
        for (const auto &key : dict.getKeys())
            image.getDict().replaceKey(key, dict.getKey(key));
        auto resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
        resources.getKey("/XObject").replaceKey("/Im1", image);
        auto page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Resources", resources);
        // The matrix stretches the picture's unit square over the whole 612 x 792 point page, 8.5
        // x 11 inches, which makes 850 x 1100 pixels a 100 dpi scan.
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, "q 612 0 0 792 0 0 cm /Im1 Do Q"));
        pages.addPage(QPDFPageObjectHelper(page), false);
    }
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
    return path;
}

// True only for a child that started, ended by itself and returned 0; one killed by a signal
// counts as failed. The first argument must be a path, since posix_spawn does not search PATH.
// args is taken by value because argv needs writable pointers into its strings.
bool run(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started)
        waitpid(pid, &status, 0);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void KitOpening(benchmark::State &state)
{
    const std::string file = scannedPdf().toStdString();
    for (auto _ : state)
        if (!run({LANTICA_PDF_PICTURES, file})) {
            state.SkipWithError("the command failed");
            break;
        }
}

void PdfimagesAndPdftoppm(benchmark::State &state)
{
    const std::string file = scannedPdf().toStdString();
    const std::string out = workDir().filePath(QStringLiteral("pagina")).toStdString();
    for (auto _ : state)
        if (!run({"/usr/bin/pdfimages", "-list", file}) ||
            !run({"/usr/bin/pdftoppm", "-r", "200", "-f", "1", "-l", "1", file, out})) {
            state.SkipWithError("the command failed");
            break;
        }
}

} // namespace

// Real time, because the work is done in child processes, whose CPU time is not this process's
// own.
BENCHMARK(PdfimagesAndPdftoppm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(KitOpening)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
