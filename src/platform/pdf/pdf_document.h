#pragma once
// A PDF file opened for reading. A file protected only by an owner password
// opens normally; one that needs a user password, or that cannot be read,
// raises EPdfError with a message for the user.

#include "platform/report/document_info.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QPDF;

namespace pdf
{

using report::EPdfError;

// One text-showing operation of a page: where its first character starts
// (points from the top left of the visible page), its fill colour, size in
// points, font and text.
struct TextRun {
    double x = 0, y = 0;
    uint32_t colour = 0; // 0xRRGGBB
    double size = 0;
    QString font;
    QString text;
    double advance = 0; // how far the run moved the text position, in points
};

// Joins runs that continue one another on the same line in the same font,
// size and colour: writers that place every glyph with its own operation
// give one run per glyph, which this turns back into the texts they drew.
std::vector<TextRun> joinAdjacentRuns(const std::vector<TextRun> &runs, double tolerance = 0.05);

// Raised when reading a file would unpack more than its reader allows:
// a file of a hundred kilobytes can hold content that inflates to
// gigabytes.
class EPdfTooLarge : public EPdfError
{
public:
    using EPdfError::EPdfError;
};

class PdfDocument
{
public:
    explicit PdfDocument(const QString &path);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    const QString &path() const { return fPath; }
    int PageCount() const;

    // The text runs of a page (1-based) in content-stream order; past
    // `maxRuns` of them the reading stops with EPdfTooLarge.
    std::vector<TextRun> TextRuns(int page, size_t maxRuns = SIZE_MAX) const;
    // The size of a page's content once decoded, with the forms it draws,
    // counted without keeping it and only up to `limit`: a larger content
    // gives limit + 1.
    qint64 ContentSize(int page, qint64 limit) const;
    // The same runs as lines "x,y,colour,size,"font","text"" joined by CR LF.
    QString GetPageText(int page) const;

    QPDF &qpdf() const { return *fPdf; }

private:
    QString fPath;
    std::unique_ptr<QPDF> fPdf;
};

// One run as a line: x and y with two decimals, the colour as RRGGBB, the
// size with two decimals, then the font and the text in double quotes (a
// double quote of the text preceded by a backslash; the font's name without
// quotes, a comma in it written as "-").
QString textRunLine(const TextRun &run);
// Each run's line followed by CR LF, as GetPageText gives a page's.
QString textRunLines(const std::vector<TextRun> &runs);

// Opens a file with qpdf, mapping its failures to EPdfError.
void openWithQpdf(QPDF &pdf, const QString &path);

// Message texts of the kit's failures.
QString passwordMessage(const QString &path);
QString damagedMessage(const QString &path);
QString missingMessage(const QString &path);
QString tooLargeMessage(const QString &path);

} // namespace pdf
