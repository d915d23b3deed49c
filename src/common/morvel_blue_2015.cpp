/*
 * Supplies the colour table of the program's skin and adds the skin to, or removes it from, the
 * shared SkinPainters registry.
 */
#include "common/morvel_blue_2015.h"

const QHash<QString, QColor> &TdxSkinMorvelBlue2015Painter::colors() const
{
    // The table is built on the first call and then kept, so the returned reference stays valid
    // after the call. Lookups depend on the exact spelling of these keys.
    static const QHash<QString, QColor> table{
        {QStringLiteral("FormColor"), QColor(0xE4, 0xEC, 0xF7)},
        {QStringLiteral("FormTextColor"), QColor(0x1E, 0x39, 0x5B)},
        {QStringLiteral("WorkspaceColor"), QColor(0xB9, 0xCB, 0xE3)},
        {QStringLiteral("ContentColor"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("ContentOddColor"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("ContentEvenColor"), QColor(0xEE, 0xF3, 0xFA)},
        {QStringLiteral("ContentTextColor"), QColor(0x1B, 0x1B, 0x1B)},
        {QStringLiteral("ButtonColor"), QColor(0xD5, 0xE1, 0xF2)},
        {QStringLiteral("ButtonTextColor"), QColor(0x1E, 0x39, 0x5B)},
        {QStringLiteral("SelectionColor"), QColor(0x2B, 0x57, 0x97)},
        {QStringLiteral("SelectionTextColor"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("HeaderBackgroundColor"), QColor(0xD5, 0xE1, 0xF2)},
        {QStringLiteral("HeaderBackgroundTextColor"), QColor(0x1E, 0x39, 0x5B)},
        {QStringLiteral("HyperLinkTextColor"), QColor(0x1F, 0x5F, 0xAF)},
        {QStringLiteral("HintColor"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("HintTextColor"), QColor(0x1E, 0x39, 0x5B)},
        {QStringLiteral("DisabledTextColor"), QColor(0x8C, 0x9D, 0xB5)},
    };
    return table;
}

void RegistraSkinMorvelBlue2015()
{
    // Ownership of the new painter passes to the registry, so nothing has to be deleted here.
    SkinPainters::Register(std::make_unique<TdxSkinMorvelBlue2015Painter>());
}

void RimuoviSkinMorvelBlue2015()
{
    // This text must stay equal to what LookAndFeelName returns, as the skin is removed by name.
    SkinPainters::Unregister(QStringLiteral("MorvelBlue2015"));
}
