/*
 * Shows the lots tree either as a chart or as a summary list and switches between the two. The
 * check boxes share one handler, which swaps the views, moves the LOTTI binding to the one shown
 * and expands it. Selection runs both ways: picking a chart node moves the dataset's cursor, and a
 * cursor moved elsewhere selects its node. Right clicks and the group button meet in mostraMenu,
 * which fills a menu for one view and passes it to EseguiMenu. Commands on the tree itself, such
 * as a dropped node, are left to the registered ComandiLotti.
 */
#include "practice/lots/pagina_lotti.h"

#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/aspetto_lotti.h"
#include "practice/lots/comandi_lotti.h"
#include "practice/lots/esporta_lotti_excel.h"
#include "practice/properties/dettaglio_immobile.h"

#include "platform/data/dataset_tree_model.h"
#include "platform/orgchart/org_chart.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Column positions in the chart's model. They must keep the order of the list that collegaGrafico
// gives to setColumns, since text, icon, key and font are looked up by these numbers.
enum ColonnaGrafico { gDescrizione, gTipo, gIdUnico };

// The kind icons of the chart's nodes: party, lot, property, portion.
QList<QPixmap> immaginiNodi(const QStyle &style)
{
    // The chart takes a node's icon by its TIPO column, so the order here has to follow the kind
    // values.
    const QStyle::StandardPixmap icone[] = {QStyle::SP_DirHomeIcon, QStyle::SP_DirClosedIcon,
                                            QStyle::SP_DriveHDIcon, QStyle::SP_FileIcon};
    QList<QPixmap> immagini;
    for (QStyle::StandardPixmap icona : icone)
        immagini << style.standardIcon(icona).pixmap(16, 16);
    return immagini;
}

} // namespace

// The widgets start without a parent; the layouts below hand them to the page or to the group box,
// which then owns and deletes them.
PaginaLotti::PaginaLotti(TPratica &pratica, QWidget *parent)
    : QWidget(parent), fPratica(pratica),
      fGruppo(new QGroupBox(QStringLiteral("Lotti e porzioni"))), fPulsante(new QToolButton),
      fZoom(new QCheckBox(QStringLiteral("Attiva vista globale"))),
      fRiepilogoBox(new QCheckBox(QStringLiteral("Attiva vista riepilogativa"))),
      fOrizzontale(new QCheckBox(QStringLiteral("Attiva vista orizzontale"))),
      fGrafico(new OrgChart), fModelloGrafico(new DataSetTreeModel(nullptr, this)),
      fRiepilogo(new AlberoLottiConTotali)
{
    setObjectName(QStringLiteral("dxLayoutControlLOTTI"));
    fGruppo->setObjectName(QStringLiteral("dxLayoutControlLOTTIGroupORGCHART"));
    fPulsante->setObjectName(QStringLiteral("dxLayoutControlLOTTIGroupORGCHARTButton0"));
    fPulsante->setArrowType(Qt::DownArrow);
    fPulsante->setToolTip(QStringLiteral("Operazioni"));
    fPulsante->setAutoRaise(true);
    fZoom->setObjectName(QStringLiteral("cxCheckBoxZOOM"));
    fRiepilogoBox->setObjectName(QStringLiteral("cxCheckBoxRIEPILOGO"));
    fOrizzontale->setObjectName(QStringLiteral("cxCheckBoxVISTAORIZZONTALE"));
    fGrafico->setObjectName(QStringLiteral("dxDbOrgChartLOTTI"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fGruppo);
    auto *gruppo = new QVBoxLayout(fGruppo);
    gruppo->setContentsMargins(6, 6, 6, 6);
    auto *barra = new QHBoxLayout;
    barra->addWidget(fZoom);
    barra->addWidget(fRiepilogoBox);
    barra->addWidget(fOrizzontale);
    barra->addStretch();
    barra->addWidget(fPulsante);
    gruppo->addLayout(barra);
    gruppo->addWidget(fGrafico, 1);
    gruppo->addWidget(fRiepilogo, 1);
    // The chart is the starting view, in step with the summary box, which starts unchecked.
    fRiepilogo->hide();

    fModelloGrafico->setKeyFields(QStringLiteral("IDUNICO"), QStringLiteral("PADRE"));
    fGrafico->setTextColumn(gDescrizione);
    fGrafico->setImageColumn(gTipo);
    fGrafico->setKeyColumn(gIdUnico);
    fGrafico->setAnimated(true);
    fGrafico->setImages(immaginiNodi(*style()));
    fGrafico->setStyleCallback([](const QModelIndex &node, int level, OrgChartNodeStyle &s) {
        dxDbOrgChartLOTTISetFont(node.siblingAtColumn(gTipo).data().toInt(), level, s);
    });
    fGrafico->setContextMenuPolicy(Qt::CustomContextMenu);
    fRiepilogo->albero()->setContextMenuPolicy(Qt::CustomContextMenu);

    // exec returns only when the menu is closed, so the QMenu that mostraMenu keeps on its stack
    // lives long enough. A replacement must not hold on to the reference.
    EseguiMenu = [](QMenu &menu, const QPoint &global) { menu.exec(global); };
    for (QCheckBox *box : {fZoom, fRiepilogoBox, fOrizzontale})
        connect(box, &QCheckBox::toggled, this, [this, box] {
            // The handler's own setChecked calls emit toggled too. Checking the summary while the
            // zoom is on unchecks the zoom, and that second signal is dropped here.
            if (!fInCambio)
                cxCheckBoxZOOMPropertiesEditValueChanged(box);
        });
    connect(fPulsante, &QToolButton::clicked, this,
            &PaginaLotti::dxLayoutControlSOGGETTIGroupGRIDButton0Click);
    connect(fGrafico, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mostraMenu(false, fGrafico->viewport()->mapToGlobal(at)); });
    connect(fRiepilogo->albero(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                mostraMenu(true, fRiepilogo->albero()->viewport()->mapToGlobal(at));
            });
    connect(fGrafico, &OrgChart::selectedNodeChanged, this, [this](const QModelIndex &node) {
        // The dataset's cursor follows the chart, as the commands read it.
        TDataSet *d = fModelloGrafico->dataSet();
        const int row = fModelloGrafico->dataSetRow(node);
        // RecNo counts from 1 and model rows from 0, so row 4 is record 5. A cursor already there
        // is not moved, which ends the round trip with the handler below, and outside dsBrowse the
        // record being edited is not left.
        if (d && d->Active() && row >= 0 && d->RecNo() != row + 1 && d->State() == dsBrowse)
            d->SetRecNo(row + 1);
    });
    connect(fGrafico, &OrgChart::nodeDropped, this, &PaginaLotti::nodoTrascinato);
    // ... and the chart follows the cursor moved by a command.
    connect(fModelloGrafico, &DataSetTreeModel::currentNodeChanged, this,
            [this](const QModelIndex &node) {
                if (node.isValid())
                    fGrafico->setSelectedNode(node);
            });
}

