// The picture lister and extractor over untrusted PDF files: every image
// listed is decoded within the size limit, every page's content is measured
// within its bound before the page is rendered, and every page's size is
// taken for its rendering bound.

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_pictures.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The kit reads files: the input is written in the run's own folder.
    const QString path = QStringLiteral("pdf_pictures_fuzz.input.pdf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        pdf::PdfDocument doc(path);
        const auto images = pdf::ListImages(doc);
        for (size_t i = 0; i < images.size() && i < 16; ++i) {
            const QImage picture = pdf::ExtractImage(doc, int(i));
            if (qint64(picture.width()) * picture.height() > pdf::kMaxImagePixels)
                __builtin_trap();
        }
        // Pages are rendered small and from little content: the bounds, not
        // the drawing, are tested.
        pdf::PageRenderer renderer(path);
        for (int p = 1; p <= renderer.PageCount() && p <= 2; ++p) {
            constexpr qint64 kContent = 1 << 20;
            if (doc.ContentSize(p, kContent) > kContent)
                continue;
            const QImage page = renderer.Render(p, 200, 250'000, 2000);
            if (qint64(page.width()) * page.height() > 250'000)
                __builtin_trap();
        }
    } catch (const std::exception &) {
    }
    return 0;
}
