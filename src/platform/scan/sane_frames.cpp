/*
 * Turns the raw sample lines of a scan into one QImage. framesToImage picks a converter by the
 * number and kind of the frames; the converter checks each frame with fits, then reads it through
 * sample, which brings 1, 8 and 16 bits to the same 0 to 255 range. The height comes from linesOf,
 * that is from the amount of data. Input that does not add up gives a null QImage, not an
 * exception.
 */
#include "platform/scan/sane_frames.h"

#include <cstring>

namespace scan
{

namespace
{

// Counts whole lines only: 250 bytes at 100 per line give 2, and the incomplete rest is dropped.
int linesOf(const Frame &f)
{
    return f.bytesPerLine > 0 ? int(f.data.size() / f.bytesPerLine) : 0;
}

// Sample `index` of a line, as 8 bits. 16-bit samples are in the host's
// byte order.
int sample(const uchar *line, int depth, int index)
{
    // One-bit samples are packed with the leftmost pixel in the highest bit: index 10 is in byte
    // 1, shifted right by 5.
    switch (depth) {
    case 1:
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 16: {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2);
        return v >> 8;
    }
    default:
        return line[index];
    }
}

bool fits(const Frame &f, int samplesPerLine)
{
    // Another depth becomes 0 and is refused. Lines may be longer than needed but not shorter: 10
    // one-bit samples need 2 bytes.
    const int bits = f.depth == 1 || f.depth == 8 || f.depth == 16 ? f.depth : 0;
    return bits && f.pixelsPerLine > 0 && f.bytesPerLine * 8 >= samplesPerLine * bits &&
           linesOf(f) > 0;
}

QImage grey(const Frame &f)
{
    if (!fits(f, f.pixelsPerLine))
        return {};
    QImage image(f.pixelsPerLine, linesOf(f), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const uchar *>(f.data.constData()) + y * f.bytesPerLine;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int v = sample(in, f.depth, x);
            // Line art: a set bit is ink.
            out[x] = uchar(f.depth == 1 ? 255 - v : v);
        }
    }
    return image;
}

QImage rgb(const Frame &f)
{
    if (!fits(f, f.pixelsPerLine * 3))
        return {};
    QImage image(f.pixelsPerLine, linesOf(f), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const uchar *>(f.data.constData()) + y * f.bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = qRgb(sample(in, f.depth, 3 * x), sample(in, f.depth, 3 * x + 1),
                          sample(in, f.depth, 3 * x + 2));
    }
    return image;
}

QImage threePass(const std::vector<Frame> &frames)
{
    const Frame *pass[3] = {nullptr, nullptr, nullptr};
    for (const Frame &f : frames) {
        // The kind chooses the slot, so the order of the passes does not matter. A kind that comes
        // twice leaves another slot null, which the next loop refuses.
        const int at = f.kind == FrameKind::Red ? 0 : f.kind == FrameKind::Green ? 1 : 2;
        pass[at] = &f;
    }
    for (const Frame *f : pass)
        if (!f || !fits(*f, f->pixelsPerLine) || f->pixelsPerLine != pass[0]->pixelsPerLine ||
            linesOf(*f) != linesOf(*pass[0]))
            return {};
    QImage image(pass[0]->pixelsPerLine, linesOf(*pass[0]), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *in[3];
        for (int c = 0; c < 3; ++c)
            in[c] = reinterpret_cast<const uchar *>(pass[c]->data.constData()) +
                    y * pass[c]->bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = qRgb(sample(in[0], pass[0]->depth, x), sample(in[1], pass[1]->depth, x),
                          sample(in[2], pass[2]->depth, x));
    }
    return image;
}

} // namespace

QImage framesToImage(const std::vector<Frame> &frames)
{
    if (frames.empty())
        return {};
    if (frames.size() == 1 && frames[0].kind == FrameKind::Grey)
        return grey(frames[0]);
    if (frames.size() == 1 && frames[0].kind == FrameKind::Rgb)
        return rgb(frames[0]);
    if (frames.size() == 3)
        return threePass(frames);
    return {};
}

} // namespace scan
