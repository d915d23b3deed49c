#pragma once
// What the lots page asks of the commands that change the lots tree:
// the chart popup's items for the selected node, a node dropped on another
// and the assign-to submenu of the properties page. The lots commands fill
// these when the program starts; an empty slot leaves its items out and
// its drops without effect.

#include <functional>

class QMenu;
class TPratica;

struct ComandiLotti {
    // Adds the items that move, divide, reunify, remove and rename nodes
    // to the chart's popup. nNodo is the IDUNICO of the selected node (0
    // for none); lFuoco tells whether the chart has the keyboard focus.
    std::function<void(TPratica &pratica, QMenu &menu, int nNodo, bool lFuoco)> VociMenuGrafico;
    // The node nNodo dropped in the chart onto nDestinazione (both IDUNICO).
    std::function<void(TPratica &pratica, int nNodo, int nDestinazione)> dxDbOrgChartLOTTIDragDrop;
    // Fills an assign-to submenu for nodes of kind nModo.
    std::function<void(TPratica &pratica, QMenu &menu, int nModo)> CreaMenuLotti;
};

// Fills the slots set in `comandi`, keeping the others.
void RegistraComandiLotti(const ComandiLotti &comandi);
void AzzeraComandiLotti();
const ComandiLotti &ComandiLottiRegistrati();
