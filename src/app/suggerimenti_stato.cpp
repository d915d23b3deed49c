/*
 * Rejects a hint that begins with one of four macro names, matched case-sensitively.
 */
#include "app/suggerimenti_stato.h"

bool shownInStatusBar(const QString &hint)
{
    for (const char *macro : {"CALCOLACF", "TROVAPROVINCIA", "CALCOLAVALOREIMMOBILE", "TROVACAP"}) {
        if (hint.startsWith(QLatin1String(macro)))
            return false;
    }
    return true;
}
