#pragma once
// Italian case conversions that know the accented vowels.

#include <QString>

// Capitals, "à è é ì ò ù" included.
QString Maiuscolo(const QString &cTesto);

// Lower case with a capital at the start of each word, words separated by
// blanks and apostrophes: "CITTÀ DELL'ORTO" gives "Città Dell'Orto".
QString MaiuscolaIniziale(const QString &cTesto);

// As MaiuscolaIniziale, with hyphens also separating words
// ("EMILIA-ROMAGNA" gives "Emilia-Romagna"), and a capital "À" is allowed.
QString Minuscolo(const QString &cTesto);
