#include "dxf_fixture.h"

#include "platform/cad/dxf_reader.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cad;

namespace
{

Scene expand(const QByteArray &data, const ExpandLimits &limits = {})
{
    const auto drawing = ReadDxf(data);
    EXPECT_TRUE(drawing);
    return drawing ? Expand(*drawing, limits) : Scene{};
}

QPointF at(const Scene &s, size_t primitive, size_t point)
{
    return s.points[s.primitives[primitive].first + point];
}

void expectNear(QPointF p, QPointF q, const char *what)
{
    EXPECT_NEAR(p.x(), q.x(), 1e-9) << what;
    EXPECT_NEAR(p.y(), q.y(), 1e-9) << what;
}

// A unit line in "SEGNO", inside "GRUPPO" at (10, 0) rotated 90 degrees
// and doubled; "GRUPPO" placed at (100, 100) and as an array of 3 columns
// and 2 rows 50 and 20 apart.
TEST(CadExpand, InsertsNestRotateScaleAndRepeat)
{
    DxfFixture f;
    f.beginBlocks()
        .block("SEGNO")
        .line(0, 0, 1, 0)
        .endBlock()
        .block("GRUPPO", 0, 0)
        .insert("SEGNO", 10, 0, 2, 90)
        .endBlock()
        .block("SPOSTATO", 5, 5)
        .line(5, 5, 6, 5)
        .endBlock()
        .endSection()
        .beginEntities()
        .insert("gruppo", 100, 100)
        .array("GRUPPO", 0, 0, 3, 2, 50, 20)
        .insert("SPOSTATO", 0, 0)
        .insert("MANCANTE", 0, 0)
        .endSection();
    const Scene s = expand(f.finish());
    ASSERT_EQ(s.primitives.size(), 1u + 6u + 1u)
        << "block names in any case; a missing one draws nothing";
    expectNear(at(s, 0, 0), {110, 100}, "nested start");
    expectNear(at(s, 0, 1), {110, 102}, "rotated and doubled end");
    // The array, row by row: columns along X, rows along Y.
    expectNear(at(s, 1, 0), {10, 0}, "first of the array");
    expectNear(at(s, 3, 0), {110, 0}, "third column");
    expectNear(at(s, 4, 0), {10, 20}, "second row");
    // The block's base point lands on the insertion point.
    expectNear(at(s, 7, 0), {0, 0}, "base point");
    EXPECT_DOUBLE_EQ(s.extents.min.x, 0);
    EXPECT_DOUBLE_EQ(s.extents.max.x, 110);
    EXPECT_DOUBLE_EQ(s.extents.max.y, 102);
}

// Colours by layer, by block and by number; a layer off or frozen draws
// nothing, and entities on layer "0" of a block take the insert's layer.
TEST(CadExpand, LayersAndColours)
{
    DxfFixture f;
    f.beginLayers()
        .layer("0", 7)
        .layer("MURI", 1)
        .layer("SPENTO", -3)
        .layer("GELATO", 5, 1)
        .endTable()
        .beginBlocks()
        .block("B")
        .line(0, 0, 1, 0, "0", 0)
        .line(0, 0, 1, 0, "0", 256)
        .line(0, 0, 1, 0, "MURI", 256)
        .endBlock()
        .endSection()
        .beginEntities()
        .line(0, 0, 1, 1, "MURI", 256)
        .line(0, 0, 1, 1, "0", 256)
        .line(0, 0, 1, 1, "MURI", 3)
        .line(0, 0, 1, 1, "SPENTO", 256)
        .line(0, 0, 1, 1, "GELATO", 256)
        .insert("B", 10, 0, 1, 0, "MURI", 2)
        .insert("B", 20, 0, 1, 0, "GELATO", 2)
        .insert("B", 30, 0, 1, 0, "SPENTO", 2)
        .endSection();
    const Scene s = expand(f.finish());
    std::vector<QRgb> colours;
    for (const auto &p : s.primitives)
        colours.push_back(p.colour);
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0), black = qRgb(0, 0, 0);
    EXPECT_EQ(colours, (std::vector<QRgb>{red, black, qRgb(0, 255, 0),
                                          // the insert on MURI: by block, by its layer, its own
                                          yellow, red, red,
                                          // the insert on the layer off: only what is on MURI
                                          red}));
}

