/*
 * Keeps one calculator for the whole program; registering again replaces it, and callers test it
 * before use.
 */
#include "practice/hooks/aggancio_valore_omi.h"

namespace
{

CalcoloValoreOMI &registrato()
{
    static CalcoloValoreOMI calcolo;
    return calcolo;
}

} // namespace

void RegistraCalcoloValoreOMI(CalcoloValoreOMI calcolo)
{
    registrato() = std::move(calcolo);
}

const CalcoloValoreOMI &CalcoloValoreOMIRegistrato()
{
    return registrato();
}
