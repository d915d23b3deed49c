/*
 * Builds the import dialogs around a logic object that holds the state: widget signals call the
 * logic's methods, and Aggiorna copies the path, OK's state and the visible groups back into the
 * widgets. The base constructor lays out what the dialogs share, while the derived ones supply
 * names, titles and group cells. The QV3 dialog adds a tree whose row positions mirror
 * Valutazione.Albero, so a click travels as a pair of indices and the ticks are redrawn from the
 * logic. The functions at the end create the logic before the form, which keeps a reference to it.
 */
#include "imports/copies/dialogo_documento_form.h"

#include "common/messaggi.h"
#include "imports/copies/copia_pratica_dialogo.h"
#include "imports/copies/importa_qv3_dialogo.h"
#include "imports/copies/importa_qv6_dialogo.h"
#include "imports/copies/pannello_scelte.h"
#include "practice/window/cornice_dialogo.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The logic must outlive the dialog, since a reference is kept and the button handlers use it.
// Derived constructors run after this one, so the Aggiorna at the end cannot count on anything
// they set up.
DialogoDocumentoForm::DialogoDocumentoForm(DialogoDocumento &logica, const QString &cNome,
                                           const QString &caption,
                                           const std::vector<std::pair<int, int>> &aCelle,
                                           QWidget *sopra, bool lPercorso, QWidget *parent)
    : QDialog(parent), fLogica(logica)
{
    setObjectName(cNome);
    auto *content = new QVBoxLayout;
    auto *percorso = new QHBoxLayout;
    cxButtonEditPATHDOCUMENTO = new QLineEdit(this);
    cxButtonEditPATHDOCUMENTO->setObjectName(QStringLiteral("cxButtonEditPATHDOCUMENTO"));
    cxButtonEditPATHDOCUMENTO->setReadOnly(true);
    cxButtonEditPATHDOCUMENTOButton = new QToolButton(this);
    cxButtonEditPATHDOCUMENTOButton->setText(QStringLiteral("..."));
    percorso->addWidget(new QLabel(QStringLiteral("Documento:"), this));
    percorso->addWidget(cxButtonEditPATHDOCUMENTO, 1);
    percorso->addWidget(cxButtonEditPATHDOCUMENTOButton);
    content->addLayout(percorso);
    for (QWidget *w : {static_cast<QWidget *>(cxButtonEditPATHDOCUMENTO),
                       static_cast<QWidget *>(cxButtonEditPATHDOCUMENTOButton)})
        w->setVisible(lPercorso);
    // The "Documento:" label has no pointer of its own, so it is reached as item 0 of the row. It
    // has to stay the first widget added there.
    if (!lPercorso)
        percorso->itemAt(0)->widget()->hide();
    // Reparenting hands ownership of the extra widget to the dialog, which also lets a derived
    // class find it again as a child. Stretch 1 gives it the spare height.
    if (sopra) {
        sopra->setParent(this);
        content->addWidget(sopra, 1);
    }
    Scelte = new PannelloScelte(
        logica.Caselle, logica.aGruppi,
        [this](const QString &cNomeBox, int nIndice) { fLogica.SceltaCambiata(cNomeBox, nIndice); },
        aCelle, this);
    content->addWidget(Scelte);
    // This comes before the connects below, which need the two button pointers passed here.
    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA);
    connect(cxButtonEditPATHDOCUMENTOButton, &QToolButton::clicked, this, [this] {
        fLogica.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
        Aggiorna();
    });
    // The dialog closes with a positive result when the logic returns true; on false it stays open
    // with the choices as they are.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        if (fLogica.cxButtonOKClick())
            accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog can be resized when it has an extra widget that gains from the space; with boxes
    // alone its size is fixed.
    ComponiDialogo(*this, caption, content, buttons,
                   sopra ? DimensioneDialogo::Libera : DimensioneDialogo::Fissa);
    Aggiorna();
}

