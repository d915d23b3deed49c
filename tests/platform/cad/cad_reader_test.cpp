/*
 * Small DXF drawings, built in memory with DxfFixture or written to disk by dxflib, are read with
 * ReadDxf or ReadDxfFile and flattened with Expand, and the resulting scene is checked. A scene
 * keeps primitives, points and texts in separate arrays: a primitive is found by its place in
 * drawing order, and its points through its first and count. Because of that, the order of the
 * entities in a fixture is part of what a test relies on. Refusals are checked twice, by the
 * reason from ScreenDxf and by the false result of ReadDxf, while PlainMText is tested directly on
 * strings.
 */
#include "dxf_fixture.h"

#include "platform/cad/dxf_reader.h"

#include <dl_dxf.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace cad;

namespace
{

// The cast turns the signed result of count_if into size_t, so callers can compare it with
// unsigned literals without a sign mismatch.
size_t count(const Scene &scene, EntityKind kind)
{
    return size_t(std::count_if(scene.primitives.begin(), scene.primitives.end(),
                                [kind](const Primitive &p) { return p.kind == kind; }));
}

// Copies the slice of the shared point array that belongs to one primitive. The primitive must
// come from this same scene, or first and count would point into the wrong array.
std::vector<QPointF> pointsOf(const Scene &scene, const Primitive &p)
{
    return {scene.points.begin() + p.first, scene.points.begin() + p.first + p.count};
}

// One of each kind the reader draws, on layer "0".
QByteArray everyKind()
{
    // ReadsEveryKindOfEntity picks primitives by index, so the order below matters: 0 point, 1
    // line, 2 circle, 3 arc, 4 ellipse, 5 and 6 polylines, 7 spline, 8 solid, 9 3D face, 10 hatch,
    // 11 and 12 texts, 13 the dimension's line. An entity added in the middle shifts the later
    // ones, and one added at the end takes prims.back() away from the dimension.
    DxfFixture f;
    // The DIMENSION at the end names this block in its group 2. Its line lies at y = -5 while the
    // measured points lie at y = 0, which shows whether the block was drawn.
    f.beginBlocks()
        .block("*D1")
        .line(0, -5, 10, -5)
        .endBlock()
        .endSection()
        .beginEntities()
        .groups({{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}})
        .line(0, 0, 10, 10)
        .groups({{0, "CIRCLE"}, {8, "0"}, {10, "20"}, {20, "0"}, {30, "0"}, {40, "5"}})
        .groups({{0, "ARC"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {40, "2"},
                 {50, "0"},
                 {51, "90"}})
        .groups({{0, "ELLIPSE"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {11, "4"},
                 {21, "0"},
                 {31, "0"},
                 {40, "0.5"},
                 {41, "0"},
                 {42, "6.283185307179586"}})
        // A closed light-weight polyline whose first side is a half circle
        // bulging below the chord (0,0)-(2,0).
        .groups({{0, "LWPOLYLINE"},
                 {8, "0"},
                 {90, "3"},
                 {70, "1"},
                 {10, "0"},
                 {20, "0"},
                 {42, "1"},
                 {10, "2"},
                 {20, "0"},
                 {10, "1"},
                 {20, "5"}})
        .groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "8"}, {10, "0"}, {20, "0"}, {30, "0"}})
        .groups({{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}})
        .groups({{0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "4"}, {30, "12"}})
        .groups({{0, "SEQEND"}, {8, "0"}})
        .groups({{0, "SPLINE"},
                 {8, "0"},
                 {70, "8"},
                 {71, "3"},
                 {72, "0"},
                 {73, "0"},
                 {74, "3"},
                 {11, "0"},
                 {21, "0"},
                 {31, "0"},
                 {11, "5"},
                 {21, "5"},
                 {31, "0"},
                 {11, "10"},
                 {21, "0"},
                 {31, "0"}})
        .solid(30, 0, 40, 10, "0", 1)
        .groups({{0, "3DFACE"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {11, "1"},
                 {21, "0"},
                 {31, "0"},
                 {12, "1"},
                 {22, "1"},
                 {32, "0"},
                 {13, "0"},
                 {23, "1"},
                 {33, "0"}})
        .groups({{0, "HATCH"}, {8, "0"},   {10, "0"},  {20, "0"}, {30, "0"},  {2, "SOLID"},
                 {70, "1"},    {71, "0"},  {91, "1"},  {92, "1"}, {93, "3"},  {72, "1"},
                 {10, "50"},   {20, "0"},  {11, "60"}, {21, "0"}, {72, "1"},  {10, "60"},
                 {20, "0"},    {11, "55"}, {21, "8"},  {72, "1"}, {10, "55"}, {20, "8"},
                 {11, "50"},   {21, "0"},  {97, "0"},  {75, "0"}, {76, "1"},  {98, "0"}})
        .groups({{0, "TEXT"},
                 {8, "0"},
                 {10, "0"},
                 {20, "20"},
                 {30, "0"},
                 {40, "2.5"},
                 {1, "Quota 45%%d"},
                 {50, "30"}})
        .groups({{0, "MTEXT"},
                 {8, "0"},
                 {10, "0"},
                 {20, "30"},
                 {30, "0"},
                 {40, "2"},
                 {1, "{\\fArial|b1;Primo}\\PSecondo \\S1^2; \\H3.5;grande"}})
        .groups({{0, "DIMENSION"},
                 {8, "0"},
                 {2, "*D1"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {11, "5"},
                 {21, "-5"},
                 {31, "0"},
                 {70, "0"},
                 {13, "0"},
                 {23, "0"},
                 {33, "0"},
                 {14, "10"},
                 {24, "0"},
                 {34, "0"}})
        .endSection();
    return f.finish();
}

TEST(DxfReader, ReadsEveryKindOfEntity)
{
    const auto drawing = ReadDxf(everyKind());
    ASSERT_TRUE(drawing);
    const Scene scene = Expand(*drawing);
    EXPECT_EQ(count(scene, EntityKind::Point), 1u);
    // line, circle, arc, ellipse, two polylines, spline, 3D face, dimension's line
    EXPECT_EQ(count(scene, EntityKind::Polyline), 9u);
    EXPECT_EQ(count(scene, EntityKind::Polygon), 2u) << "the solid and the solid hatch";
    EXPECT_EQ(count(scene, EntityKind::Text), 2u);

    const auto &prims = scene.primitives;
    // The circle: closed, every point at its radius.
    const auto circle = pointsOf(scene, prims[2]);
    // A circle has no repeated last point to tell that it closes, so the flag has to say it.
    EXPECT_TRUE(prims[2].closed);
    for (const auto &p : circle)
        EXPECT_NEAR(std::hypot(p.x() - 20, p.y()), 5, 1e-9);
    // The quarter arc ends at (0, 2).
    const auto arc = pointsOf(scene, prims[3]);
    // Radius 2 from 0 to 90 degrees runs from (2, 0) to (0, 2). The tolerance absorbs the rounding
    // of sine and cosine.
    EXPECT_NEAR(arc.front().x(), 2, 1e-9);
    EXPECT_NEAR(arc.back().y(), 2, 1e-9);
    // The half circle of the bulge passes 1 below the chord's middle.
    const auto lw = pointsOf(scene, prims[5]);
    EXPECT_TRUE(prims[5].closed);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 gives 4 * atan(1) = 180
    // degrees. Over a chord of length 2 that is radius 1 around (1, 0), and a positive bulge runs
    // counterclockwise, which takes it down to (1, -1).
    const double lowest =
        std::min_element(lw.begin(), lw.end(), [](auto a, auto b) { return a.y() < b.y(); })->y();
    // The arc is drawn as chords, and no point need fall exactly at the bottom. A nearest point 8
    // degrees away still passes, as 1 - cos(8°) is about 0.0097.
    EXPECT_NEAR(lowest, -1, 0.01);
    // The spline goes through its fit points.
    const auto spline = pointsOf(scene, prims[7]);
    // Exactly three points, one for each fit point: no samples are added between them.
    ASSERT_EQ(spline.size(), 3u);
    EXPECT_EQ(spline[1], QPointF(5, 5));
    // The solid's corners go round: (30,0) (40,0) (40,10) (30,10).
    const auto solid = pointsOf(scene, prims[8]);
    // DXF lists the last two corners of a SOLID crosswise. Here (40,10) must follow (40,0), or the
    // filled outline would cross itself like a bow tie.
    ASSERT_EQ(solid.size(), 4u);
    EXPECT_EQ(solid[2], QPointF(40, 10));
    EXPECT_EQ(solid[3], QPointF(30, 10));
    EXPECT_EQ(prims[8].colour, qRgb(255, 0, 0));
    // Texts have their own numbering, apart from the primitives: 0 is the TEXT and 1 the MTEXT.
    // The code %%d stands for the degree sign.
    EXPECT_EQ(scene.texts[0], QStringLiteral("Quota 45°"));
    // \P becomes a line break and the stacked \S1^2; becomes 1/2, while the font and height codes
    // vanish together with their arguments.
    EXPECT_EQ(scene.texts[1], QStringLiteral("Primo\nSecondo 1/2 grande"));
    // The angle stays in degrees, as group 50 gives it.
    EXPECT_DOUBLE_EQ(prims[11].angle, 30);
    const auto dimension = pointsOf(scene, prims.back());
    EXPECT_EQ(dimension.back(), QPointF(10, -5));
    // The 3D polyline reaches 12 along Z; the point sits at 3.
    EXPECT_DOUBLE_EQ(scene.extents.min.z, 0);
    // Scene points are two-dimensional, so height is checked through the extents. The 12 comes
    // from group 30 of the second VERTEX.
    EXPECT_DOUBLE_EQ(scene.extents.max.z, 12);
}

TEST(DxfReader, MTextFormatCodesAreDropped)
{
    // The doubled backslashes are C++ escapes; PlainMText sees single ones. In the fourth case \~
    // becomes a plain space and \S2#3; becomes 2/3, which gives "1 m2/3".
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Piano\\Pterra", "Piano\nterra"},
        {"{\\C1;rosso} e {\\fTimes|i1;corsivo}", "rosso e corsivo"},
        {"\\LSottolineato\\l \\Oa\\o", "Sottolineato a"},
        {"1\\~m\\S2#3;", "1 m2/3"},
        {"graffa \\{ e barra \\\\", "graffa { e barra \\"},
        {"\\A1;\\W0.8;\\Q10;\\T1.1;stretto", "stretto"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainMText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Files the library must not see: binary DXF, DWG, a line longer than its
// buffers, group codes that are not numbers, counts it would allocate.
TEST(DxfReader, RefusesWhatIsNotAnAsciiDrawing)
{
    // The same fixture with a harmless line must be accepted first; otherwise the refusals below
    // could come from the frame the fixture writes around its entities.
    const QByteArray good = DxfFixture().beginEntities().line(0, 0, 1, 1).endSection().finish();
    ASSERT_TRUE(ReadDxf(good));
    // The count cases declare items that never follow, such as 2000000000 vertices with no
    // coordinates, so the refusal has to come from the number itself.
    const struct {
        const char *what;
        // The binary cases pass their length because QByteArray would otherwise stop at the first
        // zero byte, leaving 6 of the 13 bytes of the DWG case.
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"binary DXF", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24)},
        {"DWG", QByteArray("AC1027\0\0\0\0\0\x01\x02", 13)},
        {"long line", DxfFixture()
                          .beginEntities()
                          .groups({{0, "TEXT"}, {8, "0"}, {1, QString(2000, 'x')}})
                          .endSection()
                          .finish()},
        {"bad code", QByteArray("  0\nSECTION\n  2\nENTITIES\nx0\nLINE\n")},
        {"code beyond the format", QByteArray("  0\nSECTION\n5000\nx\n")},
        {"no section", QByteArray("  0\nLINE\n  8\n0\n")},
        {"vertex count", DxfFixture()
                             .beginEntities()
                             .groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2000000000"}})
                             .endSection()
                             .finish()},
        {"knot count", DxfFixture()
                           .beginEntities()
                           .groups({{0, "SPLINE"}, {8, "0"}, {72, "99999999"}})
                           .endSection()
                           .finish()},
        {"count past 64 bits", DxfFixture()
                                   .beginEntities()
                                   .groups({{0, "SPLINE"}, {8, "0"}, {72, "8222222222222222"}})
                                   .endSection()
                                   .finish()},
        {"count with text after it", DxfFixture()
                                         .beginEntities()
                                         .groups({{0, "SPLINE"}, {8, "0"}, {72, "99999999 74"}})
                                         .endSection()
                                         .finish()},
        {"negative count, read unsigned", DxfFixture()
                                              .beginEntities()
                                              .groups({{0, "SPLINE"}, {8, "0"}, {72, "-1"}})
                                              .endSection()
                                              .finish()},
    };
    for (const auto &c : cases) {
        // Both entry points are tried, so that a caller who skips ScreenDxf gets the refusal from
        // ReadDxf too.
        EXPECT_FALSE(ScreenDxf(c.data).isEmpty()) << c.what;
        EXPECT_FALSE(ReadDxf(c.data)) << c.what;
    }
    // The directory is new and empty, so the file surely does not exist, and the reader must
    // answer with an empty result.
    QTemporaryDir dir;
    EXPECT_FALSE(ReadDxfFile(dir.filePath("assente.dxf")));
}

// A drawing written by the DXF library's own writer reads back.
TEST(DxfReader, ReadsWhatTheLibraryWrites)
{
    // The directory is deleted with this object, so it has to outlive both the writing and the
    // reading.
    QTemporaryDir dir;
    const std::string path = dir.filePath("scritto.dxf").toStdString();
    {
        // The inner scope destroys the writer before the file is read back.
        DL_Dxf dxf;
        // The caller owns the writer that out() returns, and it is null when the file cannot be
        // opened.
        std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1015));
        ASSERT_TRUE(dw);
        dxf.writeHeader(*dw);
        // writeHeader leaves its section open for further variables, so it must be ended before
        // the entities begin.
        dw->sectionEnd();
        dw->sectionEntities();
        // Colour 3 is set on the entities themselves and comes back below as pure green.
        const DL_Attributes attributes("0", 3, -1, "BYLAYER", 1.0);
        dxf.writeLine(*dw, DL_LineData(0, 0, 0, 100, 50, 0), attributes);
        // The circle spans 40 to 60 by 15 to 35, inside the box of the line, so the extents
        // checked below are those of the line alone.
        dxf.writeCircle(*dw, DL_CircleData(50, 25, 0, 10), attributes);
        dw->sectionEnd();
        // Writes the end mark, without which the reader would take the drawing for a cut one.
        dw->dxfEOF();
        dw->close();
    }
    const auto drawing = ReadDxfFile(QString::fromStdString(path));
    ASSERT_TRUE(drawing);
    const Scene scene = Expand(*drawing);
    ASSERT_EQ(scene.primitives.size(), 2u);
    EXPECT_EQ(scene.primitives[0].colour, qRgb(0, 255, 0));
    EXPECT_DOUBLE_EQ(scene.extents.size().x, 100);
    EXPECT_DOUBLE_EQ(scene.extents.size().y, 50);
}

} // namespace

