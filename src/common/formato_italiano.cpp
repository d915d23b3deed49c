/*
 * Converts numbers, amounts and dates to and from Italian text by rearranging digits itself,
 * without asking the system locale. Writing starts from a text with a decimal point, which is
 * split and joined again with the comma. Reading first checks the form with a regular expression,
 * then converts; the caller's variable is set only on success.
 */
#include "common/formato_italiano.h"

#include "base/decimal_rounding.h"
#include "platform/system/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace
{

QString groupThousands(const QString &digits)
{
    QString grouped;
    const qsizetype n = digits.size();
    // A point goes in where the digits left are a multiple of three: "1234567" gives "1.234.567".
    // The test on i keeps "123" from becoming ".123".
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += SeparatoreMigliaia;
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString conValuta(const QString &importo, const QString &simbolo)
{
    return simbolo + SpazioValuta + importo;
}

QString formatFloatItalian(double value, int decimals, bool thousands)
{
    QString text = QString::fromStdString(base::roundedDecimal(value, std::max(decimals, 0)));
    // The sign is set aside before grouping, which would count it as a digit and turn "-123" into
    // "-.123".
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    const QString fraction = text.section(u'.', 1);
    if (thousands)
        whole = groupThousands(whole);
    text = (negative ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        text += SeparatoreDecimale + fraction;
    return text;
}

QString floatToTextItalian(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Also catches negative zero, which is thus written without a sign.
    if (value == 0)
        return QStringLiteral("0");

    // Fifteen significant digits, then the fixed form while the number has at
    // most fifteen whole digits and is not below 0.00001.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    // The exponent is read after the rounding to 15 digits, which can raise it:
    // 999999999999999.875 becomes 1.00000000000000e+15 and is written "1E15".
    const qsizetype at = e.indexOf(u'e');
    const int exponent = e.mid(at + 1).toInt();
    QString digits = e.left(at).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text;
    if (exponent > 14 || exponent < -5) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += SeparatoreDecimale + digits.mid(1);
        text += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        // The zeros cut above are put back where whole digits need them: 1500 has digits "15" and
        // exponent 3, padded to "1500". 1234.5 has "12345", split after four digits into "1234,5".
        const QString padded = digits.leftJustified(exponent + 1, u'0');
        text = padded.left(exponent + 1);
        if (padded.size() > exponent + 1)
            text += SeparatoreDecimale + padded.mid(exponent + 1);
    } else {
        // For 0.05 the exponent is -2, so one zero goes between the comma and the digit 5.
        text = QStringLiteral("0") + SeparatoreDecimale + QString(-exponent - 1, u'0') + digits;
    }
    return value < 0 ? u'-' + text : text;
}

namespace
{

// A number already without thousands separators, its decimal mark a comma
// or a point, as a finite value.
bool finiteValue(QString c, double &value)
{
    c.replace(SeparatoreDecimale, u'.');
    bool ok = false;
    const double read = c.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

} // namespace

bool textToFloatItalian(const QString &text, double &value)
{
    // A point is refused, not skipped: "1.234" fails, while "1234,5" and ",5" are read.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    return pattern.match(trimmed).hasMatch() && finiteValue(trimmed, value);
}

bool textToAmountItalian(const QString &text, double &value)
{
    static const QRegularExpression thousands(QStringLiteral(R"(^[+-]?\d{1,3}(\.\d{3})+(,\d*)?$)"));
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?\d+([.,]\d*)?$)"));
    QString c = text.trimmed();
    // Thousands are tried first because "1.650" fits both patterns and has to mean 1650. "1022.80"
    // fits only the plain one and gives 1022.8; "1.234.5" fits neither.
    if (thousands.match(c).hasMatch())
        c.remove(SeparatoreMigliaia);
    else if (!plain.match(c).hasMatch())
        return false;
    return finiteValue(c, value);
}

QString dateToTextItalian(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool textToDateItalian(const QString &text, QDate &date)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})(?:/(\\d{1,4}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QDate today = platform::Clock::today();
    // With no year given, "29/02" is valid only when the current year is a leap year.
    int year = today.year();
    if (m.hasCaptured(3)) {
        year = m.captured(3).toInt();
        if (m.captured(3).size() <= 2) {
            // A short year falls in the hundred years that begin fifty years ago.
            const int base = today.year() - 50;
            year += base / 100 * 100;
            if (year < base)
                year += 100;
        }
    }
    const QDate read(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!read.isValid() || year < 1)
        return false;
    date = read;
    return true;
}

QString variantToTextItalian(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToTextItalian(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return dateToTextItalian(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        QString text = dateToTextItalian(moment.date());
        // Midnight is taken as a date without a time and written as the date alone.
        if (moment.time() != QTime(0, 0))
            text += moment.time().toString(QStringLiteral(" hh:mm:ss"));
        return text;
    }
    default:
        return value.toString();
    }
}
