// Drawings written by ezdxf as programs of 2000 and later write them.

#include "../../support/peer_files.h"

#include "platform/cad/dxf_reader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace cad;

namespace
{

// A file that cannot be opened comes back as an empty array, with no failure reported here. The
// callers still notice, because ScreenDxf and ReadDxf refuse empty data.
QByteArray readPeer(const char *name)
{
    QFile file(peers::file(QStringLiteral("disegni_ezdxf.py"), QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DxfPeerDrawings, NewerDrawingsReadWithTheirLayersAndEntities)
{
    for (const char *name : {"pianta_r2000.dxf", "pianta_r2018.dxf"}) {
        SCOPED_TRACE(name);
        const QByteArray data = readPeer(name);
        // ScreenDxf answers with an empty string for data it accepts and with a reason otherwise,
        // so a failure here prints why the drawing was turned away.
        EXPECT_EQ(ScreenDxf(data), QString());
        QString why;
        const auto drawing = ReadDxf(data, &why);
        ASSERT_TRUE(drawing) << why.toStdString();
        ASSERT_TRUE(drawing->layers.count(QStringLiteral("MURI")));
        EXPECT_EQ(drawing->layers.at(QStringLiteral("MURI")).colour, 1);
        ASSERT_TRUE(drawing->layers.count(QStringLiteral("ARREDI")));

        const Scene scene = Expand(*drawing);
        // The room's outline, the wall, the table, two floors and the name.
        std::vector<EntityKind> kinds;
        for (const auto &p : scene.primitives)
            kinds.push_back(p.kind);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EntityKind::Polyline), 3);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EntityKind::Text), 1);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EntityKind::Polygon), 2)
            << "solid hatches, by polyline and by edges, are drawn filled";
        EXPECT_DOUBLE_EQ(scene.extents.size().x, 10);
        EXPECT_DOUBLE_EQ(scene.extents.size().y, 5);
        for (const auto &p : scene.primitives) {
            if (p.kind != EntityKind::Polygon)
                continue;
            // The bounds start reversed, so the first point of the hatch replaces both.
            double left = 1e9, right = -1e9;
            for (uint32_t i = p.first; i < p.first + p.count; ++i) {
                left = std::min(left, scene.points[i].x());
                right = std::max(right, scene.points[i].x());
            }
            // The hatches may come in either order, so each polygon is held against both spans.
            // Plain == works because 6, 8, 8.5 and 9.5 are exact in binary.
            EXPECT_TRUE((left == 6 && right == 8) || (left == 8.5 && right == 9.5))
                << left << " " << right;
        }
    }
}

TEST(DxfPeerDrawings, ACutFileSaysItIsCut)
{
    QString why;
    // The refusal alone would prove little, since a file that did not open is refused too; the
    // message below ties it to the cut.
    EXPECT_FALSE(ReadDxf(readPeer("pianta_troncata.dxf"), &why));
    EXPECT_EQ(why, QStringLiteral("il file è troncato: manca la fine del disegno"));
}

} // namespace
