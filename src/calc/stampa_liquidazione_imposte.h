#pragma once
// The settlement report of a registration document (1 purchase proposal,
// 2 preliminary contract): the taxes to pay with form F23, each with its
// tax code, their total, and how each amount was computed. It prints the
// amounts stored in DATI as they are; its caller recomputes them.

class TPratica;

// Writes the report as CALCOLO IMPOSTE.PDF in the temporary folder and
// opens it. Leaves ACCONTI ranged to the document's advances.
void EseguiStampaLiquidazioneImposte(TPratica &pratica, int nTipo);