namespace
{

// Angles of any size make one turn at most; a hatch arc that does not say
// its direction is read without trusting what the library left there.
TEST(DxfReader, HostileAnglesStayBounded)
{
    DxfFixture f;
    // The hatch boundary is a single arc edge without group 73, the one that gives its direction.
    f.beginEntities()
        .groups({{0, "ARC"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {40, "1"},
                 {50, "-1e300"},
                 {51, "1e300"}})
        .groups({{0, "HATCH"}, {8, "0"},  {10, "0"}, {20, "0"}, {30, "0"},   {2, "SOLID"},
                 {70, "1"},    {71, "0"}, {91, "1"}, {92, "1"}, {93, "1"},   {72, "2"},
                 {10, "0"},    {20, "0"}, {40, "1"}, {50, "0"}, {51, "180"}, {97, "0"},
                 {75, "0"},    {76, "1"}, {98, "0"}})
        .endSection();
    const auto drawing = ReadDxf(f.finish());
    ASSERT_TRUE(drawing);
    const Scene scene = Expand(*drawing);
    // Only the arc is required; the test leaves open whether the hatch is drawn.
    ASSERT_GE(scene.primitives.size(), 1u);
    EXPECT_EQ(scene.primitives[0].kind, EntityKind::Polyline);
    // 73 points make 72 steps, enough for one full turn at 5 degrees each.
    EXPECT_LE(scene.primitives[0].count, 73u);
    // Both shapes have radius 1 around the origin, so together they can be no wider than 2.
    EXPECT_LE(scene.extents.size().x, 2);
}

} // namespace

namespace
{

// Without fit points a spline is drawn through its control points.
TEST(DxfReader, SplinesWithoutFitPointsFollowTheirControlPoints)
{
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots, as group 72 declares. Group 74 is
    // 0: there are no fit points.
    DxfFixture f;
    f.beginEntities()
        .groups({{0, "SPLINE"}, {8, "0"},  {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"},
                 {40, "0"},     {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                 {40, "1"},     {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "2"}, {30, "0"},
                 {10, "3"},     {20, "2"}, {30, "0"}, {10, "4"}, {20, "0"}, {30, "0"}})
        .endSection();
    const auto drawing = ReadDxf(f.finish());
    ASSERT_TRUE(drawing);
    const Scene scene = Expand(*drawing);
    ASSERT_EQ(scene.primitives.size(), 1u);
    // These are the control points unchanged. The true curve would rise only to y = 1.5 halfway,
    // not to 2.
    EXPECT_EQ(pointsOf(scene, scene.primitives[0]),
              (std::vector<QPointF>{{0, 0}, {1, 2}, {3, 2}, {4, 0}}));
}

} // namespace
