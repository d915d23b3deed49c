/*
 * Finds the people in a survey's lines by their birth phrase, then cuts each one's text from left
 * to right into surname, given name, place and date. Each cut removes what it has read, so the
 * order of the steps matters. The fiscal code comes from the following line and also serves to
 * drop repeats.
 */
#include "imports/surveys/righe_soggetti.h"

#include "imports/surveys/righe_visura.h"

#include "common/formato_italiano.h"

#include <QSet>

namespace
{

bool RigaDiNascita(const QString &cLinea)
{
    const QString maiuscola = cLinea.toUpper();
    for (const char *segno : {"NATO A", "NATA A", "NATO IN", "NATA IN"})
        if (maiuscola.contains(QLatin1String(segno)))
            return true;
    return false;
}

// The first 16 characters of the run, or nothing when they hold a blank.
QString CodiceFiscale(const QString &cTesto)
{
    const QString codice = cTesto.left(16);
    return codice.contains(u' ') ? QString() : codice;
}

// The leading capitals, blanks and apostrophes, without the blank and the
// initial of the given name that close them ("ROSSI M" of "ROSSI Mario").
QString Cognome(const QString &cTesto)
{
    qsizetype n = 0;
    while (n < cTesto.size() &&
           ((cTesto[n] >= u'A' && cTesto[n] <= u'Z') || cTesto[n] == u' ' || cTesto[n] == u'\''))
        ++n;
    // For "ROSSI Mario" the scan stops at "a" with n = 7, and dropping 2 leaves "ROSSI". A run
    // with n of 2 or less gives no surname.
    return n > 2 ? cTesto.left(n - 2) : QString();
}

QString SenzaPrimo(const QString &cTesto, const QString &cParte)
{
    QString testo = cTesto;
    const qsizetype i = cParte.isEmpty() ? -1 : testo.indexOf(cParte);
    if (i >= 0)
        testo.remove(i, cParte.size());
    return testo;
}

// Municipalities that changed their names since the surveys were printed.
QString NomeAttuale(const QString &cLuogo)
{
    if (cLuogo == QLatin1String("ORTONOVO"))
        return QStringLiteral("LUNI");
    if (cLuogo == QLatin1String("SERMIDE"))
        return QStringLiteral("SERMIDE E FELONICA");
    return cLuogo;
}

// "ROSSI Mario nato a ROMA il 01/02/1960" leaves "Mario nato a ROMA il 01/02/1960" after the
// surname and "nato a ROMA il 01/02/1960" after the name. Skipping 6 characters gives " ROMA il
// 01/02/1960", from which place and date are taken. Without "il " both stay unset.
SoggettoVisura Soggetto(const QString &cTesto, const QString &cCodice)
{
    SoggettoVisura s;
    s.CODICEFISCALE = cCodice;
    s.COGNOME = Cognome(cTesto);
    QString t = SenzaPrimo(cTesto, s.COGNOME).trimmed();
    const qsizetype nat = t.indexOf(QLatin1String(" nat"));
    const QString nomi = nat >= 0 ? t.left(nat) : QString();
    s.NOME = nomi.toUpper().section(u';', 0, 0).trimmed();
    t = SenzaPrimo(t, nomi).trimmed();
    const QString maiuscola = t.toUpper();
    // "nato in" has 7 characters, "nato a" has 6.
    t = t.mid(maiuscola.contains(QLatin1String("NATO IN")) ||
                      maiuscola.contains(QLatin1String("NATA IN"))
                  ? 7
                  : 6);
    const qsizetype il = t.indexOf(QLatin1String("il "));
    const QString luogo = il >= 1 ? t.left(il - 1) : QString();
    // "ROMA (RM)": the province in brackets is no part of the name.
    s.LDINAS = NomeAttuale(luogo.section(u'(', 0, 0).trimmed());
    if (il >= 1) {
        t = SenzaPrimo(t, luogo + QStringLiteral(" il ")).trimmed();
        QDate data;
        if (textToDateItalian(t.left(10), data))
            s.DDINAS = data;
    }
    return s;
}

} // namespace

QList<SoggettoVisura> LeggiSoggettiVisura(const QStringList &linee)
{
    QList<SoggettoVisura> soggetti;
    QSet<QString> codici;
    for (qsizetype i = 0; i < linee.size(); ++i) {
        const QString &linea = linee[i];
        if (!RigaDiNascita(linea) || linea.contains(QLatin1String("C.F.")))
            continue;
        // On the last line there is no next one, and the person is kept without a code.
        const QString codice =
            CodiceFiscale(i + 1 < linee.size() ? UltimoCampo(linee[i + 1]) : QString());
        if (!codice.isEmpty() && codici.contains(codice))
            continue;
        if (!codice.isEmpty())
            codici.insert(codice);
        soggetti << Soggetto(UltimoCampo(linea), codice);
    }
    return soggetti;
}
