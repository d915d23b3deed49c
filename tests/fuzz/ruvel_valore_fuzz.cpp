// The cadastral value the succession readers ask for, in place of the tax
// engine's, which needs the whole practice: the readers are what is fuzzed,
// and the value only has to be a number that follows its inputs.

#include "calc/valore_catastale.h"

#include <QString>

double ValoreCatastaleQuota(const QString &cCategoria, double nDivendo, double nRendita,
                            double nDivore, const QString &cDiritto, int nEta, bool lPrimaCasa)
{
    if (cCategoria.isEmpty() || cDiritto.size() > 1000 || nEta < 0 || !(nDivore > 0))
        return 0;
    return nRendita * (lPrimaCasa ? 110 : 120) * nDivendo / nDivore;
}
