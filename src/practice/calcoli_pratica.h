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
};

void RegistraCalcoliPratica(const CalcoliPratica &calcoli);
const CalcoliPratica &CalcoliPraticaRegistrati();
