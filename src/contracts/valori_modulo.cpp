/*
 * Formats an amount with two decimals and splits it at the last decimal separator.
 */
#include "contracts/valori_modulo.h"

#include "common/formato_italiano.h"

ImportoInCaselle DividiImporto(double nImporto)
{
    const QString testo = formatFloatItalian(nImporto, 2, true);
    const qsizetype virgola = testo.lastIndexOf(SeparatoreDecimale);
    return {testo.left(virgola), testo.mid(virgola + 1, 2)};
}
