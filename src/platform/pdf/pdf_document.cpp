#include "platform/pdf/pdf_document.h"

#include "platform/pdf/text_runs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace pdf
{

QString passwordMessage(const QString &path)
{
    return QStringLiteral("Il file PDF \"%1\" è protetto da password e non può essere letto")
        .arg(QDir::toNativeSeparators(path));
}

QString damagedMessage(const QString &path)
{
    return QStringLiteral("Il file PDF \"%1\" è danneggiato o non è un file PDF")
        .arg(QDir::toNativeSeparators(path));
}

QString missingMessage(const QString &path)
{
    return QStringLiteral("Il file PDF \"%1\" non esiste").arg(QDir::toNativeSeparators(path));
}

void openWithQpdf(QPDF &pdf, const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw EPdfError(missingMessage(path));
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData(), "");
        // Reading the page tree here makes a broken one fail now rather
        // than half-way through an operation.
        if (QPDFPageDocumentHelper(pdf).getAllPages().empty())
            throw EPdfError(damagedMessage(path));
    } catch (const QPDFExc &e) {
        if (e.getErrorCode() == qpdf_e_password)
            throw EPdfError(passwordMessage(path));
        throw EPdfError(damagedMessage(path));
    } catch (const EPdfError &) {
        throw;
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(path));
    }
}

PdfDocument::PdfDocument(const QString &path) : fPath(path), fPdf(std::make_unique<QPDF>())
{
    openWithQpdf(*fPdf, path);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::PageCount() const
{
    return int(QPDFPageDocumentHelper(*fPdf).getAllPages().size());
}

std::vector<TextRun> PdfDocument::TextRuns(int page) const
{
    const auto pages = QPDFPageDocumentHelper(*fPdf).getAllPages();
    if (page < 1 || page > int(pages.size()))
        return {};
    try {
        return extractTextRuns(pages[size_t(page - 1)]);
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(fPath));
    }
}

QString PdfDocument::GetPageText(int page) const
{
    QString out;
    for (const TextRun &run : TextRuns(page)) {
        out += textRunLine(run);
        out += QLatin1String("\r\n");
    }
    return out;
}

std::vector<TextRun> joinAdjacentRuns(const std::vector<TextRun> &runs, double tolerance)
{
    std::vector<TextRun> out;
    for (const TextRun &run : runs) {
        if (!out.empty()) {
            TextRun &last = out.back();
            if (std::abs(last.y - run.y) <= tolerance &&
                std::abs(last.x + last.advance - run.x) <= tolerance && last.font == run.font &&
                last.size == run.size && last.colour == run.colour) {
                last.text += run.text;
                last.advance = run.x + run.advance - last.x;
                continue;
            }
        }
        out.push_back(run);
    }
    return out;
}

QString textRunLine(const TextRun &run)
{
    QString text = run.text;
    text.replace(u'"', QLatin1String("\\\""));
    // The font's name must not change how the line splits: quotes would end
    // its field early and the comma of "Arial,Bold" would add one.
    QString font = run.font;
    font.remove(u'"');
    font.replace(u',', u'-');
    return QString::number(run.x, 'f', 2) + u',' + QString::number(run.y, 'f', 2) + u',' +
           QStringLiteral("%1").arg(run.colour & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper() + u',' +
           QString::number(run.size, 'f', 2) + QLatin1String(",\"") + font +
           QLatin1String("\",\"") + text + u'"';
}

} // namespace pdf
