/*
 * Holds one program-wide set of calculations and wraps the rebuilding of the deals with its
 * question to the user.
 */
#include "practice/hooks/calcoli_pratica.h"

#include "common/messaggi.h"

namespace
{

CalcoliPratica &registrati()
{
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

bool RicostruisciNegozi(TPratica &pratica)
{
    const CalcoliPratica &calcoli = registrati();
    if (!calcoli.CreaNegozi)
        return false;
    // The question is asked only when CreaNegozi returns false; a Yes then turns that into true,
    // and the untyped properties stay out.
    return calcoli.CreaNegozi(pratica) ||
           DomandaSiNo(QStringLiteral("Per uno o più immobili non è stata specificata la "
                                      "tipologia. Questi immobili sono stati esclusi dal calcolo "
                                      "delle imposte. Continuare?"),
                       platform::Button::No);
}
