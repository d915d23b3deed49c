/*
 * Shows a drawing in a dialog and stores it as a picture when asked. The dialog and its viewport
 * widget share one logic object, which holds the scene, the scale and the view's move. Mouse,
 * wheel and zoom buttons act on that object, then Aggiorna copies its state into the scroll bars
 * and repaints. Scroll bars go the other way, writing the move into the logic, and fSyncing keeps
 * the two directions from feeding each other. LoadFromFile must succeed before the dialog is run.
 */
#include "imports/pictures/disegno_cad_form.h"

#include "common/messaggi.h"
#include "platform/image/bitmap.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TDrawingNavigator::TDrawingNavigator(TImportCAD &logica, QWidget *parent)
    : QAbstractScrollArea(parent), fLogica(logica)
{
    // Bars that are always shown keep the viewport's size independent of their ranges. If they
    // came and went, Aggiorna could resize the viewport and set off another resizeEvent.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent covers the whole viewport in white itself, so a background fill beforehand would
    // be wasted work.
    viewport()->setAutoFillBackground(false);
    // With tracking on, move events arrive even when no button is held down.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A scroll bar moves the view: its value is the view's move, reversed.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Aggiorna changes range and value, and both can emit valueChanged. Without this test the
        // bar's whole number would be written back over the logic's fractional move, and a value
        // clamped by the range would shift the view.
        if (fSyncing)
            return;
        fLogica.SetSpostamento(QPointF(-v, fLogica.Spostamento().y()));
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (fSyncing)
            return;
        fLogica.SetSpostamento(QPointF(fLogica.Spostamento().x(), -v));
        viewport()->update();
    });
}

void TDrawingNavigator::Aggiorna()
{
    // The bars reach as far as the drawing, at the current scale, can be
    // moved out of the window either way.
    const cad::Extents &e = fLogica.Scena().extents;
    const double scale = fLogica.Vista().scale;
    const QSize window = viewport()->size();
    // The range is symmetric and at least one window wide. A drawing 100 units wide at scale 12 in
    // an 800 pixel window gives 1200, so the bar runs from -1200 to 1200; at scale 2 the drawing
    // takes 200 pixels and the window's 800 is used. The cap at 1e9 keeps the conversion to int,
    // and its negation, within range at extreme scales.
    const int w = int(std::min(1e9, std::max(double(window.width()), (e.max.x - e.min.x) * scale)));
    const int h =
        int(std::min(1e9, std::max(double(window.height()), (e.max.y - e.min.y) * scale)));
    fSyncing = true;
    // The range is set before the value, because a bar clamps its value to the range in force at
    // that moment. Clamping touches only the bar: the logic keeps its own move.
    horizontalScrollBar()->setRange(-w, w);
    horizontalScrollBar()->setPageStep(window.width());
    horizontalScrollBar()->setValue(int(-fLogica.Spostamento().x()));
    verticalScrollBar()->setRange(-h, h);
    verticalScrollBar()->setPageStep(window.height());
    verticalScrollBar()->setValue(int(-fLogica.Spostamento().y()));
    fSyncing = false;
    viewport()->update();
}

void TDrawingNavigator::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    cad::Render(painter, fLogica.Scena(), fLogica.Vista(), QRectF(viewport()->rect()));
    // The framing rectangle is drawn last so that it lies over the drawing. Pen width 0 is Qt's
    // cosmetic pen, one pixel wide whatever the transformation.
    const QRect framing = fLogica.RettangoloZoom();
    if (!framing.isEmpty()) {
        painter.setPen(QPen(Qt::darkGray, 0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(framing);
    }
}

void TDrawingNavigator::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The logic learns the new size first, since Aggiorna then reads the scale and the move that
    // may depend on it.
    fLogica.Ridimensiona(viewport()->size());
    Aggiorna();
}

void TDrawingNavigator::mousePressEvent(QMouseEvent *event)
{
    fLogica.MouseDown(event->button(), event->position().toPoint());
}

void TDrawingNavigator::mouseMoveEvent(QMouseEvent *event)
{
    // The move is compared before and after so that the bars are recomputed only when the view has
    // shifted. Otherwise a repaint is enough, and it lets a framing rectangle follow the pointer.
    const QPointF before = fLogica.Spostamento();
    fLogica.MouseMove(event->position().toPoint());
    if (fLogica.Spostamento() != before)
        Aggiorna();
    else
        viewport()->update();
}

void TDrawingNavigator::mouseReleaseEvent(QMouseEvent *event)
{
    fLogica.MouseUp(event->button(), event->position().toPoint());
    // The release may have altered scale as well as move, so the bars are always recomputed here,
    // unlike in mouseMoveEvent.
    Aggiorna();
}

void TDrawingNavigator::wheelEvent(QWheelEvent *event)
{
    // Qt gives the angle in eighths of a degree, so a common wheel notch arrives as 120 or -120. A
    // purely horizontal turn arrives as 0.
    fLogica.Rotella(event->angleDelta().y());
    Aggiorna();
    event->accept();
}

