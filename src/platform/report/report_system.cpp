/*
 * Runs a report's hooks to record its pages, then paints the recording into a PDF. Recording comes
 * first because the page total is handed to the painting of each page. The PDF is built in a part
 * file, which then receives its document information and is finally moved to the requested name;
 * when writing or describing it fails, the part is removed and the error passed on.
 */
#include "platform/report/report_system.h"

#include "platform/report/fixed_resolution_device.h"
#include "platform/system/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace report
{

namespace
{

[[noreturn]] void cannotWrite(const QString &fileName)
{
    throw EPdfError(QStringLiteral("Impossibile scrivere il file \"%1\"")
                        .arg(QDir::toNativeSeparators(fileName)));
}

} // namespace

void writePdf(const QString &fileName, const PageSetup &setup,
              const std::vector<RecordedPage> &pages, bool pdfA, const QString &title,
              const std::vector<Orientation> &orientations)
{
    // The list may be shorter than the pages, or empty: pages past its end take the orientation of
    // the setup.
    const auto orientamento = [&](size_t i) {
        const Orientation o = i < orientations.size() ? orientations[i] : setup.orientation;
        return o == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    };
    QPdfWriter writer(fileName);
    writer.setResolution(FixedResolutionDevice::kDpi);
    writer.setPdfVersion(pdfA ? QPagedPaintDevice::PdfVersion_A1b
                              : QPagedPaintDevice::PdfVersion_1_4);
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientamento(0),
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        cannotWrite(fileName);
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        if (i > 0) {
            // A new orientation applies from the next page on, so it is set before newPage. The
            // first page gets its own from the layout set before painting begins.
            writer.setPageOrientation(orientamento(size_t(i)));
            writer.newPage();
        }
        paintPage(painter, pages[i], total, pdfA);
    }
    if (!painter.end())
        cannotWrite(fileName);
}

void TRvSystem::Execute(const QString &fileName)
{
    TBaseReport report(setup);
    report.OnNewPage = OnNewPage;
    report.OnPrintHeader = OnPrintHeader;
    report.OnPrintFooter = OnPrintFooter;
    if (BeforePrint)
        BeforePrint(report);
    report.Start();
    if (OnPrint)
        OnPrint(report);
    report.Finish();
    fPageCount = int(report.Pages().size());

    const QString part = platform::partFileFor(fileName);
    // A part left by an interrupted run must not be mistaken for this one's output.
    QFile::remove(part);
    try {
        writePdf(part, setup, report.Pages(), pdfA, info.title, report.PageOrientations());
        // This rewrites the finished part in place, so it has to follow writePdf and precede the
        // commit.
        writeDocumentInfo(part, info, pdfA);
    } catch (const EPdfError &e) {
        QFile::remove(part);
        // The user knows the file by the name asked for, not by its part.
        throw EPdfError(e.message().replace(QDir::toNativeSeparators(part),
                                            QDir::toNativeSeparators(fileName)));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (!platform::commitPart(part, fileName))
        cannotWrite(fileName);
}

} // namespace report