AlberoLotti *PaginaLotti::cxDBTreeListLOTTI() const
{
    return fRiepilogo->albero();
}

bool PaginaLotti::graficoVisibile() const
{
    // isHidden reads the widget's own flag, so the answer holds even before the page is shown,
    // when isVisible would be false for both views.
    return !fGrafico->isHidden();
}

void PaginaLotti::collegaGrafico(bool lCollega)
{
    // A closed LOTTI counts as no dataset, so asking to bind then unbinds.
    TDataSet *d =
        lCollega && fPratica.ClientDataSetLOTTI.Active() ? &fPratica.ClientDataSetLOTTI : nullptr;
    if (fModelloGrafico->dataSet() == d)
        return;
    fModelloGrafico->setDataSet(d);
    if (d) {
        // Same order as ColonnaGrafico. The chart receives the model only once dataset and columns
        // are set.
        fModelloGrafico->setColumns({ColonnaLotti(QString(), "DESCRIZIONE"),
                                     ColonnaLotti(QString(), "TIPO"),
                                     ColonnaLotti(QString(), "IDUNICO")});
        fGrafico->setModel(fModelloGrafico);
    } else {
        fGrafico->setModel(nullptr);
    }
}

void PaginaLotti::collegaRiepilogo(bool lCollega)
{
    cxDBTreeListLOTTI()->setDataSet(
        lCollega && fPratica.ClientDataSetLOTTI.Active() ? &fPratica.ClientDataSetLOTTI : nullptr);
    fRiepilogo->aggiornaPiede();
}

void PaginaLotti::collega()
{
    // Both calls are needed, as one of them releases the hidden view. Expanding comes last because
    // the nodes arrive with the binding.
    collegaGrafico(graficoVisibile());
    collegaRiepilogo(!graficoVisibile());
    if (graficoVisibile())
        fGrafico->fullExpand();
    else
        cxDBTreeListLOTTI()->expandAll();
}

void PaginaLotti::mettiFuoco()
{
    if (graficoVisibile())
        fGrafico->setFocus(Qt::OtherFocusReason);
    else
        cxDBTreeListLOTTI()->setFocus(Qt::OtherFocusReason);
}

