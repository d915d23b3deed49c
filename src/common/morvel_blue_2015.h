#pragma once
// The program's own skin, "Morvel Blue 2015": light blue surfaces, white
// content and a deep blue selection.

#include "common/skin.h"

class TdxSkinMorvelBlue2015Painter : public SkinPainter
{
public:
    QString LookAndFeelName() const override { return QStringLiteral("MorvelBlue2015"); }
    const QHash<QString, QColor> &colors() const override;
};

// Registers the skin under "MorvelBlue2015" (start-up) and removes it
// (shut-down).
void RegistraSkinMorvelBlue2015();
void RimuoviSkinMorvelBlue2015();
