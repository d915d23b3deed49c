/*
 * Builds the model editor's window and binds it to a TModificaPreliminare that it does not own.
 * The tree, the title, the check box and the rich text all work on the same dataset, so selecting
 * an article moves the fields with it. Menu entries and keys call the logic object, after which
 * the tree is expanded again. Closing goes through the base class, which reaches the logic by the
 * modificato and salvaModifiche overrides.
 */
#include "contracts/modifica_preliminare_form.h"

#include "common/format_bar.h"
#include "compose/pannello_testo.h"
#include "contracts/editor_articolo.h"
#include "contracts/modifica_preliminare.h"
#include "platform/data/data_tree.h"
#include "platform/data/dataset_tree_model.h"
#include "platform/data/field_binder.h"
#include "platform/data/rtf_field_binder.h"
#include "practice/fields/gestori_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{

// The heading and the articles, as the practice's article tree shows them.
QIcon iconaNodo(TDataSet &albero)
{
    // Any TIPONODO other than 1 gets the folder icon, not just the heading's.
    const bool lArticolo = albero.FieldByName(QStringLiteral("TIPONODO"))->AsInteger() == 1;
    return QIcon::fromTheme(lArticolo ? QStringLiteral("text-x-generic")
                                      : QStringLiteral("folder"));
}

} // namespace

// The dataset must already be open, since the binders look up its fields here. The object passed
// in is kept by reference and must outlive the window.
TModificaPreliminareForm::TModificaPreliminareForm(TModificaPreliminare &modifica, QWidget *parent)
    : EditorConModifiche(parent), fModifica(modifica)
{
    setObjectName(QStringLiteral("ModificaPreliminareForm"));
    setWindowTitle(modifica.Caption());
    TClientDataSet &albero = modifica.ClientDataSetPRELIMINARE;

    auto *gruppoAlbero = new QGroupBox(QStringLiteral("Articoli del contratto"));
    auto *alberoLayout = new QVBoxLayout(gruppoAlbero);
    cxDBTreeListCONTRATTO = new DataTree(gruppoAlbero);
    cxDBTreeListCONTRATTO->setObjectName(QStringLiteral("cxDBTreeListCONTRATTO"));
    cxDBTreeListCONTRATTO->setHeaderHidden(true);
    // A row whose PADRE equals another's IDUNICO becomes its child: articles with PADRE 1 sit
    // under the heading, whose IDUNICO is 1.
    cxDBTreeListCONTRATTO->treeModel()->setKeyFields(QStringLiteral("IDUNICO"),
                                                     QStringLiteral("PADRE"));
    cxDBTreeListCONTRATTO->setDataSet(&albero);
    GridColumn titolo;
    titolo.fieldName = QStringLiteral("DESCRIZIONE");
    // Titles cannot be typed in the tree; they are changed in the title box beside it.
    titolo.readOnly = true;
    cxDBTreeListCONTRATTO->treeModel()->setColumns({titolo});
    cxDBTreeListCONTRATTO->treeModel()->setNodeIcon(iconaNodo);
    // The width follows the font in use: a long sample title is measured and 60 pixels are added.
    cxDBTreeListCONTRATTO->setMinimumWidth(cxDBTreeListCONTRATTO->fontMetrics().horizontalAdvance(
                                               QStringLiteral("PROVENIENZA E LIBERTÀ DA PESI")) +
                                           60);
    cxDBTreeListCONTRATTO->expandAll();
    alberoLayout->addWidget(cxDBTreeListCONTRATTO);

    auto *gruppoTesto = new QGroupBox(QStringLiteral("Testo dell'articolo selezionato"));
    auto *testoLayout = new QVBoxLayout(gruppoTesto);
    auto *campi = new QFormLayout;
    cxDBTextEdit41 = new QLineEdit(gruppoTesto);
    cxDBTextEdit41->setObjectName(QStringLiteral("cxDBTextEdit41"));
    campi->addRow(QStringLiteral("Titolo:"), cxDBTextEdit41);
    cxDBCheckBoxDASTAMPARE = new QCheckBox(QStringLiteral("Da stampare"), gruppoTesto);
    cxDBCheckBoxDASTAMPARE->setObjectName(QStringLiteral("cxDBCheckBoxDASTAMPARE"));
    campi->addRow(QString(), cxDBCheckBoxDASTAMPARE);
    testoLayout->addLayout(campi);
    PannelloTESTO = new TPannelloTesto(gruppoTesto);
    QToolButton *editor = PannelloTESTO->AggiungiPulsante(
        "cxButtonEDITOR", "view-fullscreen", QStringLiteral("Visualizza editor esteso"));
    // One lambda serves both the button and the panel's own VisualizzaEditor hook, so the two open
    // the extended editor in the same way.
    const auto editorEsteso = [this] { EseguiEditor(nullptr, &fModifica); };
    connect(editor, &QToolButton::clicked, this, editorEsteso);
    PannelloTESTO->VisualizzaEditor = editorEsteso;
    PannelloTESTO->caricaVariabili(QStringLiteral("01"));
    testoLayout->addWidget(PannelloTESTO, 1);
    fLegameTitolo =
        new FieldBinder(cxDBTextEdit41, albero.FieldByName(QStringLiteral("DESCRIZIONE")), this);
    // A model written before the field has none: its articles all print.
    if (TField *stampa = albero.FindField(QStringLiteral("DASTAMPARE")))
        new FieldBinder(cxDBCheckBoxDASTAMPARE, stampa, this);
    else
        cxDBCheckBoxDASTAMPARE->hide();
    // Kept in a member, unlike the check box's binder, because the destructor has to delete it by
    // hand.
    LegameTESTO = new RtfFieldBinder(PannelloTESTO->cxDBRichEditTESTO,
                                     albero.FieldByName(QStringLiteral("TESTO")), this);
    LegameTESTO->setEmptyTextFont(FontArticoli());

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // Neither side can be dragged down to nothing, so the tree and the text both stay visible.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(gruppoAlbero);
    splitter->addWidget(gruppoTesto);
    // Extra width is shared one part to the tree and three to the text: 400 more pixels give them
    // about 100 and 300.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    cxButtonSALVA = new QPushButton(QStringLiteral("Salva"), this);
    cxButtonSALVA->setObjectName(QStringLiteral("cxButtonSALVA"));
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    cxButtonCHIUDI->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonSALVA);
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(pulsanti);
    resize(980, 640);

    // Saving leaves the window open. The result can be ignored because SalvaClick has already
    // shown a failure.
    connect(cxButtonSALVA, &QPushButton::clicked, this, [this] { fModifica.SalvaClick(); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this,
            &TModificaPreliminareForm::chiudiChiedendo);
    // Needs the tree to exist, as the actions are added to it.
    creaOperazioni();
    // The tree moves by the wheel a row at a time, as the practice's do.
    InstallaGestoriForm(this);
}

