/*
 * Tests and converts texts in Italian number and date form, strictly or tolerantly. VerificaNumero
 * and VerificaData just report whether the parser accepts the text, while tolerantTextToFloat
 * first settles sign, separators and stray characters and then uses the same number parser. The
 * numeric variant functions turn their value into text and pass it through that tolerant reading.
 */
#include "common/conversioni.h"

#include "common/formato_italiano.h"

#include <QDate>
#include <cmath>

bool VerificaNumero(const QString &cTesto, bool lSenzaMigliaia)
{
    QString testo = cTesto;
    if (lSenzaMigliaia)
        testo.remove(SeparatoreMigliaia);
    double valore = 0;
    return textToFloatItalian(testo, valore);
}

QString TogliZeriFinali(const QString &cTesto)
{
    // Without a separator there are no decimals to shorten: "100" stays.
    if (!cTesto.contains(SeparatoreDecimale) && !cTesto.contains(SeparatoreMigliaia))
        return cTesto;
    QString testo = cTesto;
    while (testo.endsWith(u'0'))
        testo.chop(1);
    if (testo.endsWith(SeparatoreDecimale))
        testo.chop(1);
    if (testo.endsWith(SeparatoreMigliaia))
        testo.chop(1);
    // A text such as ",00" loses all its characters above and is returned as it came.
    return testo.isEmpty() ? cTesto : testo;
}

bool VerificaData(const QString &cTesto)
{
    QDate data;
    return textToDateItalian(cTesto, data);
}

QString ValoreInTesto(double nValore)
{
    return nValore == 0 ? QString() : floatToTextItalian(nValore);
}

double tolerantTextToFloat(const QString &cTesto)
{
    qsizetype i = 0;
    bool negativo = false;
    for (; i < cTesto.size(); ++i) {
        const QChar c = cTesto[i];
        // Signs are counted up to the first other character: "-(-5" switches twice and reads as 5.
        if (c == u'-')
            negativo = !negativo;
        else if (c != u' ' && c != u'(' && c != u'+')
            break;
    }
    QString resto = cTesto.mid(i);

    const qsizetype decimali = resto.count(SeparatoreDecimale);
    const qsizetype primoDecimale = resto.indexOf(SeparatoreDecimale);
    const qsizetype primaMigliaia = resto.indexOf(SeparatoreMigliaia);
    // The separators count as swapped when the text starts with a point, has several commas, or
    // has its one comma before the first point. "1,234.5" becomes "1.234,5" and reads as 1234.5. A
    // point inside a text without commas stays a thousands point: "1.500" reads as 1500.
    const bool invertiti = resto.startsWith(SeparatoreMigliaia) || decimali > 1 ||
                           (decimali == 1 && primaMigliaia >= 0 && primoDecimale < primaMigliaia);
    if (invertiti) {
        for (QChar &c : resto) {
            if (c == SeparatoreDecimale)
                c = SeparatoreMigliaia;
            else if (c == SeparatoreMigliaia)
                c = SeparatoreDecimale;
        }
    }

    QString cifre;
    // Thousands points are dropped here along with currency signs, letters and blanks.
    for (QChar c : std::as_const(resto))
        if ((c >= u'0' && c <= u'9') || c == SeparatoreDecimale)
            cifre += c;
    if (cifre.isEmpty())
        return 0;
    // Gives the parser digits on both sides of the comma: ",5" becomes "0,5" and "5," becomes
    // "5,0".
    if (cifre.startsWith(SeparatoreDecimale))
        cifre.prepend(u'0');
    if (cifre.endsWith(SeparatoreDecimale))
        cifre.append(u'0');
    double valore = 0;
    if (!textToFloatItalian(cifre, valore))
        return 0;
    return negativo ? -valore : valore;
}

bool VarianteInBooleano(const QVariant &vValore)
{
    return !vValore.isNull() && vValore.toBool();
}

qint64 VarianteInTesto(const QVariant &vValore)
{
    if (vValore.isNull())
        return 0;
    // Truncation goes toward zero, so -3.7 gives -3.
    return qint64(std::trunc(tolerantTextToFloat(variantToTextItalian(vValore))));
}

double VarianteInNumero(const QVariant &vValore)
{
    // The stored type decides, not the content: an int holding 5 or a text "5" gives 0.
    const int tipo = vValore.typeId();
    if (vValore.isNull() || (tipo != QMetaType::Double && tipo != QMetaType::Float))
        return 0;
    return tolerantTextToFloat(variantToTextItalian(vValore));
}
