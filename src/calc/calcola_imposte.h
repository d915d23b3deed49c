#pragma once
// The tax engine of a sale or donation practice: for every deal the taxable
// total, value-added, registration (in a donation the donation tax),
// mortgage and cadastral taxes, stamp duty, transcription fee and total;
// for the current deal its work rows and summary tree.

class TPratica;

// With lSingoloNegozio false the full computation: a pass over every deal,
// which keeps the deals' totals and the registration total of the deals in
// the fixed-50 regime, then the final pass over the current deal, which
// applies the minimum registration tax and tells which properties lack the
// usufructuary's age. With true one pass over the current deal, as the full
// computation runs it.
void CalcolaImposte(TPratica &pratica, bool lSingoloNegozio);

// The final pass alone over the current deal, after a full computation of
// the same practice: what a full computation would give with this deal
// current, without repeating the passes over every deal.
void CalcolaImposteNegozioFinale(TPratica &pratica);
