#pragma once
// The pictures of a PDF: the images embedded in its pages, and its pages
// rendered as pictures.

#include "platform/pdf/pdf_document.h"

#include <QImage>
#include <QString>

#include <vector>

namespace pdf
{

struct PdfImageInfo {
    int page = 0; // 1-based
    QString name; // the image's resource name on its page
    int width = 0, height = 0;
};

// The images of every page (forms drawn by a page included), page by page;
// an image used twice on a page is listed once.
std::vector<PdfImageInfo> ListImages(const PdfDocument &doc);

// The picture of the n-th listed image (0-based); a null image when its
// encoding is one the kit cannot decode.
QImage ExtractImage(const PdfDocument &doc, int index);

// A page (1-based) rendered at `dpi`, white behind transparent parts.
// Raises EPdfError for a protected or damaged file or a page outside it.
QImage RenderPage(const QString &path, int page, double dpi);

} // namespace pdf
