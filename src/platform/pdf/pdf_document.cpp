/*
 * Opens PDF files with qpdf and reads their page text, turning failures into errors with a message
 * for the user. Opening also checks the page tree, so the reading methods start from a document
 * that has pages. Measuring a page decodes its streams into a sink that only counts, so a caller
 * can learn a page's size before its runs are extracted. Joining runs and writing them as lines
 * work on the runs alone and need no document.
 */
#include "platform/pdf/pdf_document.h"

#include "platform/pdf/text_runs.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <set>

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
    // A folder is not a file either, so its path gives the same message as a missing one.
    if (!QFileInfo(path).isFile())
        throw EPdfError(missingMessage(path));
    // qpdf would otherwise print its warnings to the standard error stream.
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
        // Thrown above for a document without pages; it already carries its message.
        throw;
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(path));
    }
}

PdfDocument::PdfDocument(const QString &path) : fPath(path), fPdf(std::make_unique<QPDF>())
{
    openWithQpdf(*fPdf, path);
}

// Defined here because the header only declares QPDF, and the unique_ptr needs the whole type to
// delete it.
PdfDocument::~PdfDocument() = default;

int PdfDocument::PageCount() const
{
    return int(QPDFPageDocumentHelper(*fPdf).getAllPages().size());
}

QString tooLargeMessage(const QString &path)
{
    return QStringLiteral("Il file PDF \"%1\" contiene più testo e grafica di quanto si possa "
                          "leggere")
        .arg(QDir::toNativeSeparators(path));
}

std::vector<TextRun> PdfDocument::TextRuns(int page, size_t maxRuns) const
{
    const auto pages = QPDFPageDocumentHelper(*fPdf).getAllPages();
    // A page number out of range gives an empty list, not an error.
    if (page < 1 || page > int(pages.size()))
        return {};
    try {
        return extractTextRuns(pages[size_t(page - 1)], maxRuns);
    } catch (const TooManyRuns &) {
        // Kept apart from damage so that a caller can tell a file that is too large from a broken
        // one.
        throw EPdfTooLarge(tooLargeMessage(fPath));
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(fPath));
    }
}

namespace
{

// Counts what a stream decodes to and stops the decoding past a limit.
class CountingSink : public Pipeline
{
public:
    explicit CountingSink(qint64 limit) : Pipeline("count", nullptr), fLimit(limit) {}
    // Not derived from std::exception, so a handler for that type lets it through and it reaches
    // ContentSize as what it is.
    struct Overflow {
    };
    void write(unsigned char const *, size_t len) override
    {
        // The block is added before the check, so the count can pass the limit by part of a block.
        // With a limit of 1000 and 990 counted, a block of 64 makes 1054 and stops the decoding;
        // ContentSize then returns 1001.
        fCount += qint64(len);
        if (fCount > fLimit)
            throw Overflow();
    }
    // Called at the end of each stream, while one sink counts all the streams of a page, so
    // nothing is reset here.
    void finish() override {}
    qint64 count() const { return fCount; }

private:
    qint64 fLimit;
    qint64 fCount = 0;
};

// Adds the decoded size of `contents` (a stream or an array of them) and of
// the forms its resources hold, each once, forms nested at most as deep as
// the text reader follows them.
void countContent(QPDFObjectHandle contents, QPDFObjectHandle resources, CountingSink &sink,
                  std::set<QPDFObjGen> &seen, int depth)
{
    const auto streams =
        contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
    for (auto stream : streams) {
        // A stream met before is not decoded again, but the resources below are still followed;
        // the depth limit is what ends a form that lists itself.
        if (!stream.isStream() || (stream.isIndirect() && !seen.insert(stream.getObjGen()).second))
            continue;
        stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true);
    }
    if (depth >= 8 || !resources.isDictionary())
        return;
    auto forms = resources.getKey("/XObject");
    if (!forms.isDictionary())
        return;
    for (auto &[name, form] : forms.ditems()) {
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
            continue;
        // A form without resources of its own uses those of the content that holds it.
        auto own = form.getDict().getKey("/Resources");
        countContent(form, own.isDictionary() ? own : resources, sink, seen, depth + 1);
    }
}

} // namespace

qint64 PdfDocument::ContentSize(int page, qint64 limit) const
{
    const auto pages = QPDFPageDocumentHelper(*fPdf).getAllPages();
    if (page < 1 || page > int(pages.size()))
        return 0;
    CountingSink sink(limit);
    std::set<QPDFObjGen> seen;
    try {
        auto p = pages[size_t(page - 1)];
        // Resources may be inherited from the page tree, which getAttribute looks up and a plain
        // getKey on the page would miss.
        countContent(p.getObjectHandle().getKey("/Contents"), p.getAttribute("/Resources", false),
                     sink, seen, 0);
    } catch (const CountingSink::Overflow &) {
        return limit + 1;
    } catch (const std::exception &) {
        throw EPdfError(damagedMessage(fPath));
    }
    return sink.count();
}

QString PdfDocument::GetPageText(int page) const
{
    return textRunLines(TextRuns(page));
}

QString textRunLines(const std::vector<TextRun> &runs)
{
    QString out;
    for (const TextRun &run : runs) {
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
            // The next run must start where the last one ended. A run at 10 with an advance of 5
            // ends at 15, so one at 15.03 joins it under the default tolerance.
            if (std::abs(last.y - run.y) <= tolerance &&
                std::abs(last.x + last.advance - run.x) <= tolerance && last.font == run.font &&
                last.size == run.size && last.colour == run.colour) {
                last.text += run.text;
                // Measured from the start of the joined run, so small gaps are included and do not
                // add up: in the same case an advance of 6 gives 11.03.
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
    // QString::number ignores the locale, so the decimals follow a point and not a comma, which
    // would split the field. The colour is padded to six digits: 0xFF becomes 0000FF.
    return QString::number(run.x, 'f', 2) + u',' + QString::number(run.y, 'f', 2) + u',' +
           QStringLiteral("%1").arg(run.colour & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper() + u',' +
           QString::number(run.size, 'f', 2) + QLatin1String(",\"") + font +
           QLatin1String("\",\"") + text + u'"';
}

} // namespace pdf
