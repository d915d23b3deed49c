/*
 * Writes a date in words or in two forms made of digits, with an empty text for a missing date.
 * DataInLettere takes the month from NomeMese; the two compact forms share dataPositiva as their
 * guard.
 */
#include "common/date_lettere.h"

#include <array>

namespace
{

// Dates are counted in days from 30/12/1899; the compact forms are empty for
// day 0 and before.
bool dataPositiva(const QDate &dData)
{
    return dData.isValid() && dData > QDate(1899, 12, 30);
}

} // namespace

void NomeMese(int nMese, QString &cTesto)
{
    static constexpr std::array<const char *, 12> mesi = {
        "gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
        "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    if (nMese >= 1 && nMese <= 12)
        cTesto = QString::fromLatin1(mesi[nMese - 1]);
}

QString DataInLettere(const QDate &dData)
{
    // Here just day 0 itself counts as missing: 29/12/1899 is written in words, while the compact
    // forms leave it empty.
    if (!dData.isValid() || dData == QDate(1899, 12, 30))
        return {};
    QString mese;
    NomeMese(dData.month(), mese);
    const QString giorno =
        dData.day() == 1 ? QStringLiteral("1\u00b0 ") : QString::number(dData.day()) + u' ';
    return giorno + mese + u' ' + QString::number(dData.year());
}

QString DataInTesto(const QDate &dData)
{
    return dataPositiva(dData) ? dData.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QString DataPerNomeFile(const QDate &dData)
{
    // With the year first, names in alphabetical order are also in date order.
    return dataPositiva(dData) ? dData.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}
