#pragma once
// Tests and conversions of number, date and variant texts in the
// program-wide format (decimal comma, thousands point, dd/MM/yyyy).

#include <QString>
#include <QVariant>
#include <QtGlobal>

// True when the text is a number; with lSenzaMigliaia every thousands point
// is removed first, so "1.234,5" is a number only with the flag.
bool VerificaNumero(const QString &cTesto, bool lSenzaMigliaia);

// A number text without the trailing zeros of its decimals and without a
// separator left at the end: "12,500" gives "12,5", "12,000" gives "12".
QString TogliZeriFinali(const QString &cTesto);

bool VerificaData(const QString &cTesto);

// Empty for 0, else the shortest text of the number ("1234,5").
QString ValoreInTesto(double nValore);

// Reads a number whatever separators it was written with: blanks, "(" and
// "+" in front are skipped and every "-" there switches the sign; a text that
// plainly uses the point as decimal separator ("1,234.5") is read that way;
// any other character is dropped. Nothing readable gives 0.
double tolerantTextToFloat(const QString &cTesto);

bool VarianteInBooleano(const QVariant &vValore);
// The variant read as a number and truncated to an integer; 0 for Null.
qint64 VarianteInTesto(const QVariant &vValore);
// A floating-point variant read as a number; 0 for any other kind.
double VarianteInNumero(const QVariant &vValore);
