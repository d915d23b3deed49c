#pragma once
// The Windows fonts that documents and reports name are drawn with
// metric-compatible families (Liberation for Arial, Times New Roman and
// Courier New, Carlito for Calibri), so that lines and pages break where
// they broke on Windows. Which family is really used is fontconfig's
// choice: it is checked, and a fallback to some other family is reported.

#include <QFont>
#include <QString>

namespace platform
{

// The installed family that stands for a Windows family ("Arial" gives
// "Liberation Sans"); a family with no counterpart is returned unchanged.
QString substituteFamily(const QString &windowsFamily);

// The family fontconfig actually chose for a font.
QString resolvedFamily(const QFont &font);

// True when the family chosen for the font is the one it names or that
// family's metric-compatible counterpart. Otherwise a warning names both,
// once per family for the whole program.
bool checkResolvedFamily(const QFont &font);

} // namespace platform
