// The gallery runs on the display it is given (Xvfb in scripts/dialog-gallery)
// with the program's look: Fusion, the program's skin and Qt's Italian texts.
#include "app/traduzioni_qt.h"
#include "common/morvel_blue_2015.h"
#include "common/skin.h"
#include "platform/ui/title_width.h"

#include <QApplication>
#include <QStyleFactory>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    AdattaDialoghiAlTitolo(app);
    RegistraSkinMorvelBlue2015();
    SkinController skin;
    skin.SkinName = QStringLiteral("MorvelBlue2015");
    skin.apply();
    const auto qtTexts = CaricaTraduzioniQt();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    RimuoviSkinMorvelBlue2015();
    return rc;
}
