/*
 * Answers the calculator's lookups from constant tables and short comparisons, without reading
 * files or keeping any state that changes. A category leads through tipologieDi to its typology
 * codes and its class, while a typology code leads to a class or to a position in the equivalence
 * table. FattoreEquivalenzaOmi turns two such positions into a price factor, and FattoreK joins
 * the area and floor coefficients. Input outside the tables gets a plain fallback (empty, 0, 1 or
 * -1) instead of an error.
 */
#include "imports/omi/omi_calcolo_tabelle.h"

#include "imports/omi/omi_tipologie.h"

#include <algorithm>

namespace
{

// Both lists are separated by single spaces and split on reading, so an extra space would create
// an empty item.
struct TipologieCategoria {
    const char *categorie;
    const char *codici;
    int classe;
};

const TipologieCategoria kTipologieCategorie[] = {
    {"A/1 A/9", "13", 1},
    {"A/7 A/8", "05", 2},
    {"A/2", "01", 3},
    {"A/11", "19", 3},
    {"A/3 A/4 A/5 A/6", "06", 4},
    {"A/10", "04 14", -1},
    {"C/1", "02", -1},
    {"C/2", "03", -1},
    {"C/3", "10", -1},
    {"C/4", "18", -1},
    {"C/6", "07 08 09 15", -1},
    {"D/1", "12", -1},
    {"D/2", "17", -1},
    {"D/6", "18", -1},
    {"D/7", "11", -1},
    {"D/8", "16", -1},
};

const TipologieCategoria *tipologieDi(const QString &cCategoria)
{
    // Comparing whole items after the split keeps "A/1" from matching "A/11" or "A/10", which a
    // substring search would confuse.
    for (const TipologieCategoria &t : kTipologieCategorie)
        if (QString::fromLatin1(t.categorie).split(u' ').contains(cCategoria))
            return &t;
    return nullptr;
}

} // namespace

const std::array<PianoOmi, 6> &PianiOmi()
{
    static const std::array<PianoOmi, 6> piani{{{"1", "Seminterrato", 0},
                                                {"2", "Terreno", 0.2},
                                                {"3", "Primo", 0.4},
                                                {"4", "Intermedio", 0.5},
                                                {"5", "Ultimo", 0.8},
                                                {"6", "Attico", 1}}};
    return piani;
}

QString DescrizionePianoOmi(const QString &cPiano)
{
    for (const PianoOmi &p : PianiOmi())
        if (cPiano == QLatin1String(p.codice))
            return QString::fromLatin1(p.descrizione);
    return {};
}

