#pragma once
// The operations popup menu of the practice window: its items, the group
// each belongs to (a rule between groups) and which of them a page offers
// given the list that has the focus and the kind of practice.

#include "practice/window/pagine_pratica.h"

#include <functional>
#include <map>
#include <vector>

enum class TVoceOperazioni {
    AppendiArchivio,
    Appendi,
    AppendiDettaglioNPUSU,
    AppendiDettaglioSUP,
    Inserisci,
    Duplica,
    Elimina,
    Copia,
    Incolla,
    Rinomina,
    RicercaImmobile,
    OrdinaImmobili,
    ImportaDantiCausaZEPRA,
    ImportaAventiCausaZEPRA,
    ImportaVisuraPDF,
    ImportaVisuraXML,
    ImportaRUVEL,
    ImportaTelmor,
    CambiaModelloPreliminare,
    CambiaModelloProposta,
    StampaAllegati,
    AdattaFotografie,
    AssegnaValoreCatastale,
    AssegnaQuote,
    AssegnaTipologia,
    AttribuisciLotto,
    VisualizzaLotti,
    PersonalizzaLayout,
};

// Where the focus is on the page when the menu opens.
enum class TFuocoOperazioni {
    Elenco,    // the page's main list (the property list on the valuation page)
    Allegati,  // the attachments grid of the page
    Dettaglio, // the valuation detail grid
};

struct TVoceMenuOperazioni {
    TVoceOperazioni voce;
    const char *caption;
    int nAzione; // the practice action it runs; 0 for an item with its own handler
    int nGruppo; // items of different groups are divided by a rule
};

// Every item in menu order.
const std::vector<TVoceMenuOperazioni> &VociMenuOperazioni();

// The items shown, in menu order. lRigaPresente: the focused list's dataset
// has a row (for "Stampa all'interno degli allegati").
std::vector<TVoceMenuOperazioni> VociOperazioniVisibili(TPaginaPratica pagina,
                                                        TFuocoOperazioni fuoco, int nTipoContratto,
                                                        bool lRigaPresente);

// The handlers of the items without a practice action, filled by the parts
// of the program that bring them; an item without one is shown disabled.
using GestoriOperazioni = std::map<TVoceOperazioni, std::function<void(TPratica &pratica)>>;
GestoriOperazioni &GestoriOperazioniRegistrati();
