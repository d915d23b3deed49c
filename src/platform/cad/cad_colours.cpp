/*
 * Maps colour numbers to RGB values through a table of 256 colours, which is built on the first
 * lookup and kept for the rest of the run.
 */
#include "platform/cad/cad_drawing.h"

#include <array>

namespace cad
{

namespace
{

// The palette: 1-9 named colours, 10-249 twenty-four hues in steps of 15
// degrees, each in five shades at full and half saturation, 250-255 greys.
std::array<QRgb, 256> makePalette()
{
    std::array<QRgb, 256> p{};
    const QRgb named[] = {qRgb(0, 0, 0),      qRgb(255, 0, 0),     qRgb(255, 255, 0),
                          qRgb(0, 255, 0),    qRgb(0, 255, 255),   qRgb(0, 0, 255),
                          qRgb(255, 0, 255),  qRgb(255, 255, 255), qRgb(128, 128, 128),
                          qRgb(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        p[size_t(i)] = named[i];
    const double values[] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
    for (int i = 10; i < 250; ++i) {
        // Ten consecutive numbers share a hue: 34 gives (24 / 10) * 15 = 30 degrees and shade 4,
        // which is full saturation at value 0.6.
        const int hue = ((i - 10) / 10) * 15;
        const int shade = (i - 10) % 10;
        const double saturation = shade % 2 ? 0.5 : 1.0;
        p[size_t(i)] = QColor::fromHsvF(hue / 360.0, saturation, values[shade]).rgb();
    }
    const int greys[] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        p[size_t(250 + i)] = qRgb(greys[i], greys[i], greys[i]);
    return p;
}

} // namespace

QRgb PaletteColour(int index)
{
    static const std::array<QRgb, 256> palette = makePalette();
    // Number 7 is white in the table but is answered with black, as is a number outside 1 to 255.
    if (index == 7 || index <= 0 || index >= 256)
        return qRgb(0, 0, 0);
    return palette[size_t(index)];
}

} // namespace cad
