/*
 * Turns file bytes into a QImage and back, carrying the resolution alongside the pixels. Loading
 * goes from file to bytes to picture, and reads the resolution from those same bytes. Saving lets
 * Qt write the BMP first and then overwrites two header fields in its output.
 */
#include "platform/image/bitmap.h"

#include "base/little_endian.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

namespace image
{

namespace
{

constexpr int kPixelsPerMetreOffset = 38; // 14-byte file header + 24
constexpr int kVerticalOffset = 42;

} // namespace

int32_t bmpPixelsPerMetre(const QByteArray &bmp)
{
    // The field takes four bytes, so at least 42 are needed before it may be read.
    if (bmp.size() < kPixelsPerMetreOffset + 4)
        return 0;
    return base::getI32(reinterpret_cast<const uint8_t *>(bmp.constData()) + kPixelsPerMetreOffset);
}

bool isBmpData(const QByteArray &data)
{
    if (!data.startsWith("BM"))
        return false;
    QImage probe;
    return probe.loadFromData(data, "BMP");
}

bool TBitmap::LoadFromData(const QByteArray &data)
{
    // Decoding into a local leaves the old picture and resolution untouched when the data cannot
    // be read.
    QImage loaded;
    if (!loaded.loadFromData(data))
        return false;
    picture = loaded;
    pixelsPerMetre = data.startsWith("BM") ? bmpPixelsPerMetre(data) : 0;
    return true;
}

bool TBitmap::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromData(file.readAll());
}

QByteArray TBitmap::SaveToBmp() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    // A failed save leaves too few bytes, which are returned unpatched. Otherwise the one stored
    // value goes into both axes.
    if (data.size() >= kVerticalOffset + 4) {
        auto *bytes = reinterpret_cast<uint8_t *>(data.data());
        base::putI32(bytes + kPixelsPerMetreOffset, pixelsPerMetre);
        base::putI32(bytes + kVerticalOffset, pixelsPerMetre);
    }
    return data;
}

QByteArray toJpeg(const QImage &picture, int quality)
{
    QImage flat = picture;
    // JPEG has no alpha, so the picture is painted over white first.
    if (picture.hasAlphaChannel()) {
        flat = QImage(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "JPEG", quality);
    return data;
}

} // namespace image
