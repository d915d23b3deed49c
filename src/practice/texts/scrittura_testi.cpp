/*
 * Builds texts whose form is fixed once, by the rich flag given to the constructor: the same chain
 * of calls then yields either RTF or plain text. The field readers turn a missing field into an
 * empty or zero value, which lets the conditional appenders and the sums work without checks of
 * their own.
 */
#include "practice/texts/scrittura_testi.h"

#include "common/formato_italiano.h"
#include "platform/richtext/rtf_escape.h"

TextOutput &TextOutput::operator<<(const QString &words)
{
    if (fRich)
        fText += QString::fromLatin1(richtext::escapeRtfText(words));
    else
        fText += words;
    return *this;
}

TextOutput &TextOutput::rtf(QLatin1StringView controlWords)
{
    if (fRich)
        fText += controlWords;
    return *this;
}

TextOutput &TextOutput::plain(const QString &words)
{
    if (!fRich)
        fText += words;
    return *this;
}

TextOutput &TextOutput::ifSet(const QString &words, const QString &value)
{
    // Label and value pass through operator<< together, so both are escaped in RTF.
    if (!value.isEmpty())
        *this << words + value;
    return *this;
}

// Nothing is escaped here; a text built this way must go through TextOutput before it enters RTF.
void appendIfSet(QString &text, const QString &words, const QString &value)
{
    if (!value.isEmpty())
        text += words + value;
}

QString fieldText(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field ? field->AsString() : QString();
}

QDate fieldDate(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    return field && !field->IsNull() ? field->AsDate() : QDate();
}

qint64 fieldUnits(const TDataSet &dataSet, const QString &name)
{
    const TField *field = dataSet.FindField(name);
    // Zero for a missing amount lets callers add and subtract it directly.
    return field && !field->IsNull() ? field->AsDecimalUnits() : 0;
}

QString amountText(qint64 units)
{
    // Two-decimal fields hold whole cents, which a double carries exactly
    // enough for the rounding to two decimals to give them back.
    return formatFloatItalian(double(units) / 10000.0, 2, true);
}
