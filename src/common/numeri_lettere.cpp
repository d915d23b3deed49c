/*
 * Turns amounts into Italian words and decimal values into fractions, with the rounding and
 * common-divisor helpers they need. ImportoInLettere rounds first, splits the whole part into
 * groups of three digits and has CentinaiaInLettere spell each group, then adds the cents as
 * digits after a slash. FrazioneInTesto reduces the decimal part exactly when it can and otherwise
 * searches for the nearest small fraction.
 */
#include "common/numeri_lettere.h"

#include "common/formato_italiano.h"

#include "base/decimal_rounding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

QString CentinaiaInLettere(int nNumero)
{
    static constexpr std::array<const char *, 10> centinaia = {
        "",         "cento",      "duecento",  "trecento", "quattrocento", "cinquecento",
        "seicento", "settecento", "ottocento", "novecento"};
    static constexpr std::array<const char *, 10> decine = {
        "",          "",         "venti",    "trenta",  "quaranta",
        "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
    static constexpr std::array<const char *, 10> dieciDiciannove = {
        "dieci",    "undici", "dodici",      "tredici",  "quattordici",
        "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
    static constexpr std::array<const char *, 10> unita = {
        "", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"};

    // Zero gives no words, so an empty group adds nothing to a longer number. The upper limit
    // keeps the table indexes within 0 to 9.
    if (nNumero <= 0 || nNumero > 999)
        return {};
    const int h = nNumero / 100;
    const int t = nNumero / 10 % 10;
    const int u = nNumero % 10;

    QString testo = QString::fromLatin1(centinaia[h]);
    // Ten to nineteen are single words that already include the unit, so the function returns
    // before units are added: 112 gives "centododici".
    if (t == 1)
        return testo + QString::fromLatin1(dieciDiciannove[u]);
    if (t >= 2) {
        QString decina = QString::fromLatin1(decine[t]);
        // "ventuno", "trentotto": the tens lose their vowel before a vowel.
        if (u == 1 || u == 8)
            decina.chop(1);
        testo += decina;
    }
    return testo + QString::fromLatin1(unita[u]);
}

namespace
{

// The words for one thousands, millions or milliards group; the spaced forms carry their own
// blanks.
struct Gruppo {
    const char *uno;   // the group of exactly one: "unmiliardo", "mille"
    const char *molti; // after the words of two or more: "miliardi", "mila"
    const char *unoSpaziato;
    const char *moltiSpaziato;
};

QString gruppoInLettere(qint64 n, const Gruppo &g, bool lSpaziato)
{
    if (n <= 0)
        return {};
    // One has its own form because the usual rule would give "unomila" instead of "mille".
    if (n == 1)
        return QString::fromLatin1(lSpaziato ? g.unoSpaziato : g.uno);
    return CentinaiaInLettere(int(n)) + QString::fromLatin1(lSpaziato ? g.moltiSpaziato : g.molti);
}

} // namespace

QString ImportoInLettere(bool lCentesimi, bool lSpaziato, double nImporto)
{
    static const Gruppo miliardi = {"unmiliardo", "miliardi", "un miliardo ", " miliardi "};
    static const Gruppo milioni = {"unmilione", "milioni", "un milione ", " milioni "};
    static const Gruppo migliaia = {"mille", "mila", "mille ", "mila "};

    // Amounts come out of computations (2,9999999 for 3): the words are those
    // of the amount rounded to the cent, whole part and cents alike.
    const double importo = Arrotonda(2, nImporto);
    int centesimi = 0;
    double intero = 0;
    if (std::modf(importo, &intero) > 0)
        centesimi = formatFloatItalian(importo, 2).right(2).toInt();

    // The milliards are taken off first and r keeps the rest. For 2001500, g is 0 and r splits
    // into 2, 1 and 500, giving "duemilionimillecinquecento".
    const auto g = qint64(std::trunc(importo / 1e9));
    const auto r = qint64(std::trunc(importo - double(g) * 1e9));

    QString testo = gruppoInLettere(g, miliardi, lSpaziato);
    testo += gruppoInLettere(r / 1000000, milioni, lSpaziato);
    testo += gruppoInLettere(r % 1000000 / 1000, migliaia, lSpaziato);
    testo += CentinaiaInLettere(int(r % 1000));

    if (centesimi > 0)
        testo += QStringLiteral("/%1").arg(centesimi, 2, 10, QLatin1Char('0'));
    else if (lCentesimi)
        testo += QStringLiteral("/00");

    // The spaced words can leave a blank at the end, as in "un milione ".
    testo = testo.trimmed();
    // Amounts below one have no words before the slash, so 0,50 becomes "zero/50".
    if (testo.startsWith(u'/'))
        testo = QStringLiteral("zero") + testo;
    // An amount with its cents reads "zero/00" when it is nothing, as a
    // contract's "(Euro zero/00)"; without cents nothing is written.
    if (testo == u"/00" || testo == u"zero/00")
        return lCentesimi ? QStringLiteral("zero/00") : QString();
    return testo;
}

double Arrotonda(int nDecimali, double nValore)
{
    // Infinities and NaN have no decimal digits to round and come back unchanged.
    if (!std::isfinite(nValore))
        return nValore;
    const std::string cifre = base::roundedDecimal(nValore, nDecimali);
    double valore = 0;
    // from_chars reads a point as the decimal separator whatever the locale.
    std::from_chars(cifre.data(), cifre.data() + cifre.size(), valore);
    return valore;
}

qint64 MassimoComuneDivisore(qint64 a, qint64 b)
{
    // Euclid's algorithm: each step replaces the pair with the divisor and the remainder. A zero a
    // gives b, so FrazioneInTesto never divides by zero.
    while (b != 0) {
        const qint64 resto = a % b;
        a = b;
        b = resto;
    }
    return a;
}

QString FrazioneInTesto(double nValore)
{
    // The negated test also catches NaN, for which every comparison is false.
    if (!(nValore > 0))
        return QStringLiteral("0");
    constexpr qint64 base = 100000000;
    const double intero = std::trunc(nValore);
    const double parte = nValore - intero;

    qint64 numeratore = 0;
    qint64 denominatore = 1;
    if (parte > 0) {
        // The decimal part is taken to eight places: 0,25 gives 25000000 over 100000000, and
        // dividing both by 25000000 leaves 1/4. A part too small for eight places becomes 0/1.
        const auto p = qint64(parte * double(base));
        const qint64 mcd = MassimoComuneDivisore(p, base);
        numeratore = p / mcd;
        denominatore = base / mcd;
    }

    // A decimal that is no exact fraction of a small denominator (0,333333)
    // takes the closest fraction with a denominator up to 2000; the smallest
    // denominator wins a tie.
    if (denominatore >= 2000) {
        double scarto = 1;
        for (int i = 2; i <= 2000; ++i) {
            // The numerator is at least 1, so a small part doesn't vanish: 0,0001 ends as 1/2000.
            // For 0,333333 the search stops improving at 1/3.
            const auto h = std::max<qint64>(1, qint64(std::nearbyint(parte * i)));
            const double d = std::fabs(parte - double(h) / i);
            if (d < scarto) {
                scarto = d;
                numeratore = h;
                denominatore = i;
            }
        }
    }

    // The whole part goes back into the numerator: 2,25 gives 2 * 4 + 1, so "9/4", and 3 gives
    // "3/1".
    numeratore += qint64(intero) * denominatore;
    if (numeratore <= 0)
        return QStringLiteral("0");
    return QStringLiteral("%1/%2").arg(numeratore).arg(denominatore);
}
