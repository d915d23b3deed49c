// What the PDF pictures dialog does as it opens: lists the file's images
// with their kinds, counts its pages and renders the first at 200 dpi.

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_pictures.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s file.pdf\n", argv[0]);
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        pdf::PdfDocument doc(path);
        int usable = 0;
        for (const auto &image : pdf::ListImages(doc))
            usable +=
                image.kind != pdf::PdfImageKind::Other && image.width > 10 && image.height > 10;
        pdf::PageRenderer pages(path);
        const QImage first = pages.Render(1, 200);
        std::printf("%d %d %dx%d\n", usable, pages.PageCount(), first.width(), first.height());
    } catch (const pdf::EPdfError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