QStringList PianiOmiInElenco()
{
    // This order is alphabetical by description, from Attico to Ultimo, so a renamed floor may
    // have to move here too.
    return {QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("3"),
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")};
}

double CoefficienteSuperficie(double nSuperficie)
{
    // Upper bounds are inclusive and the first match wins: 70 gives 0.8, 70.5 gives 0.5, and
    // anything above 150 gives 0.
    if (nSuperficie <= 45)
        return 1;
    if (nSuperficie <= 70)
        return 0.8;
    if (nSuperficie <= 120)
        return 0.5;
    if (nSuperficie <= 150)
        return 0.3;
    return 0;
}

double CoefficientePiano(const QString &cPiano)
{
    for (const PianoOmi &p : PianiOmi())
        if (cPiano == QLatin1String(p.codice))
            return p.k2;
    return 0;
}

double FattoreK(double nSuperficie, const QString &cPiano)
{
    // The floor weighs three times the area: 80 on floor "3" gives (0.5 + 3 * 0.4) / 4 = 0.425.
    return (CoefficienteSuperficie(nSuperficie) + 3 * CoefficientePiano(cPiano)) / 4;
}

QStringList CategorieCatastaliOmi()
{
    QStringList categorie;
    // Only the first entry spells out std::pair; the braced ones after it take their type from it.
    for (const auto &[gruppo, ultima] :
         {std::pair{'A', 11}, {'B', 8}, {'C', 7}, {'D', 12}, {'E', 12}, {'F', 6}})
        for (int i = 1; i <= ultima; ++i)
            categorie << QStringLiteral("%1/%2").arg(QLatin1Char(gruppo)).arg(i);
    return categorie;
}

QStringList TipologieCategoriaOmi(const QString &cCategoria)
{
    const TipologieCategoria *t = tipologieDi(cCategoria);
    return t ? QString::fromLatin1(t->codici).split(u' ') : QStringList();
}

int ClasseCategoriaOmi(const QString &cCategoria)
{
    const TipologieCategoria *t = tipologieDi(cCategoria);
    return t ? t->classe : -1;
}

int ClasseTipologia(const QString &cCodice)
{
    if (cCodice == QLatin1String("13"))
        return 1;
    if (cCodice == QLatin1String("05"))
        return 2;
    // These two codes share a class but hold separate positions, 3 and 4, in the equivalence
    // table, so class and position are not interchangeable.
    if (cCodice == QLatin1String("01") || cCodice == QLatin1String("19"))
        return 3;
    if (cCodice == QLatin1String("06"))
        return 4;
    return -1;
}

double CoefficienteCategoria(const QString &cCategoria)
{
    if (cCategoria == QLatin1String("A/4"))
        return 1 / 1.05;
    if (cCategoria == QLatin1String("A/5"))
        return 1 / 1.1;
    if (cCategoria == QLatin1String("A/6"))
        return 1 / 1.2;
    if (cCategoria == QLatin1String("A/8"))
        return 1.1;
    if (cCategoria == QLatin1String("A/9"))
        return 1.5;
    return 1;
}

bool CategoriaResidenziale(const QString &cCategoria)
{
    return cCategoria.startsWith(u'A') && cCategoria != QLatin1String("A/10");
}

QString CodiceTipologiaEsatto(const QString &cDescrizione)
{
    // The code is the description's place in TipologieOmi counted from 1 and padded to two digits,
    // so reordering that list changes every code after the move.
    const int i = TipologieOmi().indexOf(cDescrizione);
    return i < 0 ? QString() : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

QString DescrizioneTipologiaOmi(const QString &cCodice)
{
    bool ok = false;
    const int n = cCodice.toInt(&ok);
    // The length test refuses "1", which parses as a number but is not the two-digit form "01".
    return ok && n >= 1 && n <= TipologieOmi().size() && cCodice.size() == 2 ? TipologieOmi()[n - 1]
                                                                             : QString();
}

std::array<TOmi, 5> TabellaEquivalenzeOmi()
{
    return {{{0, 1, 1, QStringLiteral("13")},
             {0, 1, 1.2, QStringLiteral("05")},
             {0, 1.2, 1, QStringLiteral("01")},
             {0, 1, 1.2, QStringLiteral("19")},
             {0, 1.2, 1, QStringLiteral("06")}}};
}

int PosizioneEquivalenzaOmi(const std::array<TOmi, 5> &omi, const QString &cCodice)
{
    const auto it =
        std::find_if(omi.begin(), omi.end(), [&](const TOmi &t) { return t.cIDTipo == cCodice; });
    return it == omi.end() ? 0 : int(it - omi.begin()) + 1;
}

double FattoreEquivalenzaOmi(const std::array<TOmi, 5> &omi, int nDa, int nA)
{
    // At most one loop runs, and equal positions give 1. From nA 3 to nDa 1 the factor is 1.2 * 1
    // = 1.2; from nA 3 to nDa 5 it is 1 / 1 / 1.2, about 0.83. Both positions must be 1 to 5: the
    // 0 that PosizioneEquivalenzaOmi returns for an unlisted code must be caught before calling.
    double f = 1;
    for (int j = nA; j > nDa; --j)
        f *= omi[size_t(j - 1)].MultiDown;
    for (int j = nA; j < nDa; ++j)
        f /= omi[size_t(j - 1)].MultiUp;
    return f;
}
