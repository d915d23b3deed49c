#include "dxf_fixture.h"

#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace cad;

namespace
{

QImage render(const QByteArray &dxf, QSize size)
{
    const auto drawing = ReadDxf(dxf);
    EXPECT_TRUE(drawing);
    const Scene scene = drawing ? Expand(*drawing) : Scene{};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(painter, scene, FitView(scene.extents, QSizeF(size)), QRectF(image.rect()));
    return image;
}

bool dark(QRgb p)
{
    return qGray(p) < 128;
}

// A one-pixel line falls on one of the pixels around its exact place.
bool darkNear(const QImage &image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dark(image.pixel(x + dx, y + dy)))
                return true;
    return false;
}

// A diagonal drawn black (colour 7), a red solid filled, and a line of a
// frozen layer left out.
TEST(CadRenderer, DrawsLinesSolidsAndLeavesFrozenLayersOut)
{
    DxfFixture f;
    f.beginLayers()
        .layer("0", 7)
        .layer("GELATO", 1, 1)
        .endTable()
        .beginEntities()
        .line(0, 0, 100, 100)
        .solid(60, 10, 90, 40, "0", 1)
        .line(0, 100, 40, 60, "GELATO", 256)
        .endSection();
    const QImage image = render(f.finish(), QSize(101, 101));
    // Y grows upwards in the drawing: its (25, 25) is the picture's (25, 75).
    EXPECT_TRUE(darkNear(image, 25, 75));
    EXPECT_TRUE(darkNear(image, 50, 50));
    EXPECT_FALSE(darkNear(image, 25, 25));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255)) << "the frozen layer's line";
}

TEST(CadRenderer, FitViewCentresTheExtents)
{
    Extents e;
    e.add({10, 10, 0});
    e.add({30, 20, 5});
    const ViewTransform view = FitView(e, QSizeF(400, 100));
    EXPECT_DOUBLE_EQ(view.scale, 10) << "the height decides";
    EXPECT_EQ(view.map({20, 15}), QPointF(200, 50));
    EXPECT_EQ(view.unmap({200, 50}), QPointF(20, 15));
    const ViewTransform none = FitView(Extents{}, QSizeF(400, 100));
    EXPECT_DOUBLE_EQ(none.scale, 1);
}

} // namespace
