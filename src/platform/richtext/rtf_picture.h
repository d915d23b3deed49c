#pragma once
// Pictures of RTF files: \pngblip and \jpegblip are shown as they are;
// metafiles are drawn where the metafile renderers can, and any picture that
// cannot be drawn is shown as a framed box of its size, so that the page
// keeps its layout. The original bytes always travel with the picture (see
// rich_text_units.h) and are written back unchanged.
//
// Reading a picture only takes its size: it is drawn the first time the
// document is shown or printed, so that a picture never stops the reading.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class QTextDocument;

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

// The picture drawn at `twips` on the page, or a null image when its format
// cannot be drawn.
QImage decodePicture(const RtfPicture &picture, QSizeF twips);

// The size on the page in twips: the wanted size scaled, else the
// picture's own size (0.01 mm for metafiles, 96 dpi pixels for bitmaps).
QSizeF pictureSizeTwips(const RtfPicture &picture);

// A light frame the size of a picture that cannot be drawn.
QImage placeholderPicture(QSizeF twips);

// Makes the picture an image resource of the document, drawn when the
// document first needs it; returns the resource's name.
QString addPictureResource(QTextDocument *document, const RtfPicture &picture, QSizeF twips);

// Forgets the pictures added to the document, when its content is replaced.
void clearPictureResources(QTextDocument *document);

} // namespace richtext
