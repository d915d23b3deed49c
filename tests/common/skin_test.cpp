/*
 * Checks colour lookup by skin and colour name, and the controller that puts a skin on the
 * application. Both depend on process-wide state: the registered skins, the UseSkin switch and the
 * application palette.
 */
#include "common/morvel_blue_2015.h"

#include "common/impostazioni_globali.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

namespace
{

class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistraSkinMorvelBlue2015();
        UseSkin = true;
    }
    // Runs even after a test that has already removed the skin, so removal must bear being
    // repeated. The palette is reset because the controller changes it for the whole application.
    void TearDown() override
    {
        RimuoviSkinMorvelBlue2015();
        UseSkin = true;
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

} // namespace

TEST_F(SkinTest, ColoursOfTheRegisteredSkinAreGivenByName)
{
    for (const char *name :
         {"ContentColor", "ContentOddColor", "ContentEvenColor", "HeaderBackgroundTextColor"})
        EXPECT_TRUE(ColoreSkin("MorvelBlue2015", name).isValid()) << name;
    EXPECT_NE(ColoreSkin("MorvelBlue2015", "ContentOddColor"),
              ColoreSkin("MorvelBlue2015", "ContentEvenColor"));
}

// A lookup that fails for whatever reason tried here gives clDefault, so callers need no check of
// their own.
TEST_F(SkinTest, DefaultColourWhenSkinsAreOffOrTheSkinOrColourIsUnknown)
{
    EXPECT_EQ(ColoreSkin("MorvelBlue2015", "NoSuchColor"), clDefault);
    EXPECT_EQ(ColoreSkin("Caramel", "ContentColor"), clDefault);
    UseSkin = false;
    for (const char *name :
         {"ContentColor", "ContentOddColor", "ContentEvenColor", "HeaderBackgroundTextColor"})
        EXPECT_EQ(ColoreSkin("MorvelBlue2015", name), clDefault) << name;
    // Switched on again so that only the missing registration can explain the default that
    // follows.
    UseSkin = true;
    RimuoviSkinMorvelBlue2015();
    EXPECT_EQ(ColoreSkin("MorvelBlue2015", "ContentColor"), clDefault);
}

TEST_F(SkinTest, ControllerPutsTheSkinOnTheApplicationAndTakesItOff)
{
    SkinController controller;
    controller.SkinName = "MorvelBlue2015";
    controller.apply();
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              ColoreSkin("MorvelBlue2015", "SelectionColor"));
    // This is the controller's own switch, not the global UseSkin; the palette is checked after
    // another apply().
    controller.UseSkins = false;
    controller.apply();
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              QApplication::style()->standardPalette().color(QPalette::Highlight));
}
