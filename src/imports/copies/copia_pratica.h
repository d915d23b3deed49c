#pragma once
// The copy of chosen sections of another practice document into the open
// practice: general data, the parties of each side, the properties with
// their valuation details and lots, the documentation sections with their
// attached files, and the data and texts of the purchase proposal and the
// preliminary contract.

#include "imports/copies/copiatore_documenti.h"

#include <QString>

#include <array>

class TPratica;

// The dialog's choices, as item indexes of its boxes. A box the dialog hides
// for the kind of practice counts as "do not copy".
struct ScelteCopiaPratica {
    // The documentation sections, in the order of SezioniCopiaPratica().
    static constexpr int nSezioni = 10;

    int nDati = 1;
    int nDanti = 1;
    int nAventi = 1;
    int nImmobili = 1;
    int nValutazione = 1; // division projects: 1 adds
    int nLotti = 1;       // division projects: 1 adds
    std::array<int, nSezioni> aSezioni = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int nPropostaDati = 1;
    int nPropostaTesto = 0;
    int nPreliminareDati = 1;
    int nPreliminareTesto = 0;
};

// The documentation sections of a practice, in the order they are copied.
const std::array<SezioneDocumento, ScelteCopiaPratica::nSezioni> &SezioniCopiaPratica();

// The numbered fields of document nDocumento (1 proposal, 2 preliminary):
// the proposal's eleven, the preliminary's nine.
QStringList CampiNumeratiDocumento(int nDocumento);

// Whether the practice is a division project (TIPOCONTRATTO 4), into which
// the imports copy differently.
bool ImportaInDivisione(TPratica &pratica);

// Copies from the document `cFile`. False with the Italian reason when the
// document cannot be unpacked or lacks a table or field that the chosen
// sections read: then nothing of the practice has changed. An error while
// rows are written raises; the rows copied before it stay. The unpacked
// copy is deleted on every path.
bool CopiaDatiDaPratica(TPratica &pratica, const QString &cFile, const ScelteCopiaPratica &scelte,
                        QString &cErrore);
