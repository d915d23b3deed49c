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

// Turns the font's ligatures off. Windows lays text out without them, and
// a ligature glyph reaches a PDF's text layer as its presentation form
// ("ﬁ"), which copying and searching do not match with the letters. An
// explicit letter spacing of 100% keeps every advance as it is and makes
// the shaper leave the letters apart.
void disableLigatures(QFont &font);

} // namespace platform
