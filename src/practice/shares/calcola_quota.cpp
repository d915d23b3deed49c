/*
 * Turns the fraction typed for a new portion into a percentage and decides whether that fraction
 * can be accepted.
 */
#include "practice/shares/calcola_quota.h"

#include "common/formato_italiano.h"
#include "common/messaggi.h"

QString CalcolaQuota::Percentuale() const
{
    if (nNuovoDivore < 1 || nNuovoDivendo <= 0)
        return {};
    // The cast comes before the division: 1/3 in whole numbers would be 0, here it gives 33.333.
    return formatFloatItalian(double(nNuovoDivendo) / nNuovoDivore * 100, 3, true);
}

bool CalcolaQuota::cxButtonOKClick()
{
    // The new share is a fraction of the portion: below the whole of it.
    if (nNuovoDivendo >= nNuovoDivore) {
        Messaggio(QStringLiteral("La quota della nuova porzione deve essere inferiore alla quota "
                                 "della porzione attuale"));
        return lResult = false;
    }
    if (nNuovoDivendo <= 0) {
        Messaggio(QStringLiteral("La quota della nuova porzione deve essere maggiore di zero"));
        return lResult = false;
    }
    return lResult = true;
}
