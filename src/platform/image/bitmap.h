#pragma once
// A bitmap picture with the horizontal resolution its BMP file declared.
// Qt replaces a missing resolution (0) with the screen's when it loads a
// file, so the value is read from the file header itself and written back
// unchanged.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace image
{

// A file or field whose content is not a picture the program can read.
class EInvalidGraphic : public std::runtime_error
{
public:
    explicit EInvalidGraphic(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TBitmap
{
public:
    QImage picture;
    // Horizontal pixels per metre of the BMP information header; 0 when the
    // file declared none (or the picture did not come from a BMP).
    int32_t pixelsPerMetre = 0;

    bool Empty() const { return picture.isNull(); }
    int Width() const { return picture.width(); }
    int Height() const { return picture.height(); }

    // Any picture format Qt reads; false when the data is not a picture.
    bool LoadFromData(const QByteArray &data);
    bool LoadFromFile(const QString &path);
    // The picture as a BMP file, carrying pixelsPerMetre.
    QByteArray SaveToBmp() const;
};

// The horizontal pixels-per-metre field of a BMP file (byte offset 38);
// 0 when the data is too short to hold it.
int32_t bmpPixelsPerMetre(const QByteArray &bmp);

// True when the data starts as a BMP file and Qt can read it.
bool isBmpData(const QByteArray &data);

// JPEG data of a picture at the given quality (1 to 100; -1 the encoder's
// default); transparent parts become white.
QByteArray toJpeg(const QImage &picture, int quality = -1);

} // namespace image
