#include "contracts/contratti_rtf.h"

#include "platform/richtext/rtf_escape.h"

QByteArray BytesRTF(const QString &cRTF)
{
    QByteArray bytes;
    bytes.reserve(cRTF.size());
    // Goes by UTF-16 unit, so a character outside the basic plane is passed on as two surrogates.
    for (const QChar c : cRTF) {
        if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            richtext::appendEscapedChar(bytes, c.unicode());
    }
    return bytes;
}

// The conversions produce none of the codes they look for, so a text already cleaned can settle in
// the caller's loop.
QString PulisciCodiciRTF(const QString &cTesto)
{
    QString out;
    out.reserve(cTesto.size());
    int nSaltoUnicode = 1; // \ucN: characters of the fallback after each \u
    int nFallback = 0;     // fallback characters still to come
    const qsizetype n = cTesto.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = cTesto[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            // Braces and line breaks are RTF syntax, not characters of the fallback.
            if (nFallback > 0 && c != QLatin1Char('{') && c != QLatin1Char('}') &&
                c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                --nFallback;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar d = cTesto[i + 1];
        // Both digits must be there; a shorter tail is copied below as a control symbol.
        if (d == QLatin1Char('\'') && i + 3 < n) {
            const QString esadecimale = cTesto.mid(i + 2, 2).toLower();
            const bool fallback = nFallback > 0;
            if (fallback)
                --nFallback;
            if (!fallback && esadecimale == QLatin1String("80"))
                out += QChar(0x20AC);
            else if (!fallback && esadecimale == QLatin1String("85"))
                out += QChar(0x2026);
            else
                out += cTesto.mid(i, 4);
            i += 4;
            continue;
        }
        // isLetter() also accepts accented letters, which cannot begin a control word.
        if (!d.isLetter() || d.unicode() > 0x7F) {
            // A control symbol (an escaped "\", "{" or "}" among them).
            out += cTesto.mid(i, 2);
            if (nFallback > 0)
                --nFallback;
            i += 2;
            continue;
        }
        qsizetype fine = i + 1;
        while (fine < n && cTesto[fine].unicode() < 0x80 && cTesto[fine].isLetter())
            ++fine;
        const QString parola = cTesto.mid(i + 1, fine - i - 1);
        qsizetype fineParametro = fine;
        if (fineParametro < n && cTesto[fineParametro] == QLatin1Char('-'))
            ++fineParametro;
        while (fineParametro < n && cTesto[fineParametro] >= QLatin1Char('0') &&
               cTesto[fineParametro] <= QLatin1Char('9'))
            ++fineParametro;
        const bool conParametro = fineParametro > fine &&
                                  !(fineParametro == fine + 1 && cTesto[fine] == QLatin1Char('-'));
        if (!conParametro)
            fineParametro = fine;
        const bool spazio = fineParametro < n && cTesto[fineParametro] == QLatin1Char(' ');
        const int parametro = conParametro ? cTesto.mid(fine, fineParametro - fine).toInt() : 0;
        // What stands as the fallback of a \u is left for the reader to skip.
        const bool fallback = nFallback > 0;
        if (fallback)
            --nFallback;
        if (!fallback && !conParametro && parola == QLatin1String("tab")) {
            // The delimiter stays where it was, as a blank of the text.
            out += QStringLiteral("  ");
            i = fine;
            continue;
        }
        if (!fallback && !conParametro &&
            (parola == QLatin1String("rquote") || parola == QLatin1String("lquote"))) {
            out += QLatin1Char('\'');
            // The blank that ends the word goes with it: "dell\rquote immobile" becomes
            // "dell'immobile".
            i = spazio ? fineParametro + 1 : fineParametro;
            continue;
        }
        if (parola == QLatin1String("uc") && conParametro)
            nSaltoUnicode = parametro;
        const qsizetype dopo = spazio ? fineParametro + 1 : fineParametro;
        out += cTesto.mid(i, dopo - i);
        if (parola == QLatin1String("u") && conParametro)
            nFallback = nSaltoUnicode;
        i = dopo;
    }
    return out;
}
