#pragma once
// The Windows fonts that the reports name are drawn with metric-compatible
// families, so that the lines break where they broke on Windows.

#include "platform/system/windows_fonts.h"

#include <QFont>
#include <QString>

namespace report
{

using platform::resolvedFamily;
using platform::substituteFamily;

// A font for layout and output: the substituted family, the size in points,
// no kerning and no hinting, so widths scale linearly with the size.
QFont reportFont(const QString &family, double pointSize);

} // namespace report
