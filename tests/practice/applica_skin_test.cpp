#include "practice/window/applica_skin.h"

#include "common/global_settings.h"
#include "common/morvel_blue_2015.h"
#include "common/skin.h"
#include "practice/window/barra_navigazione.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

QColor coloreMorvel(const char *nome)
{
    return ColoreSkin(QStringLiteral("MorvelBlue2015"), QLatin1String(nome));
}

QColor standard(QPalette::ColorRole role)
{
    return QApplication::style()->standardPalette().color(role);
}

class ApplicaSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistraSkinMorvelBlue2015();
        controller = new SkinController(&window);
        controller->SkinName = QStringLiteral("MorvelBlue2015");
        window.setCentralWidget(area);
        window.addToolBar(toolBar);
        window.menuBar()->addMenu(QStringLiteral("Fi&nestra"));
        window.statusBar();
    }
    void TearDown() override
    {
        RimuoviSkinMorvelBlue2015();
        UseSkin = true;
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    QMainWindow window;
    SkinController *controller = nullptr;
    QMdiArea *area = new QMdiArea;
    QToolBar *toolBar = new QToolBar;
};

} // namespace

// The switch goes both ways on one window: skin on, off, on again, each
// time on the controller, the palette, the bars and the practice area.
TEST_F(ApplicaSkinTest, SwitchPutsTheSkinOnTheMainWindowAndTakesItOff)
{
    for (bool useSkin : {true, false, true}) {
        SCOPED_TRACE(useSkin);
        UseSkin = useSkin;
        ApplicaSkin();

        EXPECT_EQ(controller->UseSkins, useSkin);
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
                  useSkin ? coloreMorvel("SelectionColor") : standard(QPalette::Highlight));
        EXPECT_EQ(area->background().color(),
                  useSkin ? coloreMorvel("WorkspaceColor") : standard(QPalette::Dark));
        for (QWidget *bar :
             {static_cast<QWidget *>(window.menuBar()), static_cast<QWidget *>(window.statusBar()),
              static_cast<QWidget *>(toolBar)}) {
            SCOPED_TRACE(bar->metaObject()->className());
            EXPECT_EQ(bar->autoFillBackground(), useSkin);
            EXPECT_EQ(bar->palette().color(QPalette::Window),
                      useSkin ? coloreMorvel("HeaderBackgroundColor")
                              : QApplication::palette().color(QPalette::Window));
            EXPECT_EQ(bar->palette().color(QPalette::WindowText),
                      useSkin ? coloreMorvel("HeaderBackgroundTextColor")
                              : QApplication::palette().color(QPalette::WindowText));
        }
    }
}

// A skin that is not registered leaves the standard look even with the
// option on; a main window without a controller is not touched.
TEST_F(ApplicaSkinTest, UnknownSkinAndWindowsWithoutControllerKeepTheirLook)
{
    QMainWindow other;
    other.statusBar()->setAutoFillBackground(true);
    controller->SkinName = QStringLiteral("Caramel");
    UseSkin = true;
    ApplicaSkin();
    EXPECT_TRUE(controller->UseSkins);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), standard(QPalette::Window));
    EXPECT_FALSE(window.statusBar()->autoFillBackground());
    EXPECT_TRUE(other.statusBar()->autoFillBackground());
}

// A practice window's navigation bar heads its groups in the skin's header
// colours, and goes back to the plain look without the skin.
TEST_F(ApplicaSkinTest, NavigationGroupsFollowTheSwitch)
{
    auto *barra = new NavigationBar;
    area->addSubWindow(barra);
    UseSkin = true;
    ApplicaSkin();
    EXPECT_EQ(barra->gruppo(0)->background(0).color(), coloreMorvel("HeaderBackgroundColor"));
    EXPECT_EQ(barra->gruppo(kGruppoDocumenti)->background(0).color(),
              coloreMorvel("HeaderBackgroundColor"));
    UseSkin = false;
    ApplicaSkin();
    EXPECT_EQ(barra->gruppo(0)->background(0).style(), Qt::NoBrush);
}

TEST(TemaIconeTest, BareServersGetTheInstalledTheme)
{
    const QString before = QIcon::themeName();
    QIcon::setThemeName(QString());
    ApplicaTemaIcone();
    EXPECT_EQ(QIcon::themeName(), "Tango");
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    ApplicaTemaIcone();
    EXPECT_EQ(QIcon::themeName(), "Adwaita"); // a desktop's own theme stays
    QIcon::setThemeName(before);
}
