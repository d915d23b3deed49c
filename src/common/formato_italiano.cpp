#include "common/formato_italiano.h"

#include "platform/system/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace
{

QString groupThousands(const QString &digits)
{
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += SeparatoreMigliaia;
        grouped += digits[i];
    }
    return grouped;
}

// Cuts the decimal digits `digits`, whose first `point` are the whole part,
// to `places` decimals (fewer than none cut whole digits to zeros), rounding
// halves up or to the even digit. `point` grows when a carry adds a digit.
void roundDigits(std::string &digits, size_t &point, int places, bool tiesToEven)
{
    // Room in front for the carry out of the first digit.
    const int missing = 1 - (int(point) + places);
    const size_t lead = 1 + size_t(std::max(missing, 0));
    digits.insert(0, lead, '0');
    point += lead;
    const size_t keep = size_t(int(point) + places);
    if (keep >= digits.size())
        return;
    bool up = digits[keep] > '5';
    if (digits[keep] == '5') {
        const bool exactHalf = digits.find_first_not_of('0', keep + 1) == std::string::npos;
        up = !tiesToEven || !exactHalf || (digits[keep - 1] - '0') % 2 == 1;
    }
    digits.resize(keep);
    if (up) {
        size_t k = keep - 1;
        while (digits[k] == '9')
            digits[k--] = '0';
        ++digits[k];
    }
    if (digits.size() < point)
        digits.append(point - digits.size(), '0');
}

} // namespace

QString roundedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The shortest fixed-point text of a double has at most 309 whole digits.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string digits(buffer, written.ptr);
    size_t point = digits.find('.');
    if (point == std::string::npos)
        point = digits.size();
    else
        digits.erase(point, 1);

    roundDigits(digits, point, decimals + 4, true);
    roundDigits(digits, point, decimals, false);

    digits.resize(point + size_t(std::max(decimals, 0)), '0');
    const size_t first = std::min(digits.find_first_not_of('0'), point - 1);
    std::string text = digits.substr(first, point - first);
    if (decimals > 0)
        text += '.' + digits.substr(point);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text);
}

QString formatFloatItalian(double value, int decimals, bool thousands)
{
    QString text = roundedDecimalText(value, decimals);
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
    if (value == 0)
        return QStringLiteral("0");

    // Fifteen significant digits, then the fixed form while the number has at
    // most fifteen whole digits and is not below 0.00001.
    const QString e = QString::number(std::fabs(value), 'e', 14);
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
        const QString padded = digits.leftJustified(exponent + 1, u'0');
        text = padded.left(exponent + 1);
        if (padded.size() > exponent + 1)
            text += SeparatoreDecimale + padded.mid(exponent + 1);
    } else {
        text = QStringLiteral("0") + SeparatoreDecimale + QString(-exponent - 1, u'0') + digits;
    }
    return value < 0 ? u'-' + text : text;
}

bool textToFloatItalian(const QString &text, double &value)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return false;
    QString c = trimmed;
    c.replace(SeparatoreDecimale, u'.');
    bool ok = false;
    const double read = c.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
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
        if (moment.time() != QTime(0, 0))
            text += moment.time().toString(QStringLiteral(" hh:mm:ss"));
        return text;
    }
    default:
        return value.toString();
    }
}