// Copies one way, from logic to widgets, so it can be called after any change of the logic. It
// needs the path editor, OK and the panel to exist, which is why the constructor calls it last.
void DialogoDocumentoForm::Aggiorna()
{
    cxButtonEditPATHDOCUMENTO->setText(fLogica.cPathDocumento);
    cxButtonOK->setEnabled(fLogica.lOKAbilitato);
    Scelte->Aggiorna(fLogica.aGruppiVisibili);
}

TCopyDatidaDocQV1Form::TCopyDatidaDocQV1Form(TCopyDatidaDocQV1 &logica, QWidget *parent)
    : DialogoDocumentoForm(logica, QStringLiteral("TCopyDatidaDocQV1Form"),
                           QStringLiteral("Copia dati da altra pratica di Lantica"),
                           {{0, 0}, {0, 1}, {1, 0}, {2, 0}}, nullptr, true, parent)
{
}

TImportaDaQV6Form::TImportaDaQV6Form(TImportaDaQV6 &logica, QWidget *parent)
    : DialogoDocumentoForm(logica, QStringLiteral("TImportaDaQV6Form"),
                           QStringLiteral("Importazione dati da Basquen"), {{0, 0}, {1, 0}},
                           nullptr, true, parent)
{
}

// The tree is created in the call to the base constructor, which takes ownership of it. fQV3
// refers to the same object as the base's private fLogica, but with the type that knows the tree.
// Valutazione must be loaded already, because the rows are built here.
TImportaDaQV3Form::TImportaDaQV3Form(TImportaDaQV3 &logica, QWidget *parent)
    : DialogoDocumentoForm(logica, QStringLiteral("TImportaDaQV3Form"),
                           QStringLiteral("Importazione dati da Telmor"), {{0, 0}, {1, 0}, {0, 1}},
                           new QTreeWidget, false, parent),
      fQV3(logica)
{
    // The pointer to the new tree was not kept when it went to the base, so it is looked up among
    // the dialog's children.
    cxTreeListIMMOBILI = findChild<QTreeWidget *>();
    cxTreeListIMMOBILI->setObjectName(QStringLiteral("cxTreeListIMMOBILI"));
    cxTreeListIMMOBILI->setColumnCount(4);
    cxTreeListIMMOBILI->setHeaderLabels(
        {QString(), QStringLiteral("Tipo"), QStringLiteral("Immobili"), QStringLiteral("ID")});
    cxTreeListIMMOBILI->setColumnHidden(0, !logica.lColonnaCheck);
    // The branches go with the first column shown.
    cxTreeListIMMOBILI->setTreePosition(logica.lColonnaCheck ? 0 : 2);
    cxTreeListIMMOBILI->setColumnHidden(1, true);
    cxTreeListIMMOBILI->setColumnHidden(3, true);
    cxTreeListIMMOBILI->header()->setStretchLastSection(false);
    cxTreeListIMMOBILI->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    cxTreeListIMMOBILI->setMinimumSize(420, 200);
    // Filled before the signals are connected, so that setting the first current item does not
    // come back as a user's change of focus.
    caricaAlbero();
    // Translates the item into (top position, child position): the second child of the first top
    // node gives (0, 1), and that top node itself gives (0, -1). Aggiorna follows because a new
    // focus can switch OK on or off.
    connect(cxTreeListIMMOBILI, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) {
                // Qt passes null when the tree is left without a current item.
                if (!item)
                    return;
                QTreeWidgetItem *padre = item->parent();
                const int nCima = cxTreeListIMMOBILI->indexOfTopLevelItem(padre ? padre : item);
                fQV3.cxTreeListIMMOBILIFocusedNodeChanged(nCima,
                                                          padre ? padre->indexOfChild(item) : -1);
                Aggiorna();
            });
    // The logic owns the ticks: it flips its own lCheck, then mostraSpunte rewrites the column
    // from it, overriding whatever Qt did to the box on the same click. Clicks on the description
    // column change the focus without ticking.
    connect(cxTreeListIMMOBILI, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int nColonna) {
                if (nColonna != 0 || !fQV3.lColonnaCheck)
                    return;
                QTreeWidgetItem *padre = item->parent();
                const int nCima = cxTreeListIMMOBILI->indexOfTopLevelItem(padre ? padre : item);
                fQV3.cxTreeListIMMOBILIClick(nCima, padre ? padre->indexOfChild(item) : -1);
                mostraSpunte();
            });
}

