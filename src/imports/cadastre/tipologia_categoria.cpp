/*
 * Chooses a building's typology from its cadastral category: the "A/" test comes first, then three
 * exact codes, and whatever is left is TipologiaStrumentale.
 */
#include "imports/cadastre/tipologia_categoria.h"

#include "practice/texts/testi_fiscali.h"

QString TipologiaDaCategoria(const QString &cCategoria)
{
    const auto una = [&cCategoria](std::initializer_list<const char *> codici) {
        for (const char *codice : codici)
            if (cCategoria == QLatin1String(codice))
                return true;
        return false;
    };
    // Offices hold "A/1" too, and are no dwelling.
    if (cCategoria.contains(QLatin1String("A/")) && cCategoria != QLatin1String("A/10"))
        return una({"A/1", "A/8", "A/9"}) ? TipologiaLusso : TipologiaAbitativo;
    // "A/10" gets here too, matches none of these codes and ends as TipologiaStrumentale.
    if (una({"C/2", "C/6", "C/7"}))
        return TipologiaPertinenza;
    return TipologiaStrumentale;
}