// The body runs before Qt deletes the child widgets, so the binder goes while the panel is still
// whole. Deleting it also takes it off the window's child list, so it is not deleted twice.
TModificaPreliminareForm::~TModificaPreliminareForm()
{
    // The panel's spelling goes with it and repaints the text: that is no
    // edit of the article.
    delete LegameTESTO;
}

bool TModificaPreliminareForm::modificato() const
{
    return fModifica.Modificato();
}

// The false of a failed write is passed on to the base class; the message has been shown by then.
bool TModificaPreliminareForm::salvaModifiche()
{
    return fModifica.SalvaClick();
}

// Builds the menu from one table of caption, key and action. An empty key sequence leaves an entry
// to the menu alone.
void TModificaPreliminareForm::creaOperazioni()
{
    PopupMenuALBERO = new QMenu(this);
    PopupMenuALBERO->setObjectName(QStringLiteral("PopupMenuALBERO"));
    const struct {
        const char *caption;
        QKeySequence keys;
        std::function<void()> esegui;
    } operazioni[] = {
        {"Appendi", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { fModifica.AppendiClick(); }},
        {"Inserisci", QKeySequence(Qt::SHIFT | Qt::Key_Insert),
         [this] { fModifica.InserisciClick(); }},
        {"Duplica", QKeySequence(Qt::Key_F7), [this] { fModifica.DuplicaClick(); }},
        {"Elimina", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { fModifica.EliminaClick(); }},
        {"Sposta in Alto", QKeySequence(), [this] { fModifica.SpostaClick(true); }},
        {"Sposta in Basso", QKeySequence(), [this] { fModifica.SpostaClick(false); }},
        {"Salva con nome ...", QKeySequence(),
         [this] {
             // The window closes only after a successful save; a cancelled, refused or failed one
             // leaves it open with the tree as it was.
             if (fModifica.SalvaConNomeClick())
                 accept();
         }},
    };
    for (const auto &o : operazioni) {
        // Separators are placed by caption, so a caption changed in the table must be changed here
        // too or its separator is lost.
        if (QLatin1String(o.caption) == QLatin1String("Sposta in Alto") ||
            QLatin1String(o.caption) == QLatin1String("Salva con nome ..."))
            PopupMenuALBERO->addSeparator();
        QAction *action = PopupMenuALBERO->addAction(QString::fromUtf8(o.caption));
        action->setShortcut(o.keys);
        // The keys work in the tree; in the text the editor's own keys win.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut fires only for a widget that owns the action and has the focus, so
        // being in the menu is not enough.
        cxDBTreeListCONTRATTO->addAction(action);
        // The function is copied into the lambda because the table is local and gone when this
        // method returns.
        connect(action, &QAction::triggered, this, [this, esegui = o.esegui] {
            esegui();
            // Safe after "Salva con nome" as well: accept only hides the dialog, and the tree
            // still exists.
            cxDBTreeListCONTRATTO->expandAll();
        });
    }
    cxDBTreeListCONTRATTO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBTreeListCONTRATTO, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // For a scroll area such as the tree, Qt gives this point in viewport coordinates, so the
        // viewport has to map it.
        PopupMenuALBERO->exec(cxDBTreeListCONTRATTO->viewport()->mapToGlobal(at));
    });
}
