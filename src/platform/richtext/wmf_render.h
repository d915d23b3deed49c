#pragma once
// Drawing of Windows metafiles (the \wmetafile pictures of RTF files).

#include <QByteArray>
#include <QImage>

namespace richtext
{

// The metafile drawn into an image of `size` pixels (its own size when
// empty), or a null image when it cannot be read.
QImage renderWindowsMetafile(const QByteArray &metafile, QSize size = {});

} // namespace richtext
