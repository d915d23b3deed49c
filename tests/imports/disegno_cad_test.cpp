/*
 * Exercises the import of a DXF drawing at two levels: TImportCAD alone, driven by window sizes,
 * zooms and mouse events, and the modal TImportCADForm, reached through AllegaImmagine or
 * EseguiImportCAD. Drawings are built in memory and written to a temporary folder, then loaded
 * from there. The calls that open the form block until it closes, so whatever has to happen inside
 * it is queued with quandoAperto beforehand. Messages to the user land in the scripted dialog
 * service, where the tests count and read them.
 */
#include "dxf_fixture.h"

#include "common/immagini.h"
#include "common/messaggi.h"
#include "imports/pictures/disegno_cad.h"
#include "imports/pictures/disegno_cad_form.h"
#include "imports/registra_immagini.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Call it before the code that opens the form: the zero timer fires in the form's own event loop.
// If no TImportCADForm is the active modal window yet, it queues itself again and keeps polling.
// The action must end by closing the form, or the blocked call never returns.
void quandoAperto(std::function<void(TImportCADForm &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<TImportCADForm *>(QApplication::activeModalWidget());
        if (!form) {
            quandoAperto(act);
            return;
        }
        act(*form);
    });
}

// A red square at the left and a blue one at the right of a 100 x 50
// drawing, 2 deep.
QByteArray dueQuadrati()
{
    DxfFixture f;
    // The LINE starts and ends at (50, 25), so it adds nothing to the plan; its heights, 0 and
    // 2.5, give the third figure of the size, "2,500". Colour 1 is red and 5 is blue.
    f.beginEntities()
        .solid(0, 0, 20, 50, "0", 1)
        .solid(80, 0, 100, 50, "0", 5)
        .groups({{0, "LINE"},
                 {8, "0"},
                 {10, "50"},
                 {20, "25"},
                 {30, "0"},
                 {11, "50"},
                 {21, "25"},
                 {31, "2.5"}})
        .endSection();
    return f.finish();
}

class CadTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    // Declared after script, which it refers to, so it is destroyed first.
    platform::ScopedDialogService guard{script};

    QString write(const char *name, const QByteArray &data)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // The file is flushed and closed when f goes out of scope, before the caller reads it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // The default window is exactly four times the 100 x 50 drawing on both axes, so the fitted
    // view has no margins and the expected positions are whole numbers.
    TImportCAD aperto(const QByteArray &data, QSize window = {400, 200})
    {
        TImportCAD logica(nullptr, write("disegno.dxf", data));
        logica.Ridimensiona(window);
        EXPECT_TRUE(logica.LoadFromFile());
        return logica;
    }
};

