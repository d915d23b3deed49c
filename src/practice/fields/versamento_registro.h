#pragma once
// How the registration taxes of a private deed are paid. From 1 September
// 2020 they go on the F24 only (codes 1550 to 1554); the F23 and its "T"
// codes stay for the deeds made before. The practice's commands, the
// settlement report and both forms read the codes from here, so that they
// never disagree on a deed's date.

#include <QDate>
#include <QString>

#include <functional>

class TDataSet;
class TPratica;

// The first day on which the F23 is no longer accepted.
QDate InizioVersamentoF24();

// The date of document nDocumento's deed ("DATASTIPULA" + n), today's when
// it is not set yet: a deed still to be signed is paid on today's rules.
QDate DataAttoDocumento(TPratica &Pratica, int nDocumento);
bool VersamentoConF24(const QDate &dataAtto);
bool VersamentoConF24(TPratica &Pratica, int nDocumento);

// The tax codes of one form. The F23's code of the proportional tax depends
// on the properties and is left empty here.
struct CodiciTributoRegistro {
    QString impostaFissa, impostaProporzionale, sanzioni, interessi;
    QString bollo, sanzioniBollo, interessiBollo;
};
const CodiciTributoRegistro &CodiciTributoF23();
const CodiciTributoRegistro &CodiciTributoF24();
const CodiciTributoRegistro &CodiciTributoDellAtto(const QDate &dataAtto);

// Puts the party of side nTipo (1 transferors, 2 transferees) that pays,
// its requesting party or else its first, under the cursor of the parties
// and gives it to Scrivi; false, without calling it, for a side without
// parties. The parties are left without a range.
bool SoggettoDelLato(TPratica &Pratica, int nTipo, const std::function<void(TDataSet &)> &Scrivi);

// Who pays the F24 and who is its co-obligated party, as the options dialog
// tells the user before the form is made.
QString DescrizionePaganteF24(TPratica &Pratica);
