#pragma once
// Pictures from the frames a SANE scan delivers: one frame for grey or
// colour pages, three (red, green, blue in any order) for a three-pass
// colour scan; 1, 8 or 16 bits per sample; a frame whose height the device
// did not know is as long as its data.

#include <QByteArray>
#include <QImage>

#include <vector>

namespace scan
{

enum class FrameKind { Grey, Rgb, Red, Green, Blue };

struct Frame {
    FrameKind kind = FrameKind::Grey;
    int depth = 8;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    QByteArray data;
};

// Null when the frames do not make a picture (no data, a colour pass
// missing, sizes that disagree). Grey pages become 8-bit grey pictures; in
// 1-bit grey a set bit is black.
QImage framesToImage(const std::vector<Frame> &frames);

} // namespace scan
