#pragma once
// Drawing of enhanced metafiles (the \emfblip pictures of RTF files): the
// EMF is converted to SVG and drawn by Qt's SVG renderer.

#include <QByteArray>
#include <QImage>

namespace richtext
{

// The metafile drawn into an image of `size` pixels on white, or a null
// image when it cannot be converted.
QImage renderEnhancedMetafile(const QByteArray &metafile, QSize size);

} // namespace richtext
