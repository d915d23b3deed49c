#pragma once
// "Importazione disegno": the drawing on white with a toolbar of pan and
// rectangle-zoom modes, zoom in, zoom out, fit and save, and its size in
// the status bar.

#include "imports/pictures/disegno_cad.h"

#include <QAbstractScrollArea>
#include <QDialog>

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

// The drawing's view: paints the drawing through the logic's view and
// hands it the mouse, the wheel and its size.
class TDrawingNavigator : public QAbstractScrollArea
{
    Q_OBJECT
public:
    TDrawingNavigator(TImportCAD &logica, QWidget *parent);
    // Brings the scroll bars in line with the view and repaints.
    void Aggiorna();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    TImportCAD &fLogica;
    bool fSyncing = false;
};

class TImportCADForm : public QDialog
{
    Q_OBJECT
public:
    TImportCADForm(TField *field, const QString &file, QWidget *parent = nullptr);

    TImportCAD logica;
    QToolBar *toolBar = nullptr;
    QToolButton *btnStandard = nullptr, *btnFREEZOOM = nullptr, *btnZOOMIN = nullptr,
                *btnZOOMOUT = nullptr, *btnFITZOOM = nullptr, *btnSAVE = nullptr;
    TDrawingNavigator *sgDrawingNavigatorDISEGNO = nullptr;
    QStatusBar *statusBar = nullptr;
    QLabel *pannello0 = nullptr, *pannello1 = nullptr;

    // Reads the drawing and shows its size; false when it cannot be read.
    bool LoadFromFile();

private:
    void salva();
};

// True when a picture was stored. A drawing that cannot be read is said
// so and nothing is shown.
bool EseguiImportCAD(TField *field, const QString &cFile);
