/*
 * Maps world coordinates to device pixels and paints a scene's primitives. FitView gives a view
 * that Render can use both ways: backwards to find the part of the world under the clip, forwards
 * for the points it draws. Two-point lines gather in LineBatches and are flushed before a
 * primitive of another shape and once at the end, so later shapes still cover earlier lines.
 */
#include "platform/cad/cad_renderer.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace cad
{

ViewTransform FitView(const Extents &extents, const QSizeF &size)
{
    ViewTransform view;
    const Point3 s = extents.size();
    const QPointF centre = extents.empty ? QPointF()
                                         : QPointF((extents.min.x + extents.max.x) / 2,
                                                   (extents.min.y + extents.max.y) / 2);
    if (s.x > 0 || s.y > 0) {
        // A flat axis sets no limit, so the other one decides. A box of 100 by 50 in a device of
        // 200 by 200 gives 2 and 4, hence scale 2.
        const double sx = s.x > 0 ? size.width() / s.x : INFINITY;
        const double sy = s.y > 0 ? size.height() / s.y : INFINITY;
        view.scale = std::min(sx, sy);
    }
    // A device without size gives 0, for instance, and unmap divides by the scale.
    if (!std::isfinite(view.scale) || view.scale <= 0)
        view.scale = 1;
    // Y is flipped, so the centre's Y is added. In the example above, with the box's lower left
    // corner at the world origin, the offset is (0, 150) and the box covers device Y from 50 to
    // 150.
    view.offset = QPointF(size.width() / 2 - centre.x() * view.scale,
                          size.height() / 2 + centre.y() * view.scale);
    return view;
}

namespace
{

// Whether the points' box meets the rectangle; a box may be flat (a
// horizontal or vertical line), which QRectF would count as empty.
bool meets(const QPointF *p, uint32_t n, const QRectF &r)
{
    // Needs at least one point, which Expand ensures by dropping entities without any.
    double x0 = p[0].x(), x1 = x0, y0 = p[0].y(), y1 = y0;
    for (uint32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x());
        x1 = std::max(x1, p[i].x());
        y0 = std::min(y0, p[i].y());
        y1 = std::max(y1, p[i].y());
    }
    return x0 <= r.right() && x1 >= r.left() && y0 <= r.bottom() && y1 >= r.top();
}

void drawText(QPainter &painter, const Scene &scene, const Primitive &prim, const QPointF &at,
              double pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    painter.save();
    painter.setFont(font);
    painter.translate(at);
    // World angles run counter-clockwise, while QPainter turns clockwise on a device whose Y
    // points down.
    painter.rotate(-prim.angle);
    const QStringList lines = scene.texts[prim.text].split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(0, pixels * 1.5 * double(i)), lines[i]);
    painter.restore();
}

} // namespace

namespace
{

// Single lines, the bulk of a plan, drawn in one call per colour: between
// two other primitives their order among themselves does not show.
class LineBatches
{
public:
    void add(QRgb colour, const QPointF &a, const QPointF &b)
    {
        auto it = std::find_if(fBatches.begin(), fBatches.end(),
                               [colour](const auto &batch) { return batch.first == colour; });
        if (it == fBatches.end()) {
            fBatches.push_back({colour, {}});
            it = fBatches.end() - 1;
        }
        it->second.push_back(QLineF(a, b));
    }
    void flush(QPainter &painter, QPen &pen)
    {
        for (auto &[colour, lines] : fBatches) {
            pen.setColor(QColor::fromRgb(colour));
            painter.setPen(pen);
            painter.drawLines(lines.data(), int(lines.size()));
            lines.clear();
        }
    }

private:
    std::vector<std::pair<QRgb, std::vector<QLineF>>> fBatches;
};

} // namespace

void Render(QPainter &painter, const Scene &scene, const ViewTransform &view, const QRectF &clip)
{
    // Whatever lies in the world box seen through the clip, with a margin
    // for the width of lines.
    const QRectF world =
        QRectF(view.unmap(clip.topLeft()), view.unmap(clip.bottomRight()))
            .normalized()
            .adjusted(-1 / view.scale, -1 / view.scale, 1 / view.scale, 1 / view.scale);
    QVarLengthArray<QPointF, 256> device;
    QPen pen(Qt::black, 0);
    LineBatches lines;
    painter.save();
    // Without a brush, drawPolygon and drawPath draw outlines alone; filled areas get their colour
    // from fillPath.
    painter.setBrush(Qt::NoBrush);
    for (const auto &prim : scene.primitives) {
        const QPointF *p = scene.points.data() + prim.first;
        // A text's stored point is just its anchor, and its letters may reach into the clip from
        // outside, so texts are tested further down. The world box has to be normalized for this
        // test, because the flipped Y swaps its top and bottom.
        if (prim.kind != EntityKind::Text && !meets(p, prim.count, world))
            continue;
        if (prim.kind == EntityKind::Polyline && prim.count == 2) {
            lines.add(prim.colour, view.map(p[0]), view.map(p[1]));
            continue;
        }
        // The waiting lines go first, to stay beneath this primitive. Flushing changes the pen, so
        // the pen is set after it.
        lines.flush(painter, pen);
        const QColor colour = QColor::fromRgb(prim.colour);
        pen.setColor(colour);
        painter.setPen(pen);
        device.resize(qsizetype(prim.count));
        for (uint32_t i = 0; i < prim.count; ++i)
            device[qsizetype(i)] = view.map(p[i]);
        switch (prim.kind) {
        case EntityKind::Polyline:
            if (prim.closed)
                painter.drawPolygon(device.data(), int(device.size()));
            else
                painter.drawPolyline(device.data(), int(device.size()));
            break;
        case EntityKind::Polygon: {
            QPainterPath path;
            // Odd-even filling turns a loop inside another into a hole, whichever way it runs.
            path.setFillRule(Qt::OddEvenFill);
            qsizetype at = 0;
            for (uint32_t l = 0; l < prim.loopCount; ++l) {
                const uint32_t n = scene.loops[prim.firstLoop + l];
                QPolygonF loop;
                for (uint32_t i = 0; i < n && at < device.size(); ++i)
                    loop << device[at++];
                path.addPolygon(loop);
                path.closeSubpath();
            }
            painter.fillPath(path, colour);
            // The outline keeps an area thinner than a pixel visible.
            painter.drawPath(path);
            break;
        }
        case EntityKind::Point:
            painter.drawPoint(device[0]);
            break;
        case EntityKind::Text: {
            // A height of 2.5 at scale 4 gives 10 pixels, and the anchor may then lie up to 400
            // pixels outside the clip. Texts under one pixel are skipped.
            const double pixels = prim.height * view.scale;
            if (pixels >= 1 && pixels < 4096 &&
                clip.adjusted(-pixels * 40, -pixels * 40, pixels * 40, pixels * 40)
                    .contains(device[0]))
                drawText(painter, scene, prim, device[0], pixels);
            break;
        }
        case EntityKind::Insert:
            break;
        }
    }
    lines.flush(painter, pen);
    painter.restore();
}

} // namespace cad