// Creates one item for each node in the order of Albero. The handlers and mostraSpunte rely on
// this, since they find nodes by position and not by id.
void TImportaDaQV3Form::caricaAlbero()
{
    const QSignalBlocker blocco(cxTreeListIMMOBILI);
    // The four texts follow the column order. The item has no parent yet; the tree or the top item
    // takes ownership when it is added.
    auto voce = [](const NodoQV3 &n) {
        auto *item = new QTreeWidgetItem(
            {QString(), QString::number(n.nTipo), n.cDescrizione, QString::number(n.nId)});
        // Kind 2 is shared by lots and some properties, so children decide: a kind 2 node with
        // children gets the folder icon, one without gets the file icon.
        item->setIcon(2, QApplication::style()->standardIcon(n.nTipo == 2 && !n.Figli.empty()
                                                                 ? QStyle::SP_DirIcon
                                                                 : QStyle::SP_FileIcon));
        return item;
    };
    for (const NodoQV3 &cima : fQV3.Valutazione.Albero) {
        QTreeWidgetItem *item = voce(cima);
        for (const NodoQV3 &figlio : cima.Figli)
            item->addChild(voce(figlio));
        cxTreeListIMMOBILI->addTopLevelItem(item);
    }
    cxTreeListIMMOBILI->expandAll();
    // topLevelItem returns null for -1 or a position past the end, and then no current item is
    // set. A focus of (0, -1) selects the first top node, (0, 0) its first child.
    if (QTreeWidgetItem *cima = cxTreeListIMMOBILI->topLevelItem(fQV3.nFocusCima))
        cxTreeListIMMOBILI->setCurrentItem(fQV3.nFocusFiglio < 0 ? cima
                                                                 : cima->child(fQV3.nFocusFiglio));
    mostraSpunte();
}

// Writes the logic's lCheck values into column 0. Tree positions index Albero directly, without
// bounds checks, so Albero must not change after caricaAlbero. setCheckState does not emit
// itemClicked, so this cannot call itself back through the click handler.
void TImportaDaQV3Form::mostraSpunte()
{
    // Without the check column no check state is set, and Qt draws no boxes.
    if (!fQV3.lColonnaCheck)
        return;
    const auto &albero = fQV3.Valutazione.Albero;
    for (int k = 0; k < cxTreeListIMMOBILI->topLevelItemCount(); ++k) {
        QTreeWidgetItem *cima = cxTreeListIMMOBILI->topLevelItem(k);
        cima->setCheckState(0, albero[size_t(k)].lCheck ? Qt::Checked : Qt::Unchecked);
        for (int f = 0; f < cima->childCount(); ++f)
            cima->child(f)->setCheckState(
                0, albero[size_t(k)].Figli[size_t(f)].lCheck ? Qt::Checked : Qt::Unchecked);
    }
}

// The logic is declared first and so destroyed last, which keeps the form's reference valid
// throughout exec.
void EseguiCopyDatidaDocQV1(TPratica &pratica)
{
    TCopyDatidaDocQV1 logica(pratica);
    TCopyDatidaDocQV1Form form(logica);
    form.exec();
}

void EseguiImportaDaQV6(TPratica &pratica)
{
    TImportaDaQV6 logica(pratica);
    TImportaDaQV6Form form(logica);
    form.exec();
}

// The tree is loaded before the form is built, because the form's constructor reads the nodes and
// the initial focus. If loading fails, a message is shown and no dialog opens.
void EseguiImportaDaQV3(TPratica &pratica, const QString &cFile)
{
    TImportaDaQV3 logica(pratica);
    if (!logica.CaricaAlberoImmobili(cFile)) {
        Messaggio(QStringLiteral("Impossibile importare dati dal file selezionato"));
        return;
    }
    TImportaDaQV3Form form(logica);
    form.exec();
}
