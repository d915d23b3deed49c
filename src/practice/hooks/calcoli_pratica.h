#pragma once
// What the practice calls of the calculations. The calculations sit above
// the practice and fill these at start-up; until then each is empty and the
// practice offers nothing in its place.

#include <functional>

class TPratica;

struct CalcoliPratica {
    // The age dialog given the kind of practice: the age in completed years,
    // negative for a birth after the deed, 0 when cancelled; the flag, when
    // given, tells a confirmed 0 from a cancel.
    std::function<int(int nTipoContratto, bool *lConfermato)> EseguiCalcolaEta;
    // "Assegnazione valore catastale a valore stimato" of the operations menu.
    std::function<void(TPratica &pratica)> MenuItemASSEGNAVALCATClick;
    // Recomputes and stores the registration taxes and the stamp duty of
    // document nTipo (1 proposal, 2 preliminary) and refreshes the totals of
    // its registration page.
    std::function<void(TPratica &pratica, int nTipo)> CalcolaImpostePreliminare;
    // Rebuilds the deals from the properties and makes the first current;
    // false when some property has no typology and so belongs to no deal.
    std::function<bool(TPratica &pratica)> CreaNegozi;
    // The tax engine: with lSingoloNegozio false every deal, then the final
    // pass over the current one, as the tax page and the deals' after-scroll
    // run it; with true one pass over the current deal.
    std::function<void(TPratica &pratica, bool lSingoloNegozio)> CalcolaImposte;
};

void RegistraCalcoliPratica(const CalcoliPratica &calcoli);
const CalcoliPratica &CalcoliPraticaRegistrati();

// Rebuilds the deals, as the tax page and the calculation reports do first:
// when some property has no typology, asks whether to go on without it.
// False when nothing should follow (no engine registered, or the answer No).
bool RicostruisciNegozi(TPratica &pratica);
