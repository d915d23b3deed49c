#pragma once
// What each page of the practice window holds, as data: its title, its
// main list with the list's columns, and its titled groups of editors.
// The window builds the pages from these tables, so every page is laid
// out by the same code.

#include "practice/window/pagine_pratica.h"

#include "platform/data/grid_column.h"

#include <span>

enum class TEditoreCampo {
    Testo,       // one line
    Memo,        // several lines, plain text
    Data,        // a date that may be empty
    Importo,     // an amount in the Italian format
    Intero,      // a whole number
    Spunta,      // a check box; its label is the box's text
    Elenco,      // a drop-down list of the items, editable text
    Scelta,      // a list limited to its items ("value=caption" or "value")
    Comune,      // a municipality's name, completed from the municipalities
    Ufficio,     // a registration office's town, completed from the offices
    Tipo,        // the kind of practice: the list position is the value - 1
    SolaLettura, // text shown, not typed (filled by a dialog or a macro)
    Risultato,   // an amount that no field holds, shown by its computation
};

struct TCampoPagina {
    // Field of the group's dataset; a trailing "#" stands for the number
    // of the document the page shows (PREZZO# is PREZZO1 or PREZZO2).
    const char *campo;
    const char *etichetta;
    TEditoreCampo editore = TEditoreCampo::Testo;
    const char *voci = nullptr; // items of a list, separated by "|"
    const char *hint = nullptr; // field macro run when the editor is left
    bool largo = false;         // spans the whole width of its group
};

struct TGruppoPagina {
    const char *nome; // object name of the group box
    const char *titolo;
    const char *tabella; // null: the page's dataset
    std::span<const TCampoPagina> campi;
    int colonne = 2; // pairs of label and editor per row
};

// A further tab of a page's detail.
struct TSchedaPagina {
    const char *titolo;
    std::span<const TGruppoPagina> gruppi;
};

struct TColonnaElenco {
    const char *campo;
    const char *caption;
    int larghezza = 0;
    GridSummary piede = GridSummary::None; // what the footer sums up
};

struct TElencoPagina {
    const char *nome; // object name of the grid
    const char *titolo;
    const char *tabella;
    std::span<const TColonnaElenco> colonne;
};

struct TDescrizionePagina {
    TPaginaPratica pagina;
    const char *titolo;
    std::span<const TElencoPagina> elenchi; // the first is the main list
    std::span<const TGruppoPagina> gruppi;
    // A second set of groups shown on a second tab of the detail.
    const char *schedaPrima = nullptr; // the tab of `gruppi`, when the detail has tabs
    std::span<const TSchedaPagina> schedeSeguenti = {};
};

const TDescrizionePagina &DescrizionePagina(TPaginaPratica pagina);
std::span<const TDescrizionePagina> DescrizioniPagine();
