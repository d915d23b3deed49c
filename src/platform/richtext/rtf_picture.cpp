#include "platform/richtext/rtf_picture.h"

#include "platform/richtext/wmf_render.h"

#include <QPainter>

#include <algorithm>

namespace richtext
{

namespace
{

bool isMetafile(const QByteArray &kind)
{
    return kind == "wmetafile" || kind == "emfblip";
}

} // namespace

QImage decodePicture(const RtfPicture &picture)
{
    if (picture.kind == "pngblip" || picture.kind == "jpegblip")
        return QImage::fromData(picture.data);
    if (picture.kind == "wmetafile") {
        // Drawn at twice the screen's resolution so that it prints well.
        const QSizeF twips = pictureSizeTwips(picture, QImage());
        return renderWindowsMetafile(picture.data,
                                     QSize(int(twips.width() / 7.5), int(twips.height() / 7.5)));
    }
    // Device-independent bitmaps and other bitmap kinds: QImage may still
    // recognise the bytes (a BMP without its file header does not).
    if (!isMetafile(picture.kind))
        return QImage::fromData(picture.data);
    return {};
}

QSizeF pictureSizeTwips(const RtfPicture &picture, const QImage &decoded)
{
    double w = picture.goalw;
    double h = picture.goalh;
    if (w <= 0 || h <= 0) {
        if (isMetafile(picture.kind)) {
            w = picture.picw * 1440.0 / 2540.0;
            h = picture.pich * 1440.0 / 2540.0;
        } else if (!decoded.isNull()) {
            w = decoded.width() * 15.0;
            h = decoded.height() * 15.0;
        } else {
            w = picture.picw * 15.0;
            h = picture.pich * 15.0;
        }
    }
    w = w * std::clamp(picture.scalex, 1, 10000) / 100.0;
    h = h * std::clamp(picture.scaley, 1, 10000) / 100.0;
    // A picture with no usable size still takes a visible square.
    if (w <= 0 || h <= 0)
        return QSizeF(1440, 1440);
    return QSizeF(std::min(w, 1440.0 * 30), std::min(h, 1440.0 * 30));
}

QImage placeholderPicture(QSizeF twips)
{
    // The frame is drawn small and scaled to the picture's size on the page.
    const double scale = std::min(1.0, 400.0 / std::max(twips.width() / 15, twips.height() / 15));
    const QSize pixels(std::max(2, int(twips.width() / 15 * scale)),
                       std::max(2, int(twips.height() / 15 * scale)));
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawRect(QRect(QPoint(0, 0), pixels - QSize(1, 1)));
    return image;
}

} // namespace richtext
