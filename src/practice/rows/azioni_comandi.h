#pragma once
// The practice commands from code 11 on that the practice itself declares:
// each with its name, caption, key and its own steps around what it calls
// in the other parts of the program (through their slots). The row
// operations (codes 1-10) and the calculation reports register their own.

#include <QString>

class TPratica;
struct TAzionePratica;

void RegistraAzioniComandi();

// Opens the list of the papers to ask of the seller (lVenditore) or of the
// promissory buyer, kept in the system folder.
void ApriDocumentazioneDaRichiedere(bool lVenditore);
