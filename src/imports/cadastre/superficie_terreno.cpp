/*
 * Turns a surface written as three dotted numbers into square metres through VersioneInNumero. The
 * match ignores outer blanks, but any other text comes back untrimmed.
 */
#include "imports/cadastre/superficie_terreno.h"

#include "common/versione.h"

#include <QRegularExpression>

QString SuperficieInMetriQuadri(const QString &cEttariAreCentiare, bool *lConvertita)
{
    static const QRegularExpression ettariAreCentiare(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    const QString testo = cEttariAreCentiare.trimmed();
    const bool lSi = ettariAreCentiare.match(testo).hasMatch();
    if (lConvertita)
        *lConvertita = lSi;
    return lSi ? QString::number(VersioneInNumero(testo)) : cEttariAreCentiare;
}
