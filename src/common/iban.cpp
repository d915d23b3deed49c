/*
 * Returns an account's IBAN, either the given text when it has that form or one built from ABI,
 * CAB and account number. The check digits come last, since they are computed over all the rest.
 */
#include "common/iban.h"

#include "common/codice_fiscale.h"

#include <QRegularExpression>

namespace
{

QString compatto(const QString &testo)
{
    QString s = testo.toUpper();
    s.remove(QLatin1Char(' '));
    return s;
}

// 98 minus the remainder by 97 of the BBAN followed by the country and
// "00", letters as 10 to 35, computed digit by digit.
QString cifreDiControllo(const QString &cBban, const QString &cPaese)
{
    int resto = 0;
    // Keeping only the remainder avoids a number too long for an int.
    const auto aggiungi = [&resto](int cifra) { resto = (resto * 10 + cifra) % 97; };
    for (const QChar c : cBban + cPaese + QStringLiteral("00")) {
        if (c.isDigit()) {
            aggiungi(c.digitValue());
        } else {
            const int valore = c.unicode() - u'A' + 10;
            aggiungi(valore / 10);
            aggiungi(valore % 10);
        }
    }
    // A remainder of 95 gives 3, written "03".
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QLatin1Char('0'));
}

} // namespace

QString IbanDelConto(const QString &cConto, const QString &cAbi, const QString &cCab)
{
    static const QRegularExpression iban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    static const QRegularExpression cinqueCifre(QStringLiteral("^[0-9]{5}$"));
    static const QRegularExpression conto(QStringLiteral("^[A-Z0-9]{1,12}$"));
    const QString c = compatto(cConto), abi = compatto(cAbi), cab = compatto(cCab);
    if (iban.match(c).hasMatch())
        return c;
    if (!cinqueCifre.match(abi).hasMatch() || !cinqueCifre.match(cab).hasMatch() ||
        !conto.match(c).hasMatch())
        return {};
    // Account "123456" becomes "000000123456", for 22 characters in all.
    const QString numeri = abi + cab + c.rightJustified(12, QLatin1Char('0'));
    const QString bban = CarattereDiControlloAlterno(numeri) + numeri;
    return QStringLiteral("IT") + cifreDiControllo(bban, QStringLiteral("IT")) + bban;
}