TImportCADForm::TImportCADForm(TField *field, const QString &file, QWidget *parent)
    : QDialog(parent), logica(field, file)
{
    setObjectName(QStringLiteral("TImportCADForm"));
    setWindowTitle(QStringLiteral("Importazione disegno"));
    resize(900, 650);
    logica.PointTemp = QPoint(-1, -1);
    toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each button belongs to the tool bar, which deletes it; the members keep plain pointers for
    // the connections below.
    const auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        toolBar->addWidget(b);
        return b;
    };
    btnStandard = button("btnStandard", QStringLiteral("Sposta"), QStringLiteral("Sposta"));
    btnFREEZOOM =
        button("btnFREEZOOM", QStringLiteral("Zoom finestra"), QStringLiteral("Zoom finestra"));
    for (auto *b : {btnStandard, btnFREEZOOM})
        b->setCheckable(true);
    auto *modes = new QButtonGroup(this);
    // Exclusive means that checking one mode unchecks the other, and that clicking the active mode
    // cannot leave both off.
    modes->setExclusive(true);
    modes->addButton(btnStandard);
    modes->addButton(btnFREEZOOM);
    // Checked before buttonToggled is connected, so no handler runs while the navigator does not
    // exist yet.
    btnStandard->setChecked(true);
    toolBar->addSeparator();
    btnZOOMIN = button("btnZOOMIN", QStringLiteral("Zoom +"), QStringLiteral("Zoom +"));
    btnZOOMOUT = button("btnZOOMOUT", QStringLiteral("Zoom -"), QStringLiteral("Zoom -"));
    // The hint as the program has always worded it.
    btnFITZOOM = button("btnFITZOOM", QStringLiteral("Adatta"),
                        QStringLiteral("Adatta alle dimension della finestra"));
    toolBar->addSeparator();
    btnSAVE = button("btnSAVE", QStringLiteral("Salva"), QStringLiteral("Salva"));

    sgDrawingNavigatorDISEGNO = new TDrawingNavigator(logica, this);
    sgDrawingNavigatorDISEGNO->setObjectName(QStringLiteral("sgDrawingNavigatorDISEGNO"));
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    pannello0 = new QLabel(statusBar);
    pannello0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pannello1 = new QLabel(statusBar);
    pannello1->setFixedWidth(140);
    statusBar->addWidget(pannello0);
    statusBar->addWidget(pannello1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(sgDrawingNavigatorDISEGNO, 1);
    layout->addWidget(statusBar);

    auto *navigator = sgDrawingNavigatorDISEGNO;
    // One change of mode emits this twice, once for each button. Both calls read btnStandard
    // rather than the signal's arguments, so they set the same value.
    connect(modes, &QButtonGroup::buttonToggled, this, [this, navigator] {
        logica.lPan = btnStandard->isChecked();
        navigator->Aggiorna();
    });
    connect(btnZOOMIN, &QToolButton::clicked, this, [this, navigator] {
        logica.ZoomIn();
        navigator->Aggiorna();
    });
    connect(btnZOOMOUT, &QToolButton::clicked, this, [this, navigator] {
        logica.ZoomOut();
        navigator->Aggiorna();
    });
    connect(btnFITZOOM, &QToolButton::clicked, this, [this, navigator] {
        logica.FitToSize();
        navigator->Aggiorna();
    });
    connect(btnSAVE, &QToolButton::clicked, this, [this] { salva(); });
}

bool TImportCADForm::LoadFromFile()
{
    if (!logica.LoadFromFile())
        return false;
    const QString size = logica.TestoDimensioni();
    pannello0->setText(size);
    // The label is fitted to its text with 20 pixels to spare. The width is fixed, so it has to be
    // computed again whenever the text changes.
    pannello0->setFixedWidth(pannello0->fontMetrics().horizontalAdvance(size) + 20);
    sgDrawingNavigatorDISEGNO->Aggiorna();
    return true;
}

void TImportCADForm::salva()
{
    // The form closes whether the picture could be stored or not.
    try {
        logica.Salva();
    } catch (const image::EInvalidGraphic &e) {
        MessaggioErrore(e.message());
    }
    // close() ends the dialog as rejected even after a successful save, which is why
    // EseguiImportCAD reads lResult and ignores what exec() returns.
    close();
}

bool EseguiImportCAD(TField *field, const QString &cFile)
{
    TImportCADForm form(field, cFile);
    // Set before anything can store a picture, so closing the window without saving reports false.
    form.logica.lResult = false;
    if (!form.LoadFromFile()) {
        MessaggioErrore(QStringLiteral("Impossibile leggere il disegno selezionato: ") +
                        form.logica.Motivo());
        return false;
    }
    form.exec();
    return form.logica.lResult;
}
