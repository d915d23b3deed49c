/*
 * Builds a lots tree caption line by line: base text and share, then the value, then for style 0
 * the balancing amount.
 */
#include "practice/texts/descrizione_lotto.h"

#include "common/formato_italiano.h"

namespace
{

QString euro(double value)
{
    return conValuta(formatFloatItalian(value, 2, true));
}

} // namespace

QString DescrizioneValoreLotto(const QString &cBase, int nDividendo, int nDivisore, double nValore,
                               double nRiferimento, int nStile)
{
    QString text = cBase;
    // A whole share such as 3/3 is left out; others are written unreduced, as 2/6.
    if (nDivisore > 0 && nDividendo != nDivisore)
        text += QStringLiteral(", quota %1/%2").arg(nDividendo).arg(nDivisore);
    if (nValore <= 0 && nStile != 0)
        return text;
    const QString crlf = QStringLiteral("\r\n");
    const QString separator = nStile == 2 ? crlf : crlf + crlf;
    if (nStile == 1)
        return text + separator + QStringLiteral("Valore: ") + euro(nValore);
    if (nStile != 0)
        return text + separator + euro(nValore);
    // A value of 120000 against a reference of 100000 gives 20000. With a positive value the
    // balance is written even at zero; without one, only when it differs from zero.
    const double conguaglio = nValore - nRiferimento;
    if (nValore > 0)
        return text + separator + QStringLiteral("Valore: ") + euro(nValore) + crlf +
               QStringLiteral("Conguaglio: ") + euro(conguaglio);
    if (conguaglio != 0)
        return text + separator + crlf + QStringLiteral("Conguaglio: ") + euro(conguaglio);
    return text;
}