// Zoom and horizontal can be on together, but either one turns the summary off, and the summary
// turns both off. Unchecking a box leaves lRiepilogo false, so it ends in the chart.
void PaginaLotti::cxCheckBoxZOOMPropertiesEditValueChanged(QCheckBox *sender)
{
    fInCambio = true;
    // Painting stays off until the end, so the half-switched page is not drawn.
    setUpdatesEnabled(false);
    {
        // The guard lasts for this block only; the views are expanded after it is gone.
        const ControlliDisabilitati sospesi(fPratica.ClientDataSetLOTTI);
        bool lRiepilogo = false;
        if (sender->isChecked()) {
            if (sender == fRiepilogoBox) {
                // The chart is reset directly because the toggled signals of the two setChecked
                // calls below are ignored while fInCambio is set.
                fGrafico->setZoomToFit(false);
                fGrafico->setHorizontal(false);
                fZoom->setChecked(false);
                fOrizzontale->setChecked(false);
                lRiepilogo = true;
            } else {
                if (sender == fZoom)
                    fGrafico->setZoomToFit(true);
                else
                    fGrafico->setHorizontal(true);
                fRiepilogoBox->setChecked(false);
            }
        } else if (sender == fZoom) {
            fGrafico->setZoomToFit(false);
        } else if (sender == fOrizzontale) {
            fGrafico->setHorizontal(false);
        }
        fRiepilogo->setVisible(lRiepilogo);
        fGrafico->setVisible(!lRiepilogo);
        collegaRiepilogo(lRiepilogo);
        collegaGrafico(!lRiepilogo);
    }
    if (graficoVisibile())
        fGrafico->fullExpand();
    else
        cxDBTreeListLOTTI()->expandAll();
    fPulsante->setVisible(true);
    setUpdatesEnabled(true);
    fInCambio = false;
}

int PaginaLotti::idNodo(const QModelIndex &nodo) const
{
    // An invalid index gives 0, the value used for no node.
    return nodo.isValid() ? nodo.siblingAtColumn(gIdUnico).data().toInt() : 0;
}

int PaginaLotti::nodoSelezionato() const
{
    return idNodo(fGrafico->selectedNode());
}

void PaginaLotti::nodoTrascinato(const QModelIndex &nodo, const QModelIndex &destinazione)
{
    const ComandiLotti &comandi = ComandiLottiRegistrati();
    // With no command registered a drop does nothing; a destination that is not valid is passed on
    // as 0.
    if (comandi.dxDbOrgChartLOTTIDragDrop)
        comandi.dxDbOrgChartLOTTIDragDrop(fPratica, idNodo(nodo), idNodo(destinazione));
}

void PaginaLotti::PopupMenuORGCHARTPopup(QMenu &menu)
{
    menu.setObjectName(QStringLiteral("PopupMenuORGCHART"));
    const ComandiLotti &comandi = ComandiLottiRegistrati();
    if (comandi.VociMenuGrafico)
        comandi.VociMenuGrafico(fPratica, menu, nodoSelezionato(), fGrafico->hasFocus());
    const QModelIndex selezionato = fGrafico->selectedNode();
    // With nothing selected the kind reads as 0; the isValid test keeps that from being taken for
    // a property, whatever value nlImmobile has.
    if (selezionato.siblingAtColumn(gTipo).data().toInt() == nlImmobile && selezionato.isValid()) {
        // The id is captured by value, so the action works on the node that was selected when the
        // menu was filled.
        const int nNodo = nodoSelezionato();
        menu.addAction(QStringLiteral("Visualizza/modifica dati immobile ..."), this,
                       [this, nNodo] { MenuItemMODIFICAIMMOBILEClick(fPratica, nNodo); });
    }
    // Separates the exports from the commands only if there are commands above.
    if (!menu.isEmpty())
        menu.addSeparator();
    const struct {
        const char *caption;
        TFormatoGrafico formato;
    } esporta[] = {{"Esporta grafico come BMP ...", TFormatoGrafico::Bmp},
                   {"Esporta grafico come JPG ...", TFormatoGrafico::Jpg},
                   {"Esporta grafico come PDF ...", TFormatoGrafico::Pdf}};
    for (const auto &e : esporta) {
        // The action runs after this method has returned and the local table is gone, hence the
        // copy of the format for the lambda.
        const TFormatoGrafico formato = e.formato;
        menu.addAction(QString::fromUtf8(e.caption), this,
                       [this, formato] { MenuItemESPORTABMPClick(*fGrafico, fPratica, formato); });
    }
    aggiungiEsportaXLS(menu);
}

void PaginaLotti::PopupMenuRIEPILOGOPopup(QMenu &menu)
{
    menu.setObjectName(QStringLiteral("PopupMenuRIEPILOGO"));
    aggiungiEsportaXLS(menu);
}

void PaginaLotti::aggiungiEsportaXLS(QMenu &menu)
{
    menu.addAction(QStringLiteral("Esporta riepilogo come XLS ..."), this,
                   [this] { EseguiEsportaLottiExcel(fPratica); });
}

void PaginaLotti::mostraMenu(bool lRiepilogo, const QPoint &global)
{
    QMenu menu(this);
    // The menu is filled anew at each opening, so its items follow the current selection.
    lRiepilogo ? PopupMenuRIEPILOGOPopup(menu) : PopupMenuORGCHARTPopup(menu);
    if (!menu.isEmpty())
        EseguiMenu(menu, global);
}

void PaginaLotti::dxLayoutControlSOGGETTIGroupGRIDButton0Click()
{
    // The one button serves both views; the summary box tells which is in sight.
    mostraMenu(fRiepilogoBox->isChecked(), fPulsante->mapToGlobal(fPulsante->rect().bottomLeft()));
}
