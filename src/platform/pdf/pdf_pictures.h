#pragma once
// The pictures of a PDF: the images embedded in its pages, and its pages
// rendered as pictures.

#include "platform/pdf/pdf_document.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace pdf
{

// How an image can be read: its JPEG data as it is, samples the kit turns
// into a bitmap, or neither (JPEG 2000, JBIG2, fax encodings, masks, colour
// spaces or depths the kit does not know, or a size above the limit).
enum class PdfImageKind { Other = 0, Jpeg = 1, Bitmap = 2 };

// Pictures of untrusted files are decoded only up to this size: a larger
// one, or one whose data inflates beyond its declared size, is not read.
inline constexpr qint64 kMaxImagePixels = 100'000'000;

struct PdfImageInfo {
    int page = 0; // 1-based
    QString name; // the image's resource name on its page
    int width = 0, height = 0;
    PdfImageKind kind = PdfImageKind::Other;
};

// The images of every page (forms drawn by a page included), page by page;
// an image used twice on a page is listed once.
std::vector<PdfImageInfo> ListImages(const PdfDocument &doc);

// The picture of the n-th listed image (0-based); a null image when its
// kind is Other or its data is damaged or longer than its size says.
QImage ExtractImage(const PdfDocument &doc, int index);

// Drawing a page stops after this long: a hostile page may draw without
// end.
inline constexpr int kMaxRenderMillis = 15000;

// A page (1-based) rendered at `dpi`, white behind transparent parts, or
// at the highest resolution that keeps it within `maxPixels`. Raises
// EPdfError for a protected or damaged file or a page outside it, and
// EPdfTooLarge for a page whose drawing takes longer than `maxMillis`.
QImage RenderPage(const QString &path, int page, double dpi, qint64 maxPixels = kMaxImagePixels);

// The pages of one file opened once, for a reader that renders them one
// at a time as they are wanted.
class PageRenderer
{
public:
    // Raises EPdfError for a missing, protected or damaged file.
    explicit PageRenderer(const QString &path);
    ~PageRenderer();
    PageRenderer(const PageRenderer &) = delete;
    PageRenderer &operator=(const PageRenderer &) = delete;

    int PageCount() const;
    // As RenderPage.
    QImage Render(int page, double dpi, qint64 maxPixels = kMaxImagePixels,
                  int maxMillis = kMaxRenderMillis) const;

private:
    struct Document;
    QString fPath;
    std::unique_ptr<Document> fDoc;
};

} // namespace pdf
