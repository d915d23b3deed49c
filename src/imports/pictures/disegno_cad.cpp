/*
 * Keeps the view of a DXF drawing and turns it into a picture. LoadFromFile fills the scene;
 * mouse, wheel and zoom calls then change just fScale and fPan, and Vista() combines these with
 * the fit to the current window. Fotografia draws from that same transform, so the stored picture
 * has the framing of the window.
 */
#include "imports/pictures/disegno_cad.h"

#include "common/formato_italiano.h"
#include "common/immagini.h"
#include "platform/cad/dxf_reader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TImportCAD::TImportCAD(TField *field, const QString &file)
    : cFileName(file), FieldIMMAGINE(field), lSalvaSuFile(field == nullptr)
{
}

bool TImportCAD::LoadFromFile()
{
    fMotivo.clear();
    auto drawing = cad::ReadDxfFile(cFileName, &fMotivo);
    if (!drawing)
        return false;
    fScene = cad::Expand(*drawing);
    // Nothing would be saved but a white picture.
    if (fScene.primitives.empty()) {
        fMotivo = QStringLiteral("il disegno non contiene nulla da mostrare");
        return false;
    }
    FitToSize();
    return true;
}

QString TImportCAD::TestoDimensioni() const
{
    const cad::Point3 size = fScene.extents.size();
    return QStringLiteral("%1 x %2 x %3")
        .arg(formatFloatItalian(size.x, 3), formatFloatItalian(size.y, 3),
             formatFloatItalian(size.z, 3));
}

void TImportCAD::Ridimensiona(const QSize &window)
{
    if (!window.isEmpty())
        fWindow = window;
}

void TImportCAD::SetScala(double scale)
{
    // Zooming keeps the window's centre where it is.
    const double next = std::clamp(scale, kScalaMinima, kScalaMassima);
    // The pan grows with the scale: from 1 to 1.25, a pan of 40 pixels becomes 50. Using the
    // clamped scale keeps the view still once a limit is reached.
    fPan *= next / fScale;
    fScale = next;
}

cad::ViewTransform TImportCAD::Vista() const
{
    const cad::ViewTransform fit = cad::FitView(fScene.extents, QSizeF(fWindow));
    const QPointF centre(fWindow.width() / 2.0, fWindow.height() / 2.0);
    cad::ViewTransform view;
    view.scale = fit.scale * fScale;
    // The fitted offset is scaled about the centre, then moved. With centre 400, fitted offset
    // 100, scale 2 and pan 30, x becomes 400 - 600 + 30 = -170.
    view.offset = centre + (fit.offset - centre) * fScale + fPan;
    return view;
}

void TImportCAD::MovePictureRect(int dx, int dy)
{
    fPan += QPointF(dx, dy);
}

void TImportCAD::FitToSize()
{
    fScale = 1;
    fPan = QPointF();
}

void TImportCAD::ZoomRettangolo(const QRect &rect)
{
    const QRect &r = rect;
    // A drag under 3 pixels either way is taken as a click and leaves the view alone.
    if (r.width() < 3 || r.height() < 3)
        return;
    // The smaller ratio keeps the whole rectangle visible: 200 x 100 in an 800 x 600 window gives
    // 4, not 6.
    const double factor =
        std::min(fWindow.width() / double(r.width()), fWindow.height() / double(r.height()));
    // Must be read before scale and pan change, while the rectangle still matches the view.
    const QPointF world = Vista().unmap(QRectF(r).center());
    fScale = std::clamp(fScale * factor, kScalaMinima, kScalaMassima);
    fPan = QPointF();
    // Moved so that the rectangle's centre comes to the window's centre.
    const QPointF centre(fWindow.width() / 2.0, fWindow.height() / 2.0);
    fPan = centre - Vista().map(world);
}

void TImportCAD::Rotella(int delta)
{
    if (!lPan) {
        SetScala(fScale + (delta > 0 ? kPassoZoom : -kPassoZoom));
        return;
    }
    // A notch (120) scrolls the drawing by 40 pixels.
    fPan.ry() += delta / 3.0;
}

void TImportCAD::MouseDown(Qt::MouseButton button, const QPoint &at)
{
    if (button != Qt::LeftButton)
        return;
    // The start point set here decides the gesture: MouseMove looks at the points, not at lPan, so
    // a mode change during a drag does not alter it.
    if (lPan)
        PointTemp = at;
    else
        fZoomStart = fZoomEnd = at;
}

void TImportCAD::MouseMove(const QPoint &at)
{
    if (PointTemp != QPoint(-1, -1)) {
        MovePictureRect(at.x() - PointTemp.x(), at.y() - PointTemp.y());
        PointTemp = at;
    } else if (fZoomStart != QPoint(-1, -1)) {
        fZoomEnd = at;
    }
}

void TImportCAD::MouseUp(Qt::MouseButton button, const QPoint &at)
{
    if (button != Qt::LeftButton)
        return;
    PointTemp = QPoint(-1, -1);
    if (fZoomStart != QPoint(-1, -1)) {
        fZoomEnd = at;
        // Read before the points are reset, since RettangoloZoom() is empty without a start point.
        const QRect rect = RettangoloZoom();
        fZoomStart = fZoomEnd = QPoint(-1, -1);
        ZoomRettangolo(rect);
    }
}

QRect TImportCAD::RettangoloZoom() const
{
    if (fZoomStart == QPoint(-1, -1))
        return QRect();
    // From corner to corner of the drag: as wide as the mouse went.
    const QPoint from(std::min(fZoomStart.x(), fZoomEnd.x()),
                      std::min(fZoomStart.y(), fZoomEnd.y()));
    const QPoint to(std::max(fZoomStart.x(), fZoomEnd.x()), std::max(fZoomStart.y(), fZoomEnd.y()));
    // Built from a size because two corners would count both edge pixels: from 10 to 110 is 100
    // wide, not 101.
    return QRect(from, QSize(to.x() - from.x(), to.y() - from.y()));
}

QImage TImportCAD::Fotografia() const
{
    // An 800 x 600 window gives k = 1.25 and a picture of 1000 x 750; a very flat window still
    // gets one row.
    const double k = kLarghezzaFoto / double(fWindow.width());
    const int height = std::max(1, int(std::lround(fWindow.height() * k)));
    QImage picture(kLarghezzaFoto, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    cad::ViewTransform view = Vista();
    // Scale and offset are both in window pixels, so both take the factor; otherwise the framing
    // would shift.
    view.scale *= k;
    view.offset *= k;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    cad::Render(painter, fScene, view, QRectF(picture.rect()));
    return picture;
}

void TImportCAD::Salva()
{
    storeAsJpeg(cFileName, Fotografia(), lSalvaSuFile ? nullptr : FieldIMMAGINE);
    // Reached only when storing raised nothing, so a failed write does not set it.
    lResult = true;
}
