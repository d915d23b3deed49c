/*
 * Takes pictures through a save and a load to check that their resolution survives, and reads the
 * two EXIF dates back out of JPEG files written on the spot. The pictures are made in memory and
 * the JPEGs go to a temporary folder.
 */
#include "exif_fixture.h"

#include "platform/image/bitmap.h"
#include "platform/image/exif_dates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace image;

TEST(Bitmap, KeepsTheResolutionOfItsBmpHeader)
{
    // 2835 and 11811 pixels per metre are about 72 and 300 dots per inch (2835 × 0.0254 = 72.0); 0
    // means that no resolution is known.
    for (const int32_t ppm : {0, 2835, 11811}) {
        TBitmap original;
        original.picture = QImage(20, 10, QImage::Format_RGB32);
        original.picture.fill(Qt::blue);
        original.pixelsPerMetre = ppm;
        const QByteArray bmp = original.SaveToBmp();
        EXPECT_EQ(bmpPixelsPerMetre(bmp), ppm);

        // Qt alone would give a missing resolution the screen's.
        TBitmap loaded;
        ASSERT_TRUE(loaded.LoadFromData(bmp));
        EXPECT_EQ(loaded.pixelsPerMetre, ppm);
        EXPECT_EQ(loaded.Width(), 20);
        EXPECT_TRUE(isBmpData(bmp));
    }
    // The data starts like a BMP but ends before the resolution field, so the reader has to notice
    // the length and answer 0.
    EXPECT_EQ(bmpPixelsPerMetre(QByteArray("BM\0\0", 4)), 0);
    EXPECT_FALSE(isBmpData(QByteArray("BM garbage")));
    TBitmap jpeg;
    ASSERT_TRUE(jpeg.LoadFromData(toJpeg(QImage(4, 4, QImage::Format_ARGB32))));
    EXPECT_EQ(jpeg.pixelsPerMetre, 0);
    EXPECT_FALSE(TBitmap().LoadFromData("not a picture"));
}

TEST(ExifDates, ReadsBothTags)
{
    QTemporaryDir dir;
    const QString both = dir.filePath(QStringLiteral("both.jpg"));
    writeExifJpeg(both, "2005:06:07 08:09:10", "1998:01:02 03:04:05");
    const ExifDates d = readExifDates(both);
    EXPECT_EQ(d.dateTime, QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(d.dateTimeOriginal, QDateTime(QDate(1998, 1, 2), QTime(3, 4, 5)));

    const QString none = dir.filePath(QStringLiteral("none.jpg"));
    writeExifJpeg(none, "", "");
    EXPECT_FALSE(readExifDates(none).dateTime.isValid());
    // A file that does not exist gives an invalid date too, so a caller needs only the isValid
    // check.
    EXPECT_FALSE(
        readExifDates(dir.filePath(QStringLiteral("missing.jpg"))).dateTimeOriginal.isValid());
}
