#pragma once
// The lots of a division project as commands on the practice: the tree's
// rebuild, dividing and reunifying portions, moving, assigning, removing and
// renaming lots, the reset, and what the lots page's popup menus offer. The
// page passes the chart's selected node, the dragged node and the drop
// target; everything here works on ClientDataSetLOTTI without a window, and
// questions and refusals go through the dialog service.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TPratica;

// The kinds of node of the lots tree (LOTTI.TIPO).
enum TipoNodoLotto { NodoSoggetto = 0, NodoLotto = 1, NodoImmobile = 2, NodoPorzione = 3 };

// --- The tree ---------------------------------------------------------------

// Brings the tree in line with the parties, the properties, their valuation
// details and their shares; lAzzeraMenu first empties the assign-to submenus.
void AggiornaLotti(TPratica &pratica, bool lAzzeraMenu);
// Fills the slot of the practice commands and the practice's own hook, and
// the lots page's commands.
void RegistraLotti();
void RegistraComandiGraficoLotti();

// --- Portions ---------------------------------------------------------------

// The dialogs that ask the shares of a division; tests replace them.
struct DialoghiLotti {
    std::function<bool(int &nDivendo, int &nDivore)> EseguiCalcolaQuota;
    std::function<bool(QStringList &slDivendo, QStringList &slDivore)> EseguiDividiQuota;
};
// Installs the dialogs (empty members: the program's own).
void RegistraDialoghiLotti(const DialoghiLotti &dialoghi);

// "In quote ...", "In quote avanzata ...", "In <n> parti uguali ..." and
// "Riunifica porzioni" on the node nNodo (IDUNICO).
void MenuItemDIVIDIPORZIONEClick(TPratica &pratica, int nNodo);
void MenuItemDIVIDIPORZIONEPLUSClick(TPratica &pratica, int nNodo);
void MenuItemDIVIDIPORZIONEPUClick(TPratica &pratica, int nNodo);
void MenuItemUNIFICAPORZIONIClick(TPratica &pratica, int nNodo);
// Whether the "Parti uguali:" query may close with this value.
bool ValidaPartiUguali(const QString &cTesto);

// --- Moving, assigning, removing, renaming ----------------------------------

// A drag starts on the chart's selected node.
void dxDbOrgChartLOTTIStartDrag(TPratica &pratica, int nNodo);
// The dragged node (FDragNode) dropped on nDestinazione; lSulPadre when the
// chart's hit test puts the point under the node, not on it, so that the
// target is the node's parent.
void dxDbOrgChartLOTTIDragDrop(TPratica &pratica, int nDestinazione, bool lSulPadre);
// The chart's assign-to item with its Tag, for the selected node.
void MenuItemASSEGNAALOTTOClick(TPratica &pratica, int nSelezionato, int nTag);
// The properties page's assign-to item: the selected properties (the grid's
// selection through the view, else the current property).
void MenuItemASSEGNAALOTTOIMMClick(TPratica &pratica, int nTag);
// The remove item with the Tag the popup gave it, on the selected node.
void MenuItemELIMINADALOTTOClick(TPratica &pratica, int nSelezionato, int nTag);
void MenuItemRINOMINALOTTIClick(TPratica &pratica);
void MenuItemRINOMINALOTTOClick(TPratica &pratica, int nSelezionato);
void MenuItemRESETLOTTIClick(TPratica &pratica);

// --- Menus ------------------------------------------------------------------

// One item of an assign-to submenu; a view turns the tree into a QMenu.
struct VoceMenuLotti {
    QString Caption;
    int Tag = 0; // a lot's IDUNICO, or minus a party's for "Nuovo lotto"
    bool Separatore = false;
    bool Enabled = true;
    std::vector<VoceMenuLotti> Voci = {};
};

// Where the items' click goes: the lots page's command, or the properties
// page's when another page is active.
enum class ClickMenuLotti { AssegnaALotto, AssegnaALottoImm };

struct MenuLotti {
    std::vector<VoceMenuLotti> Voci = {};
    ClickMenuLotti OnClick = ClickMenuLotti::AssegnaALotto;
};

// The assign-to submenu of nModo: the kind of the selected node (1 offers
// the parties' "Nuovo lotto" only), 2 for the properties page.
MenuLotti CreaMenuLotti(TPratica &pratica, int nModo);

// What the chart popup shows. An empty optional leaves the item as it was.
struct PopupLotti {
    std::optional<bool> Attribuisci, DividiPorzione, UnificaPorzioni, Elimina, RinominaLotto,
        ModificaImmobile;
    QString cAttribuisci; // the assign-to submenu's caption
    QString cElimina;     // the remove item's caption
    std::optional<int> nTagElimina;
    MenuLotti Menu = {}; // filled when the assign-to submenu is shown
};

// The chart popup opening on nSelezionato (0: none), lFuoco when the chart
// has the focus.
PopupLotti PopupMenuORGCHARTPopup(TPratica &pratica, int nSelezionato, bool lFuoco);
