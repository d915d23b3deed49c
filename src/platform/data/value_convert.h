#pragma once
// Conversions between stored values and the program's text, numbers, dates
// and variants. Text follows the Italian conventions of the program: decimal
// comma, dd/MM/yyyy dates.

#include "platform/data/field_types.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data
{

QDate dayToDate(int64_t day);
int64_t dateToDay(const QDate &date);
QDateTime msToDateTime(int64_t ms);
int64_t dateTimeToMs(const QDateTime &dateTime);
// The Windows date serial: days from 30/12/1899, time as the fraction.
double msToSerial(int64_t ms);
int64_t serialToMs(double serial);

// value * 10^4 rounded to `decimals` places as base::roundedDecimal rounds
// (halves away from zero on the decimal digits: 2.675 rounds up as written).
int64_t decimalFromDouble(double value, int decimals);
int64_t roundDecimal(int64_t units, int decimals);
// "1234,5" style text of a decimal with at least `minDecimals` places.
std::string decimalToText(int64_t units, int minDecimals, char point);
bool decimalFromText(std::string_view text, int64_t &units, int decimals);

double valueAsFloat(const FieldValue &v, TFieldType type);
int64_t valueAsInteger(const FieldValue &v, TFieldType type);
QString valueAsString(const FieldValue &v, TFieldType type);
QVariant valueAsVariant(const FieldValue &v, TFieldType type);

// Each raises EDatabaseError with `fieldName` when the input does not fit.
FieldValue valueFromFloat(double x, TFieldType type, int decimals, const QString &fieldName);
FieldValue valueFromInteger(int64_t x, TFieldType type, int decimals, const QString &fieldName);
FieldValue valueFromString(const QString &text, TFieldType type, int decimals,
                           const QString &fieldName);
FieldValue valueFromVariant(const QVariant &x, TFieldType type, int decimals,
                            const QString &fieldName);
FieldValue valueFromDateTime(const QDateTime &x, TFieldType type, const QString &fieldName);

// Order of two values of one type; text compared by code point, or without
// regard to letter case.
int compareValues(const FieldValue &a, const FieldValue &b, TFieldType type, bool caseInsensitive);
// Case-insensitive equality and prefix tests used by Locate and filters.
bool textEquals(std::string_view a, std::string_view b, bool caseInsensitive);
bool textStartsWith(std::string_view text, std::string_view prefix, bool caseInsensitive);

} // namespace data
