#pragma once
// Append on an attachments list or on the documents register: a file chosen
// by the user is attached to the current row, or copied under its own name
// into the register, and the list is read again.

#include <QString>

class TDataSet;
class TPratica;

// The attachments list of the row of `lista` (SOGGETTI takes no flag).
void AllegaFileScelto(TPratica &pratica, TDataSet &lista, const QString &cPrefisso);
void AllegaDocumentoScelto(TPratica &pratica);

// The pages' lists read again: the row's attachments, or the register.
void RicaricaAllegati(TPratica &pratica, TDataSet &lista, const QString &cPrefisso);
void RicaricaDocumentazione(TPratica &pratica);

// "Stampa all'interno degli allegati": inverts STAMPAALLEGATI of the current
// row of the list in view, left in edit state.
void MenuItemSTAMPAALLEGATIClick(TPratica &pratica);

// Fills the practice's slots and operations items of the attachments.
void RegistraAllegati();
