#pragma once
// Draws a drawing's scene on a QPainter through a view: world units to
// device pixels, Y upwards in the world and downwards on the device.

#include "platform/cad/cad_drawing.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace cad
{

struct ViewTransform {
    double scale = 1; // pixels per world unit
    QPointF offset;   // where the world origin falls on the device
    QPointF map(const QPointF &world) const
    {
        return {world.x() * scale + offset.x(), offset.y() - world.y() * scale};
    }
    QPointF unmap(const QPointF &device) const
    {
        return {(device.x() - offset.x()) / scale, (offset.y() - device.y()) / scale};
    }
};

// The view that shows the whole extents centred in a device of that size;
// an empty or degenerate drawing is shown at scale 1 about its origin.
ViewTransform FitView(const Extents &extents, const QSizeF &size);

// Draws what falls within `clip` (device coordinates).
void Render(QPainter &painter, const Scene &scene, const ViewTransform &view, const QRectF &clip);

} // namespace cad
