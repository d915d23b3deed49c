/*
 * Maps a property typology to the reliefs it allows and tests a relief against such a list. The
 * two functions share no state: the caller passes the list from the first to the second.
 */
#include "practice/properties/tipologie_immobile.h"

#include "practice/texts/testi_fiscali.h"

const QStringList &TipologieImmobile()
{
    static const QStringList list{
        TipologiaAbitativo,          TipologiaPertinenza,        TipologiaLusso,
        TipologiaStrumentale,        TipologiaStrumentaleTupini, TipologiaTerrenoAgricolo,
        TipologiaTerrenoEdificabile, TipologiaAltriTerreni};
    return list;
}

QStringList AgevolazioniTipologia(const QString &cTipologia)
{
    if (cTipologia.isEmpty())
        return {};
    QStringList items{QString()};
    if (cTipologia == TipologiaAbitativo || cTipologia == TipologiaPertinenza)
        items << AgevolazionePrimaCasa << AgevolazioneCulturaleVincolato;
    else if (cTipologia == TipologiaAltriTerreni)
        items << AgevolazioneVincoloPaesaggistico;
    else if (cTipologia == TipologiaTerrenoEdificabile)
        items << AgevolazioneEdiliziaResidenziale << AgevolazionePianiRecupero;
    return items;
}

bool AgevolazioneAmmessa(const QString &cAgevolazione, const QStringList &aAgevolazioni)
{
    // An empty relief is excluded first because contains() is true for an empty text. The newline
    // keeps a match from spanning two items: with "AB" and "CD", "BC" is not found, while part of
    // an item, such as "A", is.
    return !cAgevolazione.isEmpty() &&
           aAgevolazioni.join(QLatin1Char('\n')).contains(cAgevolazione);
}
