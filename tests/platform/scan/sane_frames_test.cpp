/*
 * Builds scanner frames by hand and checks the picture that framesToImage makes of them, or the
 * null image it returns when they do not fit together. The number of lines is never passed in: it
 * follows from the length of the data and the bytes per line.
 */
#include "platform/scan/sane_frames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using scan::Frame;
using scan::FrameKind;

// Bytes per line are rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2, and 2
// RGB pixels of 8 bits give 6.
Frame frame(FrameKind kind, int depth, int pixels, const QByteArray &data)
{
    const int samples = kind == FrameKind::Rgb ? 3 * pixels : pixels;
    return {kind, depth, pixels, (samples * depth + 7) / 8, data};
}

// Samples are stored in the byte order of the machine, as a plain memory copy.
QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray data;
    for (quint16 v : values)
        data.append(reinterpret_cast<const char *>(&v), 2);
    return data;
}

// 16-bit samples keep their high byte, so 0x1234 becomes 0x12. Passes are placed by their kind,
// not by their order of arrival.
TEST(SaneFrames, EachDepthAndFormatGivesThePicture)
{
    const struct {
        const char *what;
        std::vector<Frame> frames;
        QSize size;
        QRgb first, last;
    } cases[] = {
        {"grey 8",
         {frame(FrameKind::Grey, 8, 2, QByteArray("\x10\xF0\x20\x30", 4))},
         {2, 2},
         qRgb(0x10, 0x10, 0x10),
         qRgb(0x30, 0x30, 0x30)},
        {"grey 16",
         {frame(FrameKind::Grey, 16, 2, words({0x1234, 0xFFFF}))},
         {2, 1},
         qRgb(0x12, 0x12, 0x12),
         qRgb(0xFF, 0xFF, 0xFF)},
        // Line art: a set bit is black; 10 pixels take two bytes a line.
        {"line art",
         {frame(FrameKind::Grey, 1, 10, QByteArray("\x80\x00\x00\x00", 4))},
         {10, 2},
         qRgb(0, 0, 0),
         qRgb(255, 255, 255)},
        {"colour",
         {frame(FrameKind::Rgb, 8, 2, QByteArray("\x01\x02\x03\x04\x05\x06", 6))},
         {2, 1},
         qRgb(1, 2, 3),
         qRgb(4, 5, 6)},
        {"colour 16",
         {frame(FrameKind::Rgb, 16, 1, words({0x0100, 0x0200, 0xFF00}))},
         {1, 1},
         qRgb(1, 2, 0xFF),
         qRgb(1, 2, 0xFF)},
        {"three passes, blue first",
         {frame(FrameKind::Blue, 8, 2, QByteArray("\x03\x06", 2)),
          frame(FrameKind::Red, 8, 2, QByteArray("\x01\x04", 2)),
          frame(FrameKind::Green, 8, 2, QByteArray("\x02\x05", 2))},
         {2, 1},
         qRgb(1, 2, 3),
         qRgb(4, 5, 6)},
    };
    for (const auto &c : cases) {
        const QImage image = scan::framesToImage(c.frames);
        // Must stop the test on a mismatch, since the corner pixels read next would lie outside
        // the picture.
        ASSERT_EQ(image.size(), c.size) << c.what;
        EXPECT_EQ(image.pixel(0, 0), c.first) << c.what;
        EXPECT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), c.last) << c.what;
    }
}

TEST(SaneFrames, AnUnknownHeightIsAsLongAsTheData)
{
    // A hand scanner does not know its lines; a partial last line is dropped.
    const QImage image =
        scan::framesToImage({frame(FrameKind::Grey, 8, 4, QByteArray(4 * 37 + 2, '\x7F'))});
    // 4 * 37 + 2 = 150 bytes at 4 a line give 37 lines, with 2 bytes left over.
    EXPECT_EQ(image.size(), QSize(4, 37));
}

TEST(SaneFrames, FramesThatMakeNoPictureGiveNone)
{
    EXPECT_TRUE(scan::framesToImage({}).isNull());
    EXPECT_TRUE(scan::framesToImage({frame(FrameKind::Grey, 8, 4, QByteArray())}).isNull());
    EXPECT_TRUE(scan::framesToImage(
                    {frame(FrameKind::Red, 8, 2, "ab"), frame(FrameKind::Green, 8, 2, "ab")})
                    .isNull());
    // Green holds two lines and the other passes one, so they cannot be combined.
    EXPECT_TRUE(scan::framesToImage({frame(FrameKind::Red, 8, 2, "ab"),
                                     frame(FrameKind::Green, 8, 2, "abab"),
                                     frame(FrameKind::Blue, 8, 2, "ab")})
                    .isNull());
    // Three bytes are exactly one line of two 12-bit samples, so the depth alone is the reason for
    // refusal.
    EXPECT_TRUE(scan::framesToImage({frame(FrameKind::Grey, 12, 2, "abc")}).isNull());
}

} // namespace
