/*
 * Loads Qt's Italian translations and looks up a few known texts by context and source, as Qt
 * itself does.
 */
#include "app/traduzioni_qt.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{

// The texts of Qt's own dialogs and menus that a user meets first.
TEST(CaricaTraduzioniQt, QtsOwnTextsBecomeItalian)
{
    const std::unique_ptr<QTranslator> translator = CaricaTraduzioniQt();
    ASSERT_NE(translator, nullptr) << "Qt's Italian translations are not installed";
    const struct {
        const char *context;
        const char *source;
        const char *italian;
    } cases[] = {
        {"QPlatformTheme", "Cancel", "Annulla"},
        {"QPlatformTheme", "Save", "Salva"},
        {"QFileDialog", "Look in:", "Cerca in:"},
        {"QWidgetTextControl", "&Copy", "&Copia"},
    };
    // translate() gives back the source text when no entry matches, so a missing translation fails
    // here.
    for (const auto &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.italian))
            << c.source;
    // Removed so that later tests read the source texts.
    QCoreApplication::removeTranslator(translator.get());
}

} // namespace
