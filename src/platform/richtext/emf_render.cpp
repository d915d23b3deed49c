/*
 * Draws an EMF in two steps: libemf2svg turns the bytes into an SVG document in memory, and
 * QSvgRenderer paints that onto a white image. A failure at either step gives a null image.
 */
#include "platform/richtext/emf_render.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

extern "C" {
#include <emf2svg.h>
}

namespace richtext
{

QImage renderEnhancedMetafile(const QByteArray &metafile, QSize size)
{
    if (metafile.isEmpty() || size.isEmpty())
        return {};
    generatorOptions options{};
    char svgNamespace[] = "svg";
    options.nameSpace = svgNamespace;
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    // Calling data() on this shared copy detaches it, so the caller's bytes stay untouched.
    QByteArray data = metafile; // the converter reads through a non-const pointer
    char *svg = nullptr;
    size_t length = 0;
    const int converted = emf2svg(data.data(), size_t(data.size()), &svg, &length, &options);
    // QByteArray copies the text, so the converter's malloc'ed buffer can be freed at once; a null
    // buffer gives an empty document.
    const QByteArray document(svg, qsizetype(svg ? length : 0));
    std::free(svg);
    if (!converted || document.isEmpty())
        return {};
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace richtext
