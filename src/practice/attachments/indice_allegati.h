#pragma once
// The attachments index the technical report reads: ALLEGATI.XML of the
// working folder, one entry per record marked for printing (and one per
// file of each party), grouped in chapters by table.

class TPratica;

void CaricaIndiceAllegati(TPratica &pratica);
