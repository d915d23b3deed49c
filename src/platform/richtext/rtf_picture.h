#pragma once
// Pictures of RTF files: \pngblip and \jpegblip are shown as they are;
// Windows metafiles are drawn where the metafile renderer can, and any
// picture that cannot be drawn is shown as a framed box of its size, so that
// the page keeps its layout. The original bytes always travel with the
// picture (see rich_text_units.h) and are written back unchanged.

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace richtext
{

struct RtfPicture {
    QByteArray kind; // the control word naming the format: "pngblip", "wmetafile", ...
    int kindParam = -1;
    QByteArray data;
    int picw = 0, pich = 0;   // the picture's own size
    int goalw = 0, goalh = 0; // the wanted size, twips
    int scalex = 100, scaley = 100;
};

// The decoded picture, or a null image when its format cannot be drawn.
QImage decodePicture(const RtfPicture &picture);

// The size on the page in twips: the wanted size scaled, else the
// picture's own size (0.01 mm for metafiles, 96 dpi pixels for bitmaps).
QSizeF pictureSizeTwips(const RtfPicture &picture, const QImage &decoded);

// A light frame the size of a picture that cannot be drawn.
QImage placeholderPicture(QSizeF twips);

} // namespace richtext
