// A long RTF document (some 200 pages of text, tables and pictures, as a
// word processor writes it) read, laid out into pages and written as PDF,
// against one LibreOffice process converting the same file to PDF.

#include "platform/office/office_converter.h"
#include "platform/richtext/wp_document.h"

#include "interleaved.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace
{

// Gives 752 paragraphs, 1504 table rows and 94 pictures, half of them PNG and half JPEG.
constexpr int Sections = 188;

QTemporaryDir *workDir()
{
    static QTemporaryDir dir;
    return &dir;
}

// Draws a small figure, encodes it in the given format in memory and returns the bytes as
// hexadecimal text, the form in which RTF carries pictures.
QByteArray pictureHex(const char *format)
{
    QImage image(320, 160, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkBlue, 3));
    painter.drawRect(10, 10, 300, 140);
    painter.drawLine(10, 10, 310, 150);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    QByteArray hex = bytes.toHex();
    // Each inserted newline shifts the rest by one, hence the step of 129 for lines of 128 digits:
    // breaks fall at 128, 257 and so on. As 128 is even, no byte's digit pair is split.
    for (qsizetype i = 128; i < hex.size(); i += 129)
        hex.insert(i, '\n');
    return hex;
}

// Each section: a centred bold title, four justified paragraphs with
// accented text, a bordered table of eight rows and, every other section,
// a PNG or JPEG picture.
QByteArray longRtf()
{
    // Accented letters and the euro sign are written as code page 1252 escapes, so the file stays
    // plain ASCII.
    const QByteArray paragraph =
        "La parte venditrice dichiara che l'immobile \\'e8 libero da ipoteche, trascrizioni "
        "pregiudizievoli, servit\\'f9 passive non apparenti e vincoli di qualsiasi natura, e "
        "garantisce la piena propriet\\'e0 e disponibilit\\'e0 di quanto venduto; il prezzo di "
        "\\'80 250.000,00 sar\\'e0 corrisposto {\\b come di seguito indicato}, con le "
        "modalit\\'e0 e nei termini stabiliti dalle parti. ";
    const QByteArray png = pictureHex("PNG");
    const QByteArray jpeg = pictureHex("JPEG");
    // Measures are in twips: 11906 by 16838 is A4, and 1134 is about 20 mm. The colour table opens
    // with an empty entry, so index 1 is black and index 2 the light grey.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times "
                     "New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red217\\green217\\blue217;}"
                     "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134\n";
    for (int s = 1; s <= Sections; ++s) {
        rtf += "\\pard\\qc\\sb240\\sa120\\f1\\fs26\\b Art. " + QByteArray::number(s) +
               " - Obblighi delle parti\\b0\\par\n";
        for (int p = 0; p < 4; ++p)
            rtf += "\\pard\\qj\\fi284\\sa120\\f0\\fs24 " + paragraph + paragraph + "\\par\n";
        for (int r = 0; r < 8; ++r) {
            // A row first defines its cells and only then gives their contents, so the columns are
            // gone through twice.
            rtf += "\\trowd\\trgaph108\\trleft-108";
            for (int c = 1; c <= 4; ++c) {
                rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                       "\\clbrdrr\\brdrs\\brdrw10";
                // Only the first row of each table is shaded, with the grey at colour index 2.
                if (r == 0)
                    rtf += "\\clcbpat2";
                // \cellx gives a cell's right edge, not its width: 2409, 4818, 7227 and 9636,
                // which nearly fills the 9638 twips between the margins.
                rtf += "\\cellx" + QByteArray::number(c * 2409);
            }
            rtf += "\n";
            for (int c = 1; c <= 4; ++c)
                rtf += "\\pard\\intbl\\qr rata " + QByteArray::number(r) + " - \\'80 " +
                       QByteArray::number(1000 * c) + ",00\\cell ";
            rtf += "\\row\n";
        }
        // Section 2 gets a PNG, section 4 a JPEG, section 6 a PNG again. The goal size of 4800 by
        // 2400 twips is 15 twips per pixel.
        if (s % 2 == 0) {
            rtf += "\\pard\\qc {\\pict\\" + QByteArray(s % 4 ? "pngblip" : "jpegblip") +
                   "\\picw320\\pich160\\picwgoal4800\\pichgoal2400\n" + (s % 4 ? png : jpeg) +
                   "}\\par\n";
        }
    }
    rtf += "}";
    return rtf;
}

// The file is written on the first call and reused afterwards. Both benchmarks call this before
// their timed loop, so composing the text is not measured and both read the same input.
QString longFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = workDir()->filePath(QStringLiteral("lungo.rtf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(longRtf());
    }
    return path;
}

void OurReaderLayoutAndPdf(benchmark::State &state)
{
    const QString file = longFile();
    const QString pdf = workDir()->filePath(QStringLiteral("lungo.pdf"));
    for (auto _ : state) {
        // A new document for each iteration, so nothing read earlier is carried over into the
        // timing.
        richtext::WpDocument wp;
        wp.RTFImport(file);
        if (!wp.Save(pdf, 0, richtext::WpPdf)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    // Pages are counted in the written PDF, after the timing, in the same way on both sides, which
    // shows whether the two layouts are of similar length.
    state.counters["pages"] = office::documentPageCount(pdf);
}

void LibreOfficeToPdf(benchmark::State &state)
{
    const QString program = office::officeProgram();
    if (program.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    const QString file = longFile();
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance already open.
    const QString profile =
        QUrl::fromLocalFile(workDir()->filePath(QStringLiteral("profile"))).toString();
    const QString out = workDir()->filePath(QStringLiteral("lo"));
    auto run = [&] {
        QProcess p;
        p.start(program, QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                     QStringLiteral("--outdir"), out, file});
        // The wait is in milliseconds, so up to ten minutes; QProcess's default of 30 seconds
        // could cut a long conversion short.
        p.waitForFinished(600000);
    };
    run(); // the profile is created once, outside the measurement
    for (auto _ : state)
        run();
    // LibreOffice keeps the base name of the source, so lungo.rtf becomes lungo.pdf in the output
    // directory.
    state.counters["pages"] = office::documentPageCount(out + QStringLiteral("/lungo.pdf"));
}

} // namespace

BENCHMARK(OurReaderLayoutAndPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Real time is needed here because the conversion runs in a child process, whose work this
// process's CPU time would not show.
BENCHMARK(LibreOfficeToPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when built. The
    // application in turn must exist before fonts and text layout are used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunInterleaved(argc, argv);
}
