#pragma once
// The row commands of the practice's lists: cut, copy and paste of parties,
// duplicate, append, insert, delete, move up and down, and undo of the
// properties. Each acts on the list of the page in view (and, on the
// general-data page, on the grid that has the focus), as the window's state
// in TPratica::Vista says; on a page without such a list it does nothing.

class TClientDataSet;
class TPratica;

// Cut (1), copy (2) and paste (3).
void ActionTagliaExecute(TPratica &pratica, int nCodice);
void ActionDuplicaExecute(TPratica &pratica);
void ActionAppendiExecute(TPratica &pratica);
void ActionInserisciExecute(TPratica &pratica);
void ActionEliminaExecute(TPratica &pratica);
void ActionSpostaSuExecute(TPratica &pratica, bool lSu);
void ActionUNDOExecute(TPratica &pratica);

// The list the commands act on in the window's present state; null when
// the page has none.
TClientDataSet *ListaAttiva(TPratica &pratica);

// Puts the commands into the practice actions 1 to 10, with their captions
// and shortcuts.
void RegistraOperazioniRighe();
