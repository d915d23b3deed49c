/*
 * Builds short display texts from stored fields; each function works on its own copy, so the
 * caller's strings stay as they were and the calls share no state.
 */
#include "common/testi_composti.h"

#include <QStringList>

QString PulisciNomeLuogo(const QString &cTesto)
{
    QString testo = cTesto;
    if (testo.endsWith(u'.'))
        testo.chop(1);
    // Surrounding spaces are trimmed only when a "(" is found; a name without one keeps its
    // spaces.
    const qsizetype parentesi = testo.indexOf(u'(');
    if (parentesi >= 0)
        testo = testo.left(parentesi).trimmed();
    return testo;
}

QString SostituisciSeValorizzato(const QString &cTesto, const QString &cSegnaposto,
                                 const QString &cValore, const QString &cPrefisso)
{
    // An empty value leaves the placeholder visible in the text. An empty placeholder must stop
    // here, because QString::replace would match it at every position.
    if (cValore.isEmpty() || cSegnaposto.isEmpty())
        return cTesto;
    QString testo = cTesto;
    return testo.replace(cSegnaposto, cPrefisso + cValore);
}

QString DescrizioneGraffati(const QString &cGraffati)
{
    QStringList voci;
    for (QString riga : cGraffati.split(u'\n')) {
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        const QStringList valori = riga.split(u'\t');
        // A line with fewer than three columns is valid: the missing ones read as empty.
        const auto valore = [&valori](int i) {
            return i < valori.size() ? valori[i].trimmed() : QString();
        };
        const QString foglio = valore(0);
        const QString particella = valore(1);
        const QString sub = valore(2);
        if (foglio.isEmpty() && particella.isEmpty() && sub.isEmpty())
            continue;

        QString voce;
        if (!foglio.isEmpty()) {
            voce = QStringLiteral("foglio ") + foglio;
            if (!particella.isEmpty())
                voce += u'/' + particella + u' ';
        } else if (!particella.isEmpty()) {
            voce = u' ' + particella + u' ';
        }
        if (!sub.isEmpty())
            voce += QStringLiteral("sub. ") + sub + u' ';
        voci << voce.trimmed();
    }

    if (voci.isEmpty())
        return {};
    QString testo = voci.size() == 1 ? QStringLiteral("graffata alla particella ")
                                     : QStringLiteral("graffata alle particelle ");
    // The last entry is taken out so that " e " comes before it: three entries give "a, b e c".
    // Singular or plural is chosen above, while the list is still whole.
    const QString ultima = voci.takeLast();
    if (!voci.isEmpty())
        testo += voci.join(QStringLiteral(", ")) + QStringLiteral(" e ");
    return (testo + ultima).trimmed();
}
