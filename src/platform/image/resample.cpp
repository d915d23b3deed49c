/*
 * Resizes pictures with a cubic filter and, separately, reads the print density from a JPEG
 * header. The resize works out per target position which source pixels count and how much, once
 * for columns and once for rows. Rows are filtered first into a buffer of doubles, then that
 * buffer is filtered downwards into the result. The density reader walks the JPEG segments and
 * decodes no picture data.
 */
#include "platform/image/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace image
{

namespace
{

// Keys' cubic convolution kernel with a = -0.5.
double cubic(double x)
{
    x = std::abs(x);
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2)
        return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

// For each target position, the source positions it reads and their
// weights, normalised to 1.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> taps(int from, int to)
{
    const double scale = double(from) / to;
    // Reducing: the kernel is stretched over as many source pixels as one
    // target pixel covers.
    const double stretch = std::max(1.0, scale);
    // The kernel is zero from distance 2 on, so no source pixel farther than this has any weight.
    const double support = 2 * stretch;
    std::vector<Taps> result(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        // Pixel centres lie at half positions, hence the two halves. Reducing 4 to 2, target 0 has
        // its centre at 0.5 and a support of 4, so it would read sources -3 to 4, cut below to 0
        // to 3.
        const double centre = (i + 0.5) * scale - 0.5;
        const int first = int(std::floor(centre - support)) + 1;
        const int last = int(std::ceil(centre + support)) - 1;
        Taps &t = result[size_t(i)];
        t.first = std::max(first, 0);
        double sum = 0;
        for (int s = t.first; s <= std::min(last, from - 1); ++s) {
            const double w = cubic((s - centre) / stretch);
            t.weights.push_back(w);
            sum += w;
        }
        // Taps cut off at the picture's edge leave a sum other than 1; dividing by it keeps the
        // brightness of border pixels.
        if (sum != 0)
            for (double &w : t.weights)
                w /= sum;
    }
    return result;
}

// The kernel has negative parts, so near sharp edges a sum can fall below 0 or above 255.
int clampChannel(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

QImage resampleCubic(const QImage &source, int width, int height)
{
    // Both passes read pixels as QRgb, which needs this 32-bit layout whatever the source format
    // was.
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width();
    const int sh = src.height();
    if (sw == 0 || sh == 0 || width < 1 || height < 1)
        return {};
    // Horizontal pass into a float buffer of width x sh, three channels.
    const std::vector<Taps> across = taps(sw, width);
    // Values stay unrounded and unclamped between the passes, so rounding happens once, at the
    // end.
    std::vector<double> middle(size_t(width) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const Taps &t = across[size_t(x)];
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const QRgb p = row[t.first + int(k)];
                r += t.weights[k] * qRed(p);
                g += t.weights[k] * qGreen(p);
                b += t.weights[k] * qBlue(p);
            }
            double *out = &middle[(size_t(y) * width + x) * 3];
            out[0] = r;
            out[1] = g;
            out[2] = b;
        }
    }
    const std::vector<Taps> down = taps(sh, height);
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const Taps &t = down[size_t(y)];
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double c[3] = {0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const double *in = &middle[(size_t(t.first + int(k)) * width + x) * 3];
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] += t.weights[k] * in[ch];
            }
            row[x] = qRgb(clampChannel(c[0]), clampChannel(c[1]), clampChannel(c[2]));
        }
    }
    return result;
}

int jpegDotsPerInch(const QByteArray &jpeg)
{
    const auto *d = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return 0;
    // Markers up to the start of the picture data; APP0 "JFIF" carries the
    // density: units (1 dots per inch, 2 per centimetre), then X density.
    for (qsizetype at = 2; at + 4 <= n && d[at] == 0xFF;) {
        const unsigned char marker = d[at + 1];
        const int length = (d[at + 2] << 8) | d[at + 3];
        if (marker == 0xDA || length < 2)
            break;
        // The length counts its own two bytes, so 14 covers everything up to the X density. The
        // test against n keeps the reads inside data that was cut short.
        if (marker == 0xE0 && length >= 14 && at + 4 + 12 <= n &&
            jpeg.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const int units = d[at + 11];
            const int x = (d[at + 12] << 8) | d[at + 13];
            if (units == 1)
                return x;
            // For example, 118 dots per centimetre give 299.72, returned as 300.
            if (units == 2)
                return int(std::lround(x * 2.54));
            return 0;
        }
        // The two marker bytes are not part of the length, so they are added to reach the next
        // marker.
        at += 2 + length;
    }
    return 0;
}

} // namespace image
