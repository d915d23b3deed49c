/*
 * Checks a cubic resampler and a reader of JPEG density on pictures and headers built in memory.
 * The resampling tests use inputs whose result follows from arithmetic: flat colour, stripes to be
 * averaged, and one edge to be kept in place.
 */
#include "platform/image/resample.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace
{

// Column x is white when x / period is odd, so a picture starts black: stripes(4, 1, 2) is black,
// black, white, white.
QImage stripes(int width, int height, int period)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / period) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

TEST(ResampleCubic, KeepsFlatColoursAndTheRequestedSize)
{
    QImage flat(120, 80, QImage::Format_ARGB32);
    flat.fill(qRgb(200, 100, 50));
    for (const QSize size : {QSize(37, 11), QSize(300, 200), QSize(1, 1)}) {
        const QImage out = image::resampleCubic(flat, size.width(), size.height());
        ASSERT_EQ(out.size(), size);
        // At the corners the kernel reaches past the source, so weights that did not add up to one
        // would change the colour there first.
        for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(out.pixel(p), qRgb(200, 100, 50)) << size.width();
    }
}

TEST(ResampleCubic, AReductionAveragesWhatItLeavesOut)
{
    // One-pixel stripes reduced by four: point sampling would keep one
    // colour; the widened kernel gives grey everywhere.
    const QImage out = image::resampleCubic(stripes(400, 20, 1), 100, 5);
    // The two columns at each end are left out because the kernel runs over the edge there. Half
    // black and half white averages 127.5, hence 128.
    for (int x = 2; x < 98; ++x) {
        const int grey = qRed(out.pixel(x, 2));
        EXPECT_NEAR(grey, 128, 20) << x;
    }
}

TEST(ResampleCubic, AnEnlargementKeepsEdgesInPlace)
{
    const QImage out = image::resampleCubic(stripes(4, 1, 2), 40, 1);
    // Each source pixel covers ten output pixels, so the edge falls at column 20: 2 and 37 lie in
    // flat areas, 18 and 21 on either side of it.
    EXPECT_EQ(qRed(out.pixel(2, 0)), 0);
    EXPECT_EQ(qRed(out.pixel(37, 0)), 255);
    EXPECT_GT(qRed(out.pixel(21, 0)), qRed(out.pixel(18, 0)));
}

QByteArray jfif(int units, int density)
{
    // The segment length 0x10 is 16: 2 bytes for itself, 5 for the name, 2 for the version, 1 for
    // the units, 4 for the densities and 2 for the thumbnail size.
    QByteArray data("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13);
    data.append(char(units));
    data.append(char(density >> 8)).append(char(density & 0xFF));
    data.append(char(density >> 8)).append(char(density & 0xFF));
    data.append("\x00\x00\xFF\xD9", 4);
    return data;
}

TEST(JpegDotsPerInch, ReadsTheJfifDensity)
{
    EXPECT_EQ(image::jpegDotsPerInch(jfif(1, 300)), 300);
    // Unit 2 is dots per centimetre: 118 × 2.54 = 299.72, rounded to 300.
    EXPECT_EQ(image::jpegDotsPerInch(jfif(2, 118)), 300);
    // Unit 0 states only the shape of a pixel, so there is no resolution to report.
    EXPECT_EQ(image::jpegDotsPerInch(jfif(0, 1)), 0);
    EXPECT_EQ(image::jpegDotsPerInch(QByteArray("\xFF\xD8\xFF", 3)), 0);
    EXPECT_EQ(image::jpegDotsPerInch(QByteArray("not a jpeg")), 0);
    // What Qt writes carries the picture's resolution.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    EXPECT_EQ(image::jpegDotsPerInch(data), 72);
}

} // namespace
