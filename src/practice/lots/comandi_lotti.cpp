/*
 * Keeps one program-wide set of callbacks in a function-local static; registering overwrites just
 * the slots that come filled, so several callers can each supply a part, and clearing assigns a
 * set of empty functions.
 */
#include "practice/lots/comandi_lotti.h"

namespace
{

ComandiLotti &registrati()
{
    static ComandiLotti comandi;
    return comandi;
}

} // namespace

void RegistraComandiLotti(const ComandiLotti &comandi)
{
    ComandiLotti &r = registrati();
    if (comandi.VociMenuGrafico)
        r.VociMenuGrafico = comandi.VociMenuGrafico;
    if (comandi.dxDbOrgChartLOTTIDragDrop)
        r.dxDbOrgChartLOTTIDragDrop = comandi.dxDbOrgChartLOTTIDragDrop;
    if (comandi.CreaMenuLotti)
        r.CreaMenuLotti = comandi.CreaMenuLotti;
}

void AzzeraComandiLotti()
{
    registrati() = ComandiLotti();
}

const ComandiLotti &ComandiLottiRegistrati()
{
    return registrati();
}
