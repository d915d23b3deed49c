#pragma once
// The lots page of a division project ("Lotti e porzioni"): the lots tree
// as an organization chart or as a summary tree list, the three check
// boxes that switch between them, the group button and the popups of the
// two views. Only the view in sight is bound to LOTTI.

#include "practice/lots/esporta_grafico.h"

#include <QWidget>

#include <functional>

class AlberoLotti;
class AlberoLottiConTotali;
class DataSetTreeModel;
class OrgChart;
class QCheckBox;
class QGroupBox;
class QMenu;
class QToolButton;
class TPratica;

class PaginaLotti : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaLotti(TPratica &pratica, QWidget *parent = nullptr);

    // Binds the view in sight to LOTTI when it is open, unbinds both else.
    void collega();
    // The keyboard goes to the view in sight.
    void mettiFuoco();

    OrgChart *dxDbOrgChartLOTTI() const { return fGrafico; }
    AlberoLotti *cxDBTreeListLOTTI() const;
    AlberoLottiConTotali *riepilogo() const { return fRiepilogo; }
    QCheckBox *cxCheckBoxZOOM() const { return fZoom; }
    QCheckBox *cxCheckBoxRIEPILOGO() const { return fRiepilogoBox; }
    QCheckBox *cxCheckBoxVISTAORIZZONTALE() const { return fOrizzontale; }
    QGroupBox *dxLayoutControlLOTTIGroupORGCHART() const { return fGruppo; }
    QToolButton *pulsanteGruppo() const { return fPulsante; }
    // Whether the chart's item is in sight (else the tree list's).
    bool graficoVisibile() const;

    // The one change handler of the three check boxes.
    void cxCheckBoxZOOMPropertiesEditValueChanged(QCheckBox *sender);
    void PopupMenuORGCHARTPopup(QMenu &menu);
    void PopupMenuRIEPILOGOPopup(QMenu &menu);
    // The group button: the popup of the view in sight at its lower left.
    void dxLayoutControlSOGGETTIGroupGRIDButton0Click();

    // IDUNICO of the chart's selected node, 0 for none.
    int nodoSelezionato() const;

    // Shows a popup; tests replace it to read the menu instead.
    std::function<void(QMenu &menu, const QPoint &global)> EseguiMenu;

private:
    void collegaGrafico(bool lCollega);
    void collegaRiepilogo(bool lCollega);
    void mostraMenu(bool lRiepilogo, const QPoint &global);
    void aggiungiEsportaXLS(QMenu &menu);
    void nodoTrascinato(const QModelIndex &nodo, const QModelIndex &destinazione);
    int idNodo(const QModelIndex &nodo) const;

    TPratica &fPratica;
    QGroupBox *fGruppo;
    QToolButton *fPulsante;
    QCheckBox *fZoom;
    QCheckBox *fRiepilogoBox;
    QCheckBox *fOrizzontale;
    OrgChart *fGrafico;
    DataSetTreeModel *fModelloGrafico;
    AlberoLottiConTotali *fRiepilogo;
    bool fInCambio = false;
};
