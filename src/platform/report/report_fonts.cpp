/*
 * Substitutes the family first, turns off ligatures as well as kerning and hinting, and checks the
 * resolved family last.
 */
#include "platform/report/report_fonts.h"

namespace report
{

QFont reportFont(const QString &family, double pointSize)
{
    QFont font(substituteFamily(family));
    font.setPointSizeF(pointSize);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    platform::disableLigatures(font);
    platform::checkResolvedFamily(font);
    return font;
}

} // namespace report
