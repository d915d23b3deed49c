#pragma once
// What the payment forms F23 and F24 read alike from the practice: the
// party that pays for a side, and the amounts and dates of a document.

#include <QString>

#include <functional>

class TDataSet;
class ValoriModulo;
class TPratica;

// Puts the party of side nTipo (1 transferors, 2 transferees) that pays,
// its requesting party or else its first, under the cursor of the parties
// and gives it to Scrivi; false, without calling it, for a side without
// parties. The parties are left without a range.
bool SoggettoDelLato(TPratica &Pratica, int nTipo, const std::function<void(TDataSet &)> &Scrivi);

// Field cCampo of document nDocumento ("IMPOSTAFISSA" + 2) in DATI.
double ImportoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento);
QString TestoDocumento(TPratica &Pratica, const char *cCampo, int nDocumento);
// A date as ddmmyyyy, empty when it is not set.
QString DataDelCampo(TDataSet &ds, const QString &cCampo);
QString DataDocumento(TPratica &Pratica, const char *cCampo, int nDocumento);
bool DataImpostata(TPratica &Pratica, const char *cCampo, int nDocumento);

// The bank of the payment and the account debited: bank, branch, account,
// ABI and CAB, five positions.
void ScriviBancaPagamento(ValoriModulo &Valori, TPratica &Pratica, int nDocumento);
