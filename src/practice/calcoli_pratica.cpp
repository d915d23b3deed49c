/*
 * Keeps one program-wide set of calculation callbacks, replaced as a whole by each registration
 * and handed out read-only.
 */
#include "practice/calcoli_pratica.h"

namespace
{

CalcoliPratica &registrati()
{
    // Built at the first call, so registering does not depend on the order in which static objects
    // are initialised.
    static CalcoliPratica calcoli;
    return calcoli;
}

} // namespace

void RegistraCalcoliPratica(const CalcoliPratica &calcoli)
{
    registrati() = calcoli;
}

const CalcoliPratica &CalcoliPraticaRegistrati()
{
    return registrati();
}
