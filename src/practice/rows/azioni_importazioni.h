#pragma once
// The steps of the practice's import commands around the importers: the
// survey PDF and XML, the documents of the succession and valuation
// products, another practice.

struct TAzionePratica;
class TPratica;

// A survey PDF: its parties when the parties page is in view or the hint is
// "SOG" (then cleared), else its properties, with the survey kept as a
// document of the practice.
void ActionImportaVisuraPDFExecute(TPratica &pratica, TAzionePratica &azione);
void ActionImportaVisuraXMLExecute(TPratica &pratica, TAzionePratica &azione);
// The file dialogs start in the folder the product keeps in its settings,
// else in the user's documents folder.
void ActionImportaRUVELExecute(TPratica &pratica, TAzionePratica &azione);
void ActionImportazioneDaQV3Execute(TPratica &pratica, TAzionePratica &azione);
// Copies the data of another practice with the change handlers of the
// amounts, dates and values off meanwhile.
void ActionImportazioneDaAltraPraticaQV1Execute(TPratica &pratica, TAzionePratica &azione);
