#pragma once
// Numbers as contracts write them: amounts in Italian words, rounding with
// halves away from zero, shares as fractions.

#include <QString>
#include <QtGlobal>

// 0..999 in words, lower case and without blanks ("centootto"); empty for 0
// and for numbers outside that range.
QString CentinaiaInLettere(int nNumero);

// The amount (0 to 999.999.999.999,99, rounded to the cent first) in words
// with its cents after "/": 1234,50 gives "milleduecentotrentaquattro/50".
// With lCentesimi a whole amount ends in "/00"; lSpaziato puts blanks after
// the thousands, millions and billions. An amount of 0 gives "zero/00" with
// lCentesimi, the empty text without.
QString ImportoInLettere(bool lCentesimi, bool lSpaziato, double nImporto);

// The value rounded to nDecimali decimals, halves away from zero, on its
// decimal digits as base::roundedDecimal does (1,005 gives 1,01): figures
// and words of one amount always agree.
double Arrotonda(int nDecimali, double nValore);

// A share given as a decimal written as a fraction: 0,5 gives "1/2", 1,25
// "5/4", 2 "2/1"; "0" when the value is not positive.
QString FrazioneInTesto(double nValore);

qint64 MassimoComuneDivisore(qint64 a, qint64 b);
