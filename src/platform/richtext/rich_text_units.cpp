/*
 * Converts between twips and layout units at a fixed 15 to 1, whatever the document: 1440 twips
 * are 96 units.
 */
#include "platform/richtext/rich_text_units.h"

#include <QtMath>

namespace richtext
{

double twipsToUnits(const QTextDocument *, double twips)
{
    return twips / TwipsPerUnit;
}

int unitsToTwips(const QTextDocument *, double units)
{
    // Rounds to the nearest whole twip, so fractions of a twip are lost.
    return qRound(units * TwipsPerUnit);
}

} // namespace richtext
