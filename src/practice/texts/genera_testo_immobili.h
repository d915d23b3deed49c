#pragma once
// "Genera testo da elenco immobili ...": a sentence naming the properties the
// user chooses, written into the notes of the record shown.

#include "practice/document/pratica.h"

#include <QString>
#include <QStringList>

// The sentence for the chosen items: "per l'unità immobiliare " + the item,
// or "per le unità immobiliari " + the items joined by "; " and a final " e ".
QString TestoUnitaImmobiliari(const QStringList &aScelti);

// The command. The user checks properties in "Selezione valore"; `pagina` is
// the dataset of the page shown, whose notes field (NOTE, or NOTE2 of the
// deeds) receives the sentence, after the user confirms the overwrite. Other
// pages, or a page without a record, get nothing.
void MenuItemGENERATESTODAIMMOBILIClick(TPratica &pratica, TDataSet *pagina);
