#pragma once
// What the payment forms F23 and F24 read alike from the practice: the
// amounts and dates of a document, and the bank of the payment.

#include "practice/fields/versamento_registro.h"

#include <QString>

class TDataSet;
class ValoriModulo;
class TPratica;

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
