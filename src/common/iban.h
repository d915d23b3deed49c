#pragma once
// The IBAN of the account a payment debits, as the F24's debit authorisation
// asks for it.

#include <QString>

// cConto as an IBAN when it already is one (blanks removed, capitals);
// otherwise the Italian IBAN of ABI, CAB and account number, with the CIN
// and the check digits computed. Empty when the parts do not make an Italian
// account: an ABI or CAB that is not five digits, an account of other than 1
// to 12 letters and digits. Nothing is guessed for a wrong account.
QString IbanDelConto(const QString &cConto, const QString &cAbi, const QString &cCab);