// White fails both colour tests, since all its channels are high, so the background counts as
// neither.
bool rosso(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool blu(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}

TEST_F(CadTest, TheSizeIsShownWithDecimalCommas)
{
    EXPECT_EQ(aperto(dueQuadrati()).TestoDimensioni(), QStringLiteral("100,000 x 50,000 x 2,500"));
}

// Scale 1 fits the drawing; zooming steps by 0.25 and stops at 0.25; the
// window's centre stays; fit restores the opening view.
TEST_F(CadTest, ZoomAndPanArithmetic)
{
    TImportCAD logica = aperto(dueQuadrati());
    const cad::ViewTransform opening = logica.Vista();
    EXPECT_DOUBLE_EQ(opening.scale, 4) << "100 x 50 in 400 x 200";
    EXPECT_EQ(opening.map({50, 25}), QPointF(200, 100));

    logica.ZoomIn();
    EXPECT_DOUBLE_EQ(logica.Scala(), 1.25);
    EXPECT_EQ(logica.Vista().map({50, 25}), QPointF(200, 100));
    for (int i = 0; i < 6; ++i)
        logica.ZoomOut();
    // From 1.25 four steps reach 0.25; the last two of the six must change nothing, where plain
    // subtraction would give -0.25.
    EXPECT_DOUBLE_EQ(logica.Scala(), 0.25);

    logica.FitToSize();
    logica.MovePictureRect(30, -10);
    EXPECT_EQ(logica.Vista().map({50, 25}), QPointF(230, 90));
    logica.ZoomIn();
    logica.FitToSize();
    EXPECT_EQ(logica.Vista().scale, opening.scale);
    EXPECT_EQ(logica.Vista().offset, opening.offset);

    // The rectangle's part fills the window, its centre at the window's.
    logica.ZoomRettangolo(QRect(0, 0, 100, 50));
    // 100 x 50 is a quarter of the window on each axis, hence 4. Below, (50, 25) is a window
    // pixel, the rectangle's centre, turned into a drawing point through the opening view.
    EXPECT_DOUBLE_EQ(logica.Scala(), 4);
    EXPECT_EQ(logica.Vista().map(opening.unmap({50, 25})), QPointF(200, 100));
}

// In pan mode a left drag moves the drawing and the wheel scrolls; in
// rectangle-zoom mode a left drag frames a zoom and does not pan, and the
// wheel zooms.
TEST_F(CadTest, TheMouseInEachMode)
{
    TImportCAD logica = aperto(dueQuadrati());
    logica.MouseDown(Qt::RightButton, {10, 10});
    // (-1, -1) means no pan is under way; only the left button starts one.
    EXPECT_EQ(logica.PointTemp, QPoint(-1, -1));
    logica.MouseDown(Qt::LeftButton, {10, 10});
    EXPECT_EQ(logica.PointTemp, QPoint(10, 10));
    logica.MouseMove({25, 5});
    logica.MouseMove({40, 0});
    logica.MouseUp(Qt::LeftButton, {40, 0});
    EXPECT_EQ(logica.PointTemp, QPoint(-1, -1));
    EXPECT_EQ(logica.Spostamento(), QPointF(30, -10));
    logica.Rotella(120);
    // One wheel notch of 120 moves the view 40 pixels vertically, from -10 to 30.
    EXPECT_EQ(logica.Spostamento(), QPointF(30, 30));
    EXPECT_DOUBLE_EQ(logica.Scala(), 1);

    logica.FitToSize();
    logica.lPan = false;
    logica.MouseDown(Qt::LeftButton, {0, 0});
    EXPECT_EQ(logica.PointTemp, QPoint(-1, -1));
    logica.MouseMove({100, 50});
    EXPECT_EQ(logica.RettangoloZoom(), QRect(0, 0, 100, 50));
    EXPECT_EQ(logica.Spostamento(), QPointF(0, 0)) << "no pan while framing";
    logica.MouseUp(Qt::LeftButton, {100, 50});
    EXPECT_DOUBLE_EQ(logica.Scala(), 4);
    logica.Rotella(-120);
    // The same notch backwards is here one zoom step of 0.25 down from 4.
    EXPECT_DOUBLE_EQ(logica.Scala(), 3.75);
}

// The saved picture is the window's part only, 1000 pixels wide with the
// height in proportion.
TEST_F(CadTest, ThePictureShowsTheVisiblePartAtAThousandPixels)
{
    TImportCAD logica = aperto(dueQuadrati(), {400, 199});
    const QImage whole = logica.Fotografia();
    // 1000 x 199 / 400 is 497.5, rounded up to 498.
    EXPECT_EQ(whole.size(), QSize(1000, 498));
    EXPECT_TRUE(rosso(whole.pixel(10, 250)));
    EXPECT_TRUE(blu(whole.pixel(990, 250)));
    // Framed on the left square only.
    logica.ZoomRettangolo(QRect(0, 0, 80, 199));
    const QImage left = logica.Fotografia();
    // The height follows the window's shape, not the 80 x 199 rectangle's.
    EXPECT_EQ(left.size(), QSize(1000, 498));
    int red = 0, blue = 0;
    // Every seventh pixel both ways gives 72 x 143 samples, 10296 in all, so over 1000 red ones
    // means a sizeable area and not a stray edge.
    for (int y = 0; y < left.height(); y += 7)
        for (int x = 0; x < left.width(); x += 7) {
            red += rosso(left.pixel(x, y));
            blue += blu(left.pixel(x, y));
        }
    EXPECT_GT(red, 1000);
    EXPECT_EQ(blue, 0);
}

TEST_F(CadTest, TheDialogStoresIntoTheFieldOrBesideTheDrawing)
{
    RegistraImmaginiImportate();
    TClientDataSet photos;
    photos.FieldDefs.Add(QStringLiteral("FOTO"), ftGraphic);
    photos.CreateDataSet();
    photos.Append();
    photos.Post();
    TField *field = photos.FieldByName(QStringLiteral("FOTO"));
    const QString file = write("pianta.DXF", dueQuadrati());

    QStringList seen;
    // Capturing seen by reference works because the action runs inside AllegaImmagine, before it
    // returns.
    quandoAperto([&](TImportCADForm &f) {
        seen << f.windowTitle() << f.pannello0->text() << f.btnFITZOOM->toolTip()
             << QString::number(f.btnStandard->isChecked()) << QString::number(f.pannello1->width())
             << f.pannello1->text();
        EXPECT_EQ(f.pannello0->width(),
                  f.pannello0->fontMetrics().horizontalAdvance(f.pannello0->text()) + 20);
        f.btnFREEZOOM->click();
        // Read after the click on btnFREEZOOM, so the closing "0" in the expected list shows that
        // the button left pan mode.
        seen << QString::number(f.logica.lPan);
        f.btnSAVE->click();
    });
    ASSERT_TRUE(AllegaImmagine(file, field));
    EXPECT_EQ(seen, QStringList({"Importazione disegno", "100,000 x 50,000 x 2,500",
                                 "Adatta alle dimension della finestra", "1", "140", "", "0"}));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(field->AsBytes(), "JPEG"));
    EXPECT_EQ(stored.width(), 1000);

    quandoAperto([](TImportCADForm &f) { f.btnSAVE->click(); });
    // Without a field the picture goes beside the drawing, with the extension replaced by ".JPG".
    ASSERT_TRUE(AllegaImmagine(file, nullptr));
    EXPECT_EQ(QImage(dir.filePath("pianta.JPG"), "JPEG").width(), 1000);

    // A ".JPG" that cannot be written: the form closes, nothing is stored.
    QDir(dir.path()).mkpath(QStringLiteral("bloccato.JPG/dentro"));
    // A folder that isn't empty already holds the picture's name, so no file can be created there.
    const QString blocked = write("bloccato.dxf", dueQuadrati());
    quandoAperto([](TImportCADForm &f) { f.btnSAVE->click(); });
    EXPECT_FALSE(EseguiImportCAD(nullptr, blocked));
    ASSERT_EQ(script.messages().size(), 1);
    // Empties the registration made at the start, which outlives this test.
    RegistraServiziImmagini({});
}

