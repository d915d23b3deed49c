/*
 * Converts field values between their stored form and the types the program works with, in both
 * directions. A stored value is a FieldValue whose meaning depends on the field type: valueClassOf
 * picks the branch, which then reads the integer, the double or the string member. Days,
 * milliseconds and scaled decimals share the integer member, so a value must be read with the type
 * it was written with. The valueFrom functions hand over to one another, variant to the typed ones
 * and integer or date to float, and input that does not fit raises an error. Comparison and text
 * matching work on the stored form directly.
 */
#include "platform/data/value_convert.h"

#include "base/database_error.h"
#include "base/decimal_rounding.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace data
{

namespace
{

// Day 1 is 1 January of year 1, whose Julian day is 1721426. Stored dates count from there, so
// changing this would shift every stored date.
constexpr int64_t kJulianDayOfDayZero = 1721425;

// Does not return, which lets callers leave out a return value after it, as the last branch of
// valueFromDateTime does.
[[noreturn]] void raiseBadValue(const QString &text, const char *what, const QString &fieldName)
{
    throw EDatabaseError(QStringLiteral("'%1' non è un valore %2 valido per il campo '%3'")
                             .arg(text, QString::fromLatin1(what), fieldName)
                             .toStdString());
}

// Gives 1 for zero or a negative n. There is no overflow check, so callers keep n within
// kDecimalScale.
int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Tells whether the byte-wise comparison below may be used. One byte from 0x80 up means a
// multi-byte UTF-8 character, whose letter case needs Qt.
bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Compares the first n bytes with a-z taken as A-Z. The caller must keep n within both lengths and
// must settle a difference in length itself.
int compareAsciiFolded(std::string_view a, std::string_view b, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        unsigned char x = a[k], y = b[k];
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

int sign(int64_t v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Italian number text to the plain form from_chars reads: "1.234,5" and
// "1234,5" have a decimal comma; a lone point is taken as decimal too.
std::string plainNumber(const QString &text)
{
    std::string s = text.trimmed().toStdString();
    std::string out;
    out.reserve(s.size());
    // The separators are judged over the whole text before any is dropped: "1.234,5" gives 1234.5
    // and "1.234.567" gives 1234567, but "1.234" has one point and no comma, so it stays 1.234.
    const bool hasComma = s.find(',') != std::string::npos;
    const size_t points = std::count(s.begin(), s.end(), '.');
    for (char c : s) {
        if (c == ' ')
            continue;
        if (c == '.' && (hasComma || points > 1))
            continue;
        out += c == ',' ? '.' : c;
    }
    // from_chars accepts a minus sign but not a plus.
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    return out;
}

// Tries the formats in order and takes the first that gives a real date, so 31/02/2024 comes back
// as an invalid QDate. Callers must test for that.
QDate parseItalianDate(const QString &text)
{
    static const char *const formats[] = {"dd/MM/yyyy", "d/M/yyyy",   "dd/MM/yy",
                                          "yyyy-MM-dd", "dd.MM.yyyy", "dd-MM-yyyy"};
    for (const char *f : formats) {
        QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid()) {
            // Qt puts a two-digit year in the 1900s. Years before 1950 move on a century: 05/03/24
            // is read as 1924 and becomes 2024, while 05/03/75 stays 1975. The test on the format
            // keeps a four-digit 1924 as written.
            if (std::strcmp(f, "dd/MM/yy") == 0 && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

// A date alone means midnight, which is also how valueAsString writes midnight, so that text reads
// back to the same value. Once there is a blank, what follows must be a valid time, or the whole
// result is invalid.
QDateTime parseItalianDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const int space = t.indexOf(QLatin1Char(' '));
    const QDate d = parseItalianDate(space < 0 ? t : t.left(space));
    if (!d.isValid())
        return {};
    if (space < 0)
        return QDateTime(d, QTime(0, 0));
    const QString timeText = t.mid(space + 1).trimmed();
    QTime tm = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!tm.isValid())
        tm = QTime::fromString(timeText, QStringLiteral("H:mm"));
    if (!tm.isValid())
        tm = QTime::fromString(timeText, QStringLiteral("H:mm:ss.zzz"));
    return tm.isValid() ? QDateTime(d, tm) : QDateTime();
}

} // namespace

QDate dayToDate(int64_t day)
{
    return QDate::fromJulianDay(day + kJulianDayOfDayZero);
}
int64_t dateToDay(const QDate &date)
{
    return date.toJulianDay() - kJulianDayOfDayZero;
}

// Splits the count into a day and a time that is never negative. Division truncates toward zero,
// so -1 ms first gives day 0 and rest -1; the correction makes it day -1 at 23:59:59.999.
QDateTime msToDateTime(int64_t ms)
{
    int64_t day = ms / kMsPerDay, rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    return QDateTime(dayToDate(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// Takes the date and the time as displayed, with no time zone conversion, which makes it the
// inverse of msToDateTime.
int64_t dateTimeToMs(const QDateTime &dateTime)
{
    return dateToDay(dateTime.date()) * kMsPerDay + dateTime.time().msecsSinceStartOfDay();
}

// The day is first rounded down as in msToDateTime, and the sign of the fraction is chosen only
// after that. Dropping the correction would put times before day zero on the wrong day.
double msToSerial(int64_t ms)
{
    int64_t day = ms / kMsPerDay, rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    const int64_t serialDay = day - kDelphiEpochDay;
    const double fraction = double(rest) / double(kMsPerDay);
    // Before the epoch the serial keeps the time as a positive fraction
    // after a negative day: -1.25 is 29/12/1899 06:00.
    return serialDay >= 0 ? double(serialDay) + fraction : double(serialDay) - fraction;
}

// Undoes msToSerial: -1.25 splits into day -1 and fraction 0.25, added forward from the start of
// that day. Rounding to whole milliseconds absorbs the small error of the double, which plain
// truncation would turn into a lost millisecond.
int64_t serialToMs(double serial)
{
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    return (int64_t(whole) + kDelphiEpochDay) * kMsPerDay + std::llround(fraction * kMsPerDay);
}

// Rounds a scaled decimal, halves away from zero. With four stored places, 2.675 is 26750; at 2
// decimals div is 100, q is 267 and r is 50, so q becomes 268 and the result 26800. Negative
// decimals count as 0.
int64_t roundDecimal(int64_t units, int decimals)
{
    if (decimals >= kDecimalScale)
        return units;
    const int64_t div = pow10(kDecimalScale - std::max(decimals, 0));
    int64_t q = units / div;
    const int64_t r = units % div;
    // The remainder carries the sign of units, so its size is compared and the step goes the same
    // way: -26750 becomes -26800.
    if ((r < 0 ? -r : r) * 2 >= div)
        q += sign(units);
    return q * div;
}

// Parses digit by digit in integers, so no binary fraction ever touches the value. Either
// separator is read as the decimal mark, and ".5" and "5." are accepted, but thousands separators,
// blanks and a lone sign are not. On false, units is left as it was.
bool decimalFromText(std::string_view text, int64_t &units, int decimals)
{
    size_t k = 0;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        negative = text[k++] == '-';
    int64_t whole = 0;
    bool digits = false;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        // Tested before the digit is added: it keeps whole * 10 + 9 within INT64_MAX /
        // kDecimalUnit, so the scaling further down cannot overflow on the whole part.
        if (whole > (INT64_MAX / kDecimalUnit - 9) / 10)
            return false;
        whole = whole * 10 + (text[k] - '0');
        digits = true;
    }
    const int places = std::clamp(decimals, 0, kDecimalScale);
    int64_t fraction = 0;
    int taken = 0;
    bool roundUp = false;
    if (k < text.size() && (text[k] == '.' || text[k] == ',')) {
        ++k;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
            digits = true;
            if (taken < places) {
                fraction = fraction * 10 + (text[k] - '0');
                ++taken;
            } else if (taken == places) {
                // The first digit past the wanted places alone decides the rounding; later ones
                // are checked to be digits and dropped. "1.999" at 2 places gives 1 * 100 + 99 + 1
                // = 200, so the carry reaches the whole part by itself.
                roundUp = text[k] >= '5';
                ++taken;
            }
        }
    }
    if (!digits || k != text.size())
        return false;
    // Fills up missing places, so that ".5" at 2 places counts as 50 and not 5.
    for (; taken < places; ++taken)
        fraction *= 10;
    // The sign is applied after rounding, which sends halves away from zero on both sides:
    // "-2.675" at 2 places gives -268, stored as -26800.
    int64_t scaled = whole * pow10(places) + fraction + (roundUp ? 1 : 0);
    units = (negative ? -scaled : scaled) * pow10(kDecimalScale - places);
    return true;
}

// Goes through decimal text so that rounding sees the written digits and not the binary value,
// which for 2.675 lies slightly below the half. A number too large for the scale raises an error
// that, unlike raiseBadValue, does not name the field.
int64_t decimalFromDouble(double value, int decimals)
{
    const int places = std::clamp(decimals, 0, kDecimalScale);
    int64_t units = 0;
    if (!decimalFromText(base::roundedDecimal(value, places), units, places))
        throw EDatabaseError("Valore decimale fuori dall'intervallo ammesso");
    return units;
}

std::string decimalToText(int64_t units, int minDecimals, char point)
{
    const bool negative = units < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / kDecimalUnit);
    std::string fraction = std::to_string(magnitude % kDecimalUnit);
    // Restores the leading zeros lost by to_string: 10050 leaves 50, which must read "0050" to
    // give 1,005.
    fraction.insert(0, kDecimalScale - fraction.size(), '0');
    size_t keep = fraction.size();
    // Drops trailing zeros down to minDecimals: 12500 gives "1,25" with a minimum of 0, and 10000
    // gives "1" or, with a minimum of 2, "1,00". With no digit kept, the separator is left out
    // too.
    while (keep > size_t(std::max(minDecimals, 0)) && fraction[keep - 1] == '0')
        --keep;
    if (keep > 0) {
        out += point;
        out.append(fraction, 0, keep);
    }
    return out;
}

// Null counts as 0. Dates and times come out as Windows serials, so a Time of 06:00 is 0.25.
double valueAsFloat(const FieldValue &v, TFieldType type)
{
    if (v.null)
        return 0;
    switch (valueClassOf(type)) {
    case ValueClass::Float:
        return v.f;
    case ValueClass::Decimal:
        return double(v.i) / double(kDecimalUnit);
    case ValueClass::Date:
        return double(v.i - kDelphiEpochDay);
    case ValueClass::Time:
        return double(v.i) / double(kMsPerDay);
    case ValueClass::DateTime:
        return msToSerial(v.i);
    case ValueClass::Text:
    case ValueClass::Bytes: {
        double x = 0;
        const std::string plain = plainNumber(utf8(v.s));
        // Reading is lenient here: x keeps 0 when the text does not start with a number, and
        // anything after the number is ignored. valueFromString refuses both.
        std::from_chars(plain.data(), plain.data() + plain.size(), x);
        return x;
    }
    default:
        return double(v.i);
    }
}

// Fractions round half away from zero, so the decimal 2.5 gives 3 and -2.5 gives -3. Text must be
// a whole number in full, otherwise it gives 0. A Date is counted from the serial epoch, while
// Time and DateTime give their stored milliseconds.
int64_t valueAsInteger(const FieldValue &v, TFieldType type)
{
    if (v.null)
        return 0;
    switch (valueClassOf(type)) {
    case ValueClass::Float:
        return std::llround(v.f);
    case ValueClass::Decimal:
        return roundDecimal(v.i, 0) / kDecimalUnit;
    case ValueClass::Text:
    case ValueClass::Bytes:
        return utf8(v.s).trimmed().toLongLong();
    case ValueClass::Date:
        return v.i - kDelphiEpochDay;
    default:
        return v.i;
    }
}

QString valueAsString(const FieldValue &v, TFieldType type)
{
    if (v.null)
        return {};
    switch (valueClassOf(type)) {
    case ValueClass::Integer:
        if (type == ftBoolean)
            return v.i ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(v.i);
    case ValueClass::Float: {
        // Fifteen significant digits hide the binary noise of a double: 0.1 + 0.2 shows as 0,3.
        QString s = QString::number(v.f, 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case ValueClass::Decimal:
        return QString::fromStdString(decimalToText(v.i, 0, ','));
    case ValueClass::Date:
        return dayToDate(v.i).toString(QStringLiteral("dd/MM/yyyy"));
    case ValueClass::Time:
        return QTime::fromMSecsSinceStartOfDay(int(v.i)).toString(QStringLiteral("HH:mm:ss"));
    case ValueClass::DateTime: {
        const QDateTime dt = msToDateTime(v.i);
        // A DateTime at midnight shows as a bare date, so the text does not tell it from a date
        // without a time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case ValueClass::Text:
        return QString::fromUtf8(v.s.data(), qsizetype(v.s.size()));
    case ValueClass::Bytes:
        // Latin-1 maps one byte to one character, and valueFromString maps it back, so binary
        // content survives the trip through a QString.
        return QString::fromLatin1(v.s.data(), qsizetype(v.s.size()));
    }
    return {};
}

// The variant's type follows the field type: ftLargeint gives a 64-bit number and other integers
// an int. A decimal becomes a double, and Bytes stay a QByteArray rather than text.
QVariant valueAsVariant(const FieldValue &v, TFieldType type)
{
    if (v.null)
        return {};
    switch (valueClassOf(type)) {
    case ValueClass::Integer:
        if (type == ftBoolean)
            return QVariant(v.i != 0);
        if (type == ftLargeint)
            return QVariant(qlonglong(v.i));
        return QVariant(int(v.i));
    case ValueClass::Float:
        return QVariant(v.f);
    case ValueClass::Decimal:
        return QVariant(double(v.i) / double(kDecimalUnit));
    case ValueClass::Date:
        return QVariant(dayToDate(v.i));
    case ValueClass::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(v.i)));
    case ValueClass::DateTime:
        return QVariant(msToDateTime(v.i));
    case ValueClass::Text:
        return QVariant(QString::fromUtf8(v.s.data(), qsizetype(v.s.size())));
    case ValueClass::Bytes:
        return QVariant(QByteArray(v.s.data(), qsizetype(v.s.size())));
    }
    return {};
}

FieldValue valueFromFloat(double x, TFieldType type, int decimals, const QString &fieldName)
{
    // Tested before the type is looked at, since infinity and NaN have no integer form for the
    // branches below to convert to.
    if (!std::isfinite(x))
        raiseBadValue(QString::number(x), "numerico", fieldName);
    switch (valueClassOf(type)) {
    case ValueClass::Float:
        return FieldValue::ofFloat(x);
    case ValueClass::Decimal:
        return FieldValue::ofInt(decimalFromDouble(x, decimals));
    case ValueClass::Date:
        return FieldValue::ofInt(int64_t(std::floor(x)) + kDelphiEpochDay);
    case ValueClass::Time:
        // Keeps the time of day and drops the day and the sign: 1.25 gives 06:00.
        return FieldValue::ofInt(std::llround(std::fabs(x - std::trunc(x)) * kMsPerDay));
    case ValueClass::DateTime:
        return FieldValue::ofInt(serialToMs(x));
    case ValueClass::Text:
    case ValueClass::Bytes: {
        FieldValue v;
        v.null = false;
        v.s = QString::number(x, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')).toStdString();
        return v;
    }
    default:
        if (type == ftBoolean)
            return FieldValue::ofInt(x != 0);
        return FieldValue::ofInt(std::llround(x));
    }
}

FieldValue valueFromInteger(int64_t x, TFieldType type, int decimals, const QString &fieldName)
{
    switch (valueClassOf(type)) {
    case ValueClass::Integer:
        return FieldValue::ofInt(type == ftBoolean ? (x != 0) : x);
    case ValueClass::Decimal:
        // Checked before the multiplication, since signed overflow is undefined in C++. Both
        // divisions truncate toward zero, so a value at either bound still fits.
        if (x > INT64_MAX / kDecimalUnit || x < INT64_MIN / kDecimalUnit)
            raiseBadValue(QString::number(x), "decimale", fieldName);
        return FieldValue::ofInt(x * kDecimalUnit);
    case ValueClass::Text:
    case ValueClass::Bytes:
        return FieldValue::ofText(std::to_string(x));
    default:
        // Float, date and time fields take the number as a float would be taken, so for a Date it
        // is a serial day.
        return valueFromFloat(double(x), type, decimals, fieldName);
    }
}

FieldValue valueFromDateTime(const QDateTime &x, TFieldType type, const QString &fieldName)
{
    // An invalid date-time is no error: it gives a default FieldValue.
    if (!x.isValid())
        return {};
    switch (valueClassOf(type)) {
    case ValueClass::Date:
        return FieldValue::ofInt(dateToDay(x.date()));
    case ValueClass::Time:
        return FieldValue::ofInt(x.time().msecsSinceStartOfDay());
    case ValueClass::DateTime:
        return FieldValue::ofInt(dateTimeToMs(x));
    case ValueClass::Text:
        // Formatted as a ftDateTime whatever the text field, so midnight leaves just the date.
        return FieldValue::ofText(
            valueAsString(FieldValue::ofInt(dateTimeToMs(x)), ftDateTime).toStdString());
    case ValueClass::Float:
    case ValueClass::Decimal:
        // Numeric fields receive the Windows serial; kDecimalScale keeps all the places a decimal
        // can store.
        return valueFromFloat(msToSerial(dateTimeToMs(x)), type, kDecimalScale, fieldName);
    default:
        raiseBadValue(x.toString(), "intero", fieldName);
    }
}

FieldValue valueFromString(const QString &text, TFieldType type, int decimals,
                           const QString &fieldName)
{
    const ValueClass cls = valueClassOf(type);
    // Text and bytes are handled before trimming, so they keep their blanks, and an empty string
    // is stored as text. For the other types, blank input gives a default FieldValue instead of an
    // error.
    if (cls == ValueClass::Text)
        return FieldValue::ofText(text.toStdString());
    if (cls == ValueClass::Bytes) {
        const QByteArray bytes = text.toLatin1();
        return FieldValue::ofText(std::string(bytes.constData(), size_t(bytes.size())));
    }
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (cls) {
    case ValueClass::Integer: {
        if (type == ftBoolean) {
            // Compared as UTF-8 because of the accented "sì". The "True" and "False" that
            // valueAsString writes are among the words accepted, whatever their case.
            static const char *const yes[] = {"true", "t", "1", "vero", "si", "sì", "yes", "y"};
            static const char *const no[] = {"false", "f", "0", "falso", "no", "n"};
            for (const char *w : yes)
                if (t.compare(QString::fromUtf8(w), Qt::CaseInsensitive) == 0)
                    return FieldValue::ofInt(1);
            for (const char *w : no)
                if (t.compare(QString::fromUtf8(w), Qt::CaseInsensitive) == 0)
                    return FieldValue::ofInt(0);
            raiseBadValue(text, "booleano", fieldName);
        }
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            raiseBadValue(text, "intero", fieldName);
        return FieldValue::ofInt(v);
    }
    case ValueClass::Float: {
        const std::string plain = plainNumber(t);
        double x = 0;
        auto res = std::from_chars(plain.data(), plain.data() + plain.size(), x);
        // The number must use up the whole text, so "12abc" is refused, as is a value too large
        // for a double.
        if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
            raiseBadValue(text, "numerico", fieldName);
        return FieldValue::ofFloat(x);
    }
    case ValueClass::Decimal: {
        int64_t units = 0;
        // For 2 decimals, "1.234,56" becomes "1234.56" and is stored as 12345600.
        if (!decimalFromText(plainNumber(t), units, decimals))
            raiseBadValue(text, "decimale", fieldName);
        return FieldValue::ofInt(units);
    }
    case ValueClass::Date: {
        const QDate d = parseItalianDate(t);
        if (!d.isValid())
            raiseBadValue(text, "data", fieldName);
        return FieldValue::ofInt(dateToDay(d));
    }
    case ValueClass::Time: {
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            raiseBadValue(text, "ora", fieldName);
        return FieldValue::ofInt(tm.msecsSinceStartOfDay());
    }
    case ValueClass::DateTime: {
        const QDateTime dt = parseItalianDateTime(t);
        if (!dt.isValid())
            raiseBadValue(text, "data e ora", fieldName);
        return FieldValue::ofInt(dateTimeToMs(dt));
    }
    default:
        return {};
    }
}

FieldValue valueFromVariant(const QVariant &x, TFieldType type, int decimals,
                            const QString &fieldName)
{
    // Covers an unset variant and one holding a null value; neither raises an error.
    if (!x.isValid() || x.isNull())
        return {};
    switch (x.typeId()) {
    case QMetaType::Bool:
        return valueFromInteger(x.toBool() ? 1 : 0, type, decimals, fieldName);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return valueFromInteger(x.toLongLong(), type, decimals, fieldName);
    case QMetaType::Double:
    case QMetaType::Float:
        return valueFromFloat(x.toDouble(), type, decimals, fieldName);
    case QMetaType::QDate:
        return valueFromDateTime(QDateTime(x.toDate(), QTime(0, 0)), type, fieldName);
    case QMetaType::QDateTime:
        return valueFromDateTime(x.toDateTime(), type, fieldName);
    case QMetaType::QTime:
        // The time is placed on the day the serial counts from, so a numeric field gets just the
        // fraction: 06:00 becomes 0.25.
        return valueFromDateTime(QDateTime(QDate(1899, 12, 30), x.toTime()), type, fieldName);
    case QMetaType::QByteArray: {
        const QByteArray b = x.toByteArray();
        // Taken byte for byte. Going through valueFromString would re-encode the content by way of
        // a QString, which can change bytes that are not valid UTF-8.
        if (valueClassOf(type) == ValueClass::Bytes || valueClassOf(type) == ValueClass::Text)
            return FieldValue::ofText(std::string(b.constData(), size_t(b.size())));
        return valueFromString(QString::fromUtf8(b), type, decimals, fieldName);
    }
    default:
        return valueFromString(x.toString(), type, decimals, fieldName);
    }
}

bool textEquals(std::string_view a, std::string_view b, bool caseInsensitive)
{
    if (!caseInsensitive)
        return a == b;
    // When both sides are ASCII, no QString has to be built. If either is not, Qt compares both,
    // as it also folds letters such as è and È.
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && compareAsciiFolded(a, b, a.size()) == 0;
    return utf8(a).compare(utf8(b), Qt::CaseInsensitive) == 0;
}

// An empty prefix matches any text. A text shorter than the prefix never matches in the byte-wise
// branches: substr stops at the end of the text, and the ASCII branch tests the length first.
bool textStartsWith(std::string_view text, std::string_view prefix, bool caseInsensitive)
{
    if (!caseInsensitive)
        return text.substr(0, prefix.size()) == prefix;
    if (isAscii(text) && isAscii(prefix))
        return text.size() >= prefix.size() && compareAsciiFolded(text, prefix, prefix.size()) == 0;
    return utf8(text).startsWith(utf8(prefix), Qt::CaseInsensitive);
}

int compareValues(const FieldValue &a, const FieldValue &b, TFieldType type, bool caseInsensitive)
{
    // Null sorts before any value, and two nulls are equal.
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? -1 : 1);
    switch (valueClassOf(type)) {
    case ValueClass::Float:
        return a.f < b.f ? -1 : (a.f > b.f ? 1 : 0);
    case ValueClass::Text:
        if (caseInsensitive) {
            if (isAscii(a.s) && isAscii(b.s)) {
                const int c = compareAsciiFolded(a.s, b.s, std::min(a.s.size(), b.s.size()));
                if (c != 0)
                    return c;
                // With the common part equal, the shorter text comes first: "ab" before "ABC".
                return a.s.size() < b.s.size() ? -1 : (a.s.size() > b.s.size() ? 1 : 0);
            }
            const int c = utf8(a.s).compare(utf8(b.s), Qt::CaseInsensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        [[fallthrough]];
    case ValueClass::Bytes: {
        // Bytes compare as unsigned, and for UTF-8 that order is the order of the code points.
        const int c = a.s.compare(b.s);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    }
}

} // namespace data
