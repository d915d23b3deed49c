#pragma once
// A DXF drawing framed as the practice's picture: read and fitted to the
// window, panned and zoomed, and the part seen in the window drawn again
// 1000 pixels wide and stored as JPEG into a picture field or as a ".JPG"
// file beside the drawing.

#include "platform/cad/cad_drawing.h"
#include "platform/cad/cad_renderer.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class TField;

class TImportCAD
{
public:
    TImportCAD(TField *field, const QString &file);

    QString cFileName;
    TField *FieldIMMAGINE = nullptr;
    bool lSalvaSuFile = true;
    bool lResult = false;
    // The last mouse position while panning; (-1, -1) when not panning.
    QPoint PointTemp{-1, -1};
    // Pan mode (true) or rectangle-zoom mode.
    bool lPan = true;

    // Reads the drawing; false when it cannot be read, and Motivo() says why.
    bool LoadFromFile();
    const QString &Motivo() const { return fMotivo; }
    const cad::Scene &Scena() const { return fScene; }
    // The drawing's size along X, Y and Z, "%.3f x %.3f x %.3f" with
    // decimal commas.
    QString TestoDimensioni() const;

    // The window the drawing is shown in; the view keeps its centre.
    void Ridimensiona(const QSize &window);
    QSize Finestra() const { return fWindow; }
    // 1 shows the whole drawing fitted to the window.
    double Scala() const { return fScale; }
    void SetScala(double scale);
    // World to window pixels.
    cad::ViewTransform Vista() const;

    void MovePictureRect(int dx, int dy);
    // How far the view is moved from the centred one, in window pixels.
    QPointF Spostamento() const { return fPan; }
    void SetSpostamento(const QPointF &pan) { fPan = pan; }
    void ZoomIn() { SetScala(fScale + kPassoZoom); }
    void ZoomOut() { SetScala(fScale - kPassoZoom); }
    void FitToSize();
    // Shows the window rectangle's part of the drawing in the whole window.
    void ZoomRettangolo(const QRect &rect);
    // A wheel turn: zooms in rectangle-zoom mode, scrolls in pan mode.
    void Rotella(int delta);

    // The mouse: a left drag pans in pan mode and frames the rectangle to
    // zoom to in rectangle-zoom mode.
    void MouseDown(Qt::MouseButton button, const QPoint &at);
    void MouseMove(const QPoint &at);
    void MouseUp(Qt::MouseButton button, const QPoint &at);
    // The rectangle being framed, empty when none.
    QRect RettangoloZoom() const;

    // What the window shows, drawn again 1000 pixels wide on white.
    QImage Fotografia() const;
    // Stores the picture; raises image::EInvalidGraphic when the ".JPG"
    // cannot be written.
    void Salva();

    static constexpr double kPassoZoom = 0.25;
    // Zooming out stops here: each step takes 0.25 off, and the scale must
    // stay above 0.
    static constexpr double kScalaMinima = 0.25;
    static constexpr double kScalaMassima = 1e6;
    static constexpr int kLarghezzaFoto = 1000;

private:
    cad::Scene fScene;
    QString fMotivo;
    QSize fWindow{800, 600};
    double fScale = 1;
    QPointF fPan; // window pixels the view is moved by
    QPoint fZoomStart{-1, -1}, fZoomEnd{-1, -1};
};
