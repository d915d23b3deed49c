#pragma once
// The registration taxes and the stamp duty of the two documents registered
// before the deed (1 purchase proposal, 2 preliminary contract): the fixed
// tax, the tax on the deposit and the advances, the stamp duty on the
// document's sheets and attachments, stored in the practice's DATI fields
// with the document's number as suffix.

#include <QString>

class TDataSet;
class TPratica;

// The total stamp duty of document n: its copies times the stamp on the
// sheets (four pages a sheet) and on the attachments. nImportoFogli
// receives one copy's stamp on the sheets; cDescrizione the computation as
// the settlement report prints it, the amounts after "€ " when lEuro.
double CalcolaBollo(TDataSet &dati, int n, bool lEuro, double &nImportoFogli,
                    QString &cDescrizione);

// Recomputes and stores every amount of document n, with the late-payment
// correction when the document has its payment date, and shows the totals
// of the registration page. The registration inputs of both documents and
// the advances' tax are hooked to their change handler afterwards, also when
// the computation fails.
void CalcolaImpostePreliminare(TPratica &pratica, int n);