TEST(CadExpand, HostileBlocksEndWithinTheirBounds)
{
    // A block that inserts itself, and two that insert each other: each is
    // drawn once at its first level.
    DxfFixture loops;
    loops.beginBlocks()
        .block("ME")
        .line(0, 0, 1, 0)
        .insert("ME", 1, 0)
        .endBlock()
        .block("A")
        .line(0, 0, 0, 1)
        .insert("B", 0, 1)
        .endBlock()
        .block("B")
        .line(0, 0, 2, 0)
        .insert("A", 0, 1)
        .endBlock()
        .endSection()
        .beginEntities()
        .insert("ME", 0, 0)
        .insert("A", 10, 0)
        .endSection();
    const Scene s = expand(loops.finish());
    EXPECT_EQ(s.primitives.size(), 3u);
    EXPECT_TRUE(s.truncated);

    // Forty blocks each inserting the next: 32 levels are drawn.
    DxfFixture deep;
    deep.beginBlocks();
    for (int i = 0; i < 40; ++i)
        deep.block(QStringLiteral("L%1").arg(i))
            .line(0, 0, 1, 0)
            .insert(QStringLiteral("L%1").arg(i + 1), 0, 1)
            .endBlock();
    deep.endSection().beginEntities().insert("L0", 0, 0).endSection();
    EXPECT_EQ(expand(deep.finish()).primitives.size(), 32u);

    // A million rows of a block of ten lines stop at five million lines.
    DxfFixture many;
    many.beginBlocks().block("DIECI");
    for (int i = 0; i < 10; ++i)
        many.line(i, 0, i, 1);
    many.endBlock()
        .endSection()
        .beginEntities()
        .array("DIECI", 0, 0, 1, 1000000, 0, 2)
        .endSection();
    QElapsedTimer timer;
    timer.start();
    const Scene big = expand(many.finish());
    EXPECT_EQ(big.primitives.size(), 5'000'000u);
    EXPECT_TRUE(big.truncated);
    EXPECT_LT(timer.elapsed(), 20000);

    // A million by a million placements of a block that draws nothing, and
    // arrays of arrays: the placements stop where the primitives would.
    DxfFixture empty;
    empty.beginBlocks()
        .block("VUOTO")
        .insert("MANCANTE", 0, 0)
        .endBlock()
        .block("RIGHE")
        .array("VUOTO", 0, 0, 1000, 1000, 1, 1)
        .endBlock()
        .endSection()
        .beginEntities()
        .array("VUOTO", 0, 0, 1000000, 1000000, 1, 1)
        .array("RIGHE", 0, 0, 1000, 1000, 1, 1)
        .endSection();
    timer.restart();
    const Scene none = expand(empty.finish());
    EXPECT_TRUE(none.primitives.empty());
    EXPECT_TRUE(none.truncated);
    EXPECT_LT(timer.elapsed(), 20000);
}

// Coordinates that are not finite, or that overflow through an insert's
// scale, are left out of the drawing and of its extents.
TEST(CadExpand, NonFiniteAndOverflowingCoordinatesAreSkipped)
{
    DxfFixture f;
    f.beginBlocks()
        .block("GRANDE")
        .line(0, 0, 1e308, 1)
        .endBlock()
        .endSection()
        .beginEntities()
        .line(0, 0, 10, 5)
        .line(0, 0, 1e308, 0)
        .line(0, 0, -1e308, 1e308)
        .groups({{0, "LINE"}, {8, "0"}, {10, "nan"}, {20, "0"}, {11, "NaN"}, {21, "1"}})
        .groups({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "inf"}, {11, "2"}, {21, "3"}})
        .insert("GRANDE", 0, 0, 1e300)
        .endSection();
    const Scene s = expand(f.finish());
    for (const auto &p : s.points) {
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_LE(std::abs(p.x()), 1e100);
    }
    EXPECT_DOUBLE_EQ(s.extents.size().x, 10);
    EXPECT_DOUBLE_EQ(s.extents.size().y, 5);
}

} // namespace
