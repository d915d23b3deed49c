/*
 * Keeps the registered skins in one map and turns the chosen one into an application palette or
 * into single colours. Both ways go through SkinPainters::find, and an unknown or empty skin falls
 * back to the standard look. They obey different switches: ColoreSkin follows the global UseSkin,
 * while SkinController::apply follows its own UseSkins.
 */
#include "common/skin.h"

#include "common/impostazioni_globali.h"

#include <QApplication>
#include <QStyle>

#include <map>

namespace
{

// Created on first use, so a skin can register itself during static initialisation, whatever the
// order of the source files. Access is not locked.
std::map<QString, std::unique_ptr<SkinPainter>> &painters()
{
    static std::map<QString, std::unique_ptr<SkinPainter>> registered;
    return registered;
}

} // namespace

QPalette SkinPainter::palette() const
{
    QPalette result = QApplication::style()->standardPalette();
    // Surfaces take the skin's colour in every state; texts only while the
    // control is enabled, so that disabled controls still look disabled.
    const struct {
        QPalette::ColorRole role;
        const char *name;
        bool text;
    } roles[] = {
        {QPalette::Window, "FormColor", false},
        {QPalette::WindowText, "FormTextColor", true},
        {QPalette::Base, "ContentColor", false},
        {QPalette::AlternateBase, "ContentEvenColor", false},
        {QPalette::Text, "ContentTextColor", true},
        {QPalette::Button, "ButtonColor", false},
        {QPalette::ButtonText, "ButtonTextColor", true},
        {QPalette::Highlight, "SelectionColor", false},
        {QPalette::HighlightedText, "SelectionTextColor", true},
        {QPalette::Link, "HyperLinkTextColor", true},
        {QPalette::ToolTipBase, "HintColor", false},
        {QPalette::ToolTipText, "HintTextColor", true},
        {QPalette::Dark, "WorkspaceColor", false},
    };
    const QColor disabledText = color(QStringLiteral("DisabledTextColor"));
    for (const auto &entry : roles) {
        const QColor value = color(QLatin1String(entry.name));
        // A colour the skin does not define comes back invalid, and the style's standard one
        // stays.
        if (!value.isValid())
            continue;
        if (!entry.text) {
            result.setColor(QPalette::All, entry.role, value);
            continue;
        }
        result.setColor(QPalette::Active, entry.role, value);
        result.setColor(QPalette::Inactive, entry.role, value);
        if (disabledText.isValid())
            result.setColor(QPalette::Disabled, entry.role, disabledText);
    }
    return result;
}

// The map takes ownership, and the painter must not be null. A second skin of the same name
// replaces and destroys the first, so pointers obtained from find must not be kept across this
// call or Unregister.
void SkinPainters::Register(std::unique_ptr<SkinPainter> painter)
{
    const QString name = painter->LookAndFeelName();
    painters()[name] = std::move(painter);
}

void SkinPainters::Unregister(const QString &name)
{
    painters().erase(name);
}

const SkinPainter *SkinPainters::find(const QString &name)
{
    const auto it = painters().find(name);
    return it == painters().end() ? nullptr : it->second.get();
}

QColor ColoreSkin(const QString &cSkin, const QString &cColore)
{
    const SkinPainter *painter = SkinPainters::find(cSkin);
    if (!UseSkin || !painter || !painter->hasSkinData())
        return clDefault;
    return painter->color(cColore);
}

SkinController::SkinController(QObject *owner) : QObject(owner) {}

// Only direct children are searched, so a controller nested deeper in the window is not picked up.
SkinController *SkinController::of(const QObject *owner)
{
    return owner ? owner->findChild<SkinController *>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// Changing SkinName or UseSkins has no effect until this is called. Taking a skin off means
// restoring the style's standard palette for the whole application.
void SkinController::apply() const
{
    const SkinPainter *painter = SkinPainters::find(SkinName);
    if (UseSkins && painter && painter->hasSkinData())
        QApplication::setPalette(painter->palette());
    else
        QApplication::setPalette(QApplication::style()->standardPalette());
}
