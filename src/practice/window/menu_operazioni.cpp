/*
 * Decides which operations the popup menu offers and holds the handlers for those without a
 * practice action. A fixed table gives the items in menu order; VociOperazioniVisibili filters it
 * through visibile(), which first reduces the page to a Genere and then applies one rule per item.
 * The handlers live in a separate map keyed by item, so visibility and handling are changed
 * independently.
 */
#include "practice/window/menu_operazioni.h"

#include "practice/lots/lotti_appartenenza.h"
#include "practice/properties/assegnazione_multipla.h"

#include <algorithm>

namespace
{

using V = TVoceOperazioni;
using P = TPaginaPratica;
using F = TFuocoOperazioni;

// The columns of the visibility rules: the kinds of page.
enum class Genere { Soggetti, Immobili, Testo, Relazione, Foto, Valutazione, Registro, Altro };

// Pages in the same Genere share most rules, though some rules still test the page itself.
// P::Altro belongs to Relazione, not to Genere::Altro, which collects the pages not listed here.
Genere genereDi(TPaginaPratica pagina)
{
    switch (pagina) {
    case P::DantiCausa:
    case P::AventiCausa:
    case P::Soggetti:
        return Genere::Soggetti;
    case P::Immobili:
        return Genere::Immobili;
    case P::TestoProposta:
    case P::TestoPreliminare:
        return Genere::Testo;
    case P::IpoCatastale:
    case P::Urbanistica:
    case P::Atti:
    case P::Certificazioni:
    case P::Altro:
    case P::Sopralluoghi:
        return Genere::Relazione;
    case P::Foto:
        return Genere::Foto;
    case P::Valutazione:
        return Genere::Valutazione;
    case P::RegistroDocumenti:
        return Genere::Registro;
    default:
        return Genere::Altro;
    }
}

// On the valuation page the focus splits the menu: the detail grid gets append, insert, duplicate
// and delete, while the property list gets search, cadastral value, lots and layout. The two
// "Appendi dettaglio" items appear with either focus.
bool visibile(TVoceOperazioni voce, TPaginaPratica pagina, TFuocoOperazioni fuoco, int nTipo,
              bool lRiga)
{
    const Genere g = genereDi(pagina);
    const bool lAllegati = fuoco == F::Allegati;
    const bool lDettaglio = fuoco == F::Dettaglio;
    const bool lSoggetti = g == Genere::Soggetti, lImmobili = g == Genere::Immobili;
    const bool lValutazione = g == Genere::Valutazione;
    switch (voce) {
    case V::AppendiArchivio:
        // P::Altro needs its own test because its kind is Relazione. A page that falls in
        // Genere::Altro gets this item unless it is excluded here by name.
        return pagina == P::Altro ||
               (g == Genere::Altro && pagina != P::DatiProposta && pagina != P::DatiPreliminare);
    case V::Appendi:
        return lValutazione ? lDettaglio : true;
    case V::Elimina:
        return lValutazione ? lDettaglio : g != Genere::Registro;
    case V::AppendiDettaglioNPUSU:
    case V::AppendiDettaglioSUP:
        return lValutazione;
    case V::Inserisci:
    case V::Duplica:
        // With the attachments focused, the party and report pages lose insert and duplicate but
        // keep append and delete, and gain "Rinomina".
        if (lSoggetti || g == Genere::Relazione)
            return !lAllegati;
        return lValutazione ? lDettaglio : g != Genere::Registro;
    case V::Copia:
    case V::Incolla:
        return lSoggetti && !lAllegati;
    case V::Rinomina:
        return (lSoggetti || g == Genere::Relazione) && lAllegati;
    case V::RicercaImmobile:
        return lImmobili || (lValutazione && !lDettaglio);
    case V::OrdinaImmobili:
    case V::ImportaVisuraXML:
    case V::AssegnaQuote:
        return lImmobili;
    // This item and the next have the same caption but different actions, 15 and 14. Their
    // conditions exclude each other, so the menu never shows the caption twice.
    case V::ImportaDantiCausaZEPRA:
        return lSoggetti && pagina != P::AventiCausa && !lAllegati;
    case V::ImportaAventiCausaZEPRA:
        return pagina == P::AventiCausa && !lAllegati;
    case V::ImportaVisuraPDF:
        return lSoggetti || lImmobili;
    case V::ImportaRUVEL:
    case V::ImportaTelmor:
        return (lSoggetti && !lAllegati) || lImmobili;
    case V::CambiaModelloPreliminare:
        return pagina == P::TestoPreliminare;
    case V::CambiaModelloProposta:
        return pagina == P::TestoProposta;
    case V::StampaAllegati:
        // The row is required only here: a photo page with an empty list does not offer the item.
        return (g == Genere::Relazione || g == Genere::Foto) && fuoco == F::Elenco && lRiga;
    case V::AdattaFotografie:
        return g == Genere::Foto;
    case V::AssegnaValoreCatastale:
    case V::PersonalizzaLayout:
        return lValutazione && !lDettaglio;
    case V::AssegnaTipologia:
        // Kinds 1 to 3 get this item on the property page; kind 4, the division project in
        // TipoContrattoBox, gets the two lot items instead.
        return lImmobili && nTipo >= 1 && nTipo <= 3;
    case V::AttribuisciLotto:
    case V::VisualizzaLotti:
        return (lImmobili && nTipo == 4) || (lValutazione && !lDettaglio);
    }
    // The switch has no default, so an item added to the enum without a case stays hidden on every
    // page.
    return false;
}

} // namespace