// The reason reaches the user: a binary file, a drawing cut short (which
// would otherwise show its first part, ready to be saved), a drawing
// with nothing to draw.
TEST_F(CadTest, AnUnreadableDrawingIsSaidSoWithWhyAndNothingStored)
{
    const QByteArray intera = DxfFixture().beginEntities().line(0, 0, 10, 10).endSection().finish();
    const struct {
        const char *file;
        // The binary case passes its length, 22, so that the final NUL byte is kept; a plain C
        // string would stop before it.
        QByteArray data;
        const char *why;
    } cases[] = {
        {"binario", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22), "non è un DXF in formato testo"},
        {"troncato", intera.left(intera.indexOf("LINE") + 8),
         "il file è troncato: manca la fine del disegno"},
        {"vuoto", DxfFixture().beginEntities().endSection().finish(),
         "il disegno non contiene nulla da mostrare"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const qsizetype before = script.messages().size();
        const QString path = write((std::string(c.file) + ".dxf").c_str(), c.data);
        // No action is queued: these drawings must be refused before the form opens, otherwise the
        // call would wait forever.
        EXPECT_FALSE(EseguiImportCAD(nullptr, path));
        // The messages pile up across the cases, so each one is checked against the count taken
        // before it; ASSERT guards the back() that follows.
        ASSERT_EQ(script.messages().size(), before + 1);
        EXPECT_EQ(script.messages().back().message.text,
                  withFinalStop(QStringLiteral("Impossibile leggere il disegno selezionato: ") +
                                QString::fromUtf8(c.why)));
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(c.file) + ".JPG")));
    }
}

} // namespace
