#pragma once
// The program-wide number and date format: decimal comma, no thousands
// separator unless asked, short date "dd/MM/yyyy". Every conversion between
// numbers or dates and text goes through here, so the system locale never
// changes what the program writes or reads.

#include <QDate>
#include <QString>
#include <QVariant>

inline constexpr QChar SeparatoreDecimale = u',';
inline constexpr QChar SeparatoreMigliaia = u'.';

// The value with exactly `decimals` decimals, rounded as base::roundedDecimal
// (halves away from zero, 2.675 gives "2,68"), with the thousands point when
// asked: 1234.5 gives "1234,50" or "1.234,50".
QString formatFloatItalian(double value, int decimals, bool thousands = false);

// The currency sign before an amount already written, "€ 1.234,50", joined by
// a non-breaking space: a line of a print never ends on the sign and begins
// the next with the figure.
inline constexpr QChar SpazioValuta = u'\u00A0';
QString conValuta(const QString &importo, const QString &simbolo = QStringLiteral("€"));

// The shortest text of the value with at most 15 significant digits, as the
// program shows a plain number: 1234.5 gives "1234,5", 1e20 gives "1E20".
QString floatToTextItalian(double value);

// Reads a number written with the decimal comma and no thousands separator,
// with an optional sign and exponent, blanks around it allowed.
bool textToFloatItalian(const QString &text, double &value);

// Reads an amount as other programs write one into the files we import:
// points that group the digits by three are thousands ("1.650",
// "1.022,80"), a comma is the decimal mark, and a point that does not group
// thousands is a decimal point as machines and English spreadsheets write
// it ("1022.80"); an optional sign, blanks around it allowed.
bool textToAmountItalian(const QString &text, double &value);

// "dd/MM/yyyy"; the empty text for a null date.
QString dateToTextItalian(const QDate &date);

// Reads a date as day/month/year; the day and month may have one digit, a
// year of one or two digits falls in the hundred years that begin fifty years
// ago, a missing year is the current one.
bool textToDateItalian(const QString &text, QDate &date);

// The text of a variant as the program shows it: numbers and dates in the
// program-wide format, Booleans as "True"/"False", Null as the empty text.
QString variantToTextItalian(const QVariant &value);