// Items of one group must stay adjacent and the group numbers in ascending order, since a rule is
// due wherever the number changes between neighbours. Items with action 0 depend on an entry in
// GestoriOperazioniRegistrati().
const std::vector<TVoceMenuOperazioni> &VociMenuOperazioni()
{
    static const std::vector<TVoceMenuOperazioni> voci = {
        {V::AppendiArchivio, "Appendi da archivio ...", 36, 0},
        {V::Appendi, "Appendi", 5, 0},
        {V::AppendiDettaglioNPUSU, "Appendi dettaglio per nuda proprietà e usufrutto ...", 51, 0},
        {V::AppendiDettaglioSUP, "Appendi dettaglio da superficie/consistenza", 57, 0},
        {V::Inserisci, "Inserisci", 6, 0},
        {V::Duplica, "Duplica", 4, 0},
        {V::Elimina, "Elimina", 7, 0},
        {V::Copia, "Copia", 2, 1},
        {V::Incolla, "Incolla", 3, 1},
        {V::Rinomina, "Rinomina ...", 22, 2},
        {V::RicercaImmobile, "Ricerca immobile ...", 46, 3},
        {V::OrdinaImmobili, "Ordina immobili", 58, 3},
        {V::ImportaDantiCausaZEPRA, "Importa da ZEPRA Studio Tecnico ...", 15, 4},
        {V::ImportaAventiCausaZEPRA, "Importa da ZEPRA Studio Tecnico ...", 14, 4},
        {V::ImportaVisuraPDF, "Importa da visura catastale (PDF) ...", 13, 4},
        {V::ImportaVisuraXML, "Importa da visura catastale (XML) ...", 47, 4},
        {V::ImportaRUVEL, "Importa da RUVEL ...", 16, 4},
        {V::ImportaTelmor, "Importa da Telmor ...", 0, 4},
        {V::CambiaModelloPreliminare,
         "Carica un diverso modello di preliminare di compravendita ...", 17, 5},
        {V::CambiaModelloProposta, "Carica un diverso modello di proposta di acquisto ...", 33, 5},
        {V::StampaAllegati, "Stampa all'interno degli allegati", 0, 6},
        {V::AdattaFotografie, "Adattamento automatico delle fotografie al formato di stampa", 0, 7},
        {V::AssegnaValoreCatastale, "Assegnazione valore catastale a valore stimato", 0, 8},
        {V::AssegnaQuote, "Assegnazione multipla quote ...", 0, 8},
        {V::AssegnaTipologia, "Assegnazione multipla tipologia e agevolazioni ...", 0, 8},
        {V::AttribuisciLotto, "Attribuisci immobile selezionato a", 0, 9},
        {V::VisualizzaLotti, "Visualizza lotti di appartenenza ...", 0, 9},
        {V::PersonalizzaLayout, "Personalizza layout ...", 0, 10},
    };
    return voci;
}

// The copy keeps the table's order, so the groups stay together after filtering. For AventiCausa
// with the main list focused, the result is append, insert, duplicate, delete (group 0), copy and
// paste (1) and four imports (4): two rules. With the attachments focused, append, delete,
// "Rinomina" and the PDF import remain, in groups 0, 2 and 4. The captions point to string
// literals, so the copies stay valid.
std::vector<TVoceMenuOperazioni> VociOperazioniVisibili(TPaginaPratica pagina,
                                                        TFuocoOperazioni fuoco, int nTipoContratto,
                                                        bool lRigaPresente)
{
    std::vector<TVoceMenuOperazioni> result;
    std::ranges::copy_if(VociMenuOperazioni(), std::back_inserter(result),
                         [&](const TVoceMenuOperazioni &v) {
                             return visibile(v.voce, pagina, fuoco, nTipoContratto, lRigaPresente);
                         });
    return result;
}

// The map is built on the first call, so code that registers during its own static initialization
// finds it ready, with these three entries in place. It is returned by reference, so additions are
// seen by later callers; each item holds one handler.
GestoriOperazioni &GestoriOperazioniRegistrati()
{
    // The practice's own; the other libraries add theirs at start-up.
    static GestoriOperazioni gestori = {
        {TVoceOperazioni::AssegnaTipologia, MenuItemASSEGNATIPOLOGIAClick},
        {TVoceOperazioni::AssegnaQuote, MenuItemASSEGNAZIONEQUOTEClick},
        {TVoceOperazioni::VisualizzaLotti, [](TPratica &p) { EseguiLottoAppartenenza(p); }},
    };
    return gestori;
}
