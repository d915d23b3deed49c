/*
 * Lays out the article window and ties its title label and rich-text panel to the current record
 * of the editor's tree. The buttons call small methods here that pass each step on to TEditor,
 * which moves the record or changes the zoom; the binders connect the widgets to the fields. The
 * text binder has to be destroyed before the panel it serves, which is why the destructor deletes
 * it explicitly.
 */
#include "contracts/editor_articolo_form.h"

#include "common/format_bar.h"
#include "compose/pannello_testo.h"
#include "contracts/editor_articolo.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field_binder.h"
#include "platform/data/rtf_field_binder.h"
#include "practice/window/editori_pagina.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TEditorForm::TEditorForm(TEditor &editor, QWidget *parent) : QDialog(parent), fEditor(editor)
{
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(QStringLiteral("Editor"));
    TClientDataSet &albero = editor.Albero();

    cxDBLabelTITOLO = new FieldLabel(this);
    cxDBLabelTITOLO->setObjectName(QStringLiteral("cxDBLabelTITOLO"));
    QFont grassetto = cxDBLabelTITOLO->font();
    grassetto.setBold(true);
    cxDBLabelTITOLO->setFont(grassetto);
    fLegameTitolo =
        new FieldBinder(cxDBLabelTITOLO, albero.FieldByName(QStringLiteral("DESCRIZIONE")), this);

    PannelloTESTO = new TPannelloTesto(this);
    cxButtonPIU =
        PannelloTESTO->AggiungiPulsante("cxButtonPIU", "zoom-in", QStringLiteral("Zoom +"));
    cxButtonMENO =
        PannelloTESTO->AggiungiPulsante("cxButtonMENO", "zoom-out", QStringLiteral("Zoom -"));
    // Themes without zoom pictures (Tango) have the plus and minus ones.
    if (!QIcon::hasThemeIcon(QStringLiteral("zoom-in"))) {
        // Both icons are replaced on the strength of the zoom-in test alone, so the pair always
        // comes from the same family.
        cxButtonPIU->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
        cxButtonMENO->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    }
    cxButtonPREC = PannelloTESTO->AggiungiPulsante("cxButtonPREC", "go-previous",
                                                   QStringLiteral("Articolo precedente"));
    cxButtonSUCC = PannelloTESTO->AggiungiPulsante("cxButtonSUCC", "go-next",
                                                   QStringLiteral("Articolo successivo"));
    // The system's variables, also when the owner is a practice.
    PannelloTESTO->caricaVariabili(QStringLiteral("01"));
    LegameTESTO = new RtfFieldBinder(PannelloTESTO->cxDBRichEditTESTO,
                                     albero.FieldByName(QStringLiteral("TESTO")), this);
    // The zoom is kept in the editor object, so the view starts from its value instead of assuming
    // 0.
    LegameTESTO->setViewZoom(editor.nZoom);
    LegameTESTO->setEmptyTextFont(FontArticoli());

    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    cxButtonCHIUDI->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxDBLabelTITOLO);
    // The stretch factor of 1 gives the text panel the spare height; title and button row keep
    // their own.
    layout->addWidget(PannelloTESTO, 1);
    layout->addLayout(pulsanti);

    // The window takes the room of the program's working area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.85);

    connect(cxButtonPIU, &QToolButton::clicked, this, [this] { Zoom(1); });
    connect(cxButtonMENO, &QToolButton::clicked, this, [this] { Zoom(-1); });
    connect(cxButtonPREC, &QToolButton::clicked, this, [this] { Sposta(false); });
    connect(cxButtonSUCC, &QToolButton::clicked, this, [this] { Sposta(true); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &TEditorForm::cxButtonCHIUDIClick);
}

// Child objects are otherwise destroyed by the base class in order of creation, which would take
// the panel before its binder. Deleting a child also removes it from its parent, so it is not
// deleted twice.
TEditorForm::~TEditorForm()
{
    // The panel's spelling goes with it and repaints the text: that is no
    // edit of the article.
    delete LegameTESTO;
}

void TEditorForm::Zoom(int nPasso)
{
    fEditor.ZoomClick(nPasso);
    // The editor adds the step to its running total, and the binder receives that total, not the
    // step: two clicks on plus from 0 pass 1 and then 2.
    LegameTESTO->setViewZoom(fEditor.nZoom);
}

void TEditorForm::Sposta(bool lAvanti)
{
    if (lAvanti)
        fEditor.cxButtonSUCCClick();
    else
        fEditor.cxButtonPRECClick();
    // The cursor goes back to the start, so a new article is shown from its top and not from the
    // position left in the previous one. This happens even when the record did not move at either
    // end of the tree.
    QTextEdit *testo = PannelloTESTO->cxDBRichEditTESTO;
    QTextCursor inizio(testo->document());
    testo->setTextCursor(inizio);
}

void TEditorForm::cxButtonCHIUDIClick()
{
    // The pending edit is posted before the dialog closes, while the binders and the tree are
    // still connected.
    fEditor.cxButtonCHIUDIClick();
    accept();
}
