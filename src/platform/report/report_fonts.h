#pragma once
// The Windows fonts that the reports name are drawn with metric-compatible
// families, so that the lines break where they broke on Windows.

#include <QFont>
#include <QString>

namespace report
{

// The installed family that stands for a Windows family ("Arial" gives
// "Liberation Sans"); a family with no counterpart is returned unchanged.
QString substituteFamily(const QString &windowsFamily);

// A font for layout and output: the substituted family, the size in points,
// no kerning and no hinting, so widths scale linearly with the size.
QFont reportFont(const QString &family, double pointSize);

// The family fontconfig actually chose for a font.
QString resolvedFamily(const QFont &font);

} // namespace report
