/*
 * Writes the sentences that describe the unit of a practice and the cadastral data of its
 * properties. Immobile reads the dataset's current row, and small helpers turn that row into
 * clauses carrying their own leading comma. DescrizioneImmobile walks the whole table once, stores
 * the clauses as Unita, then writes units and pertinences in two passes; DescrizioneCatastale
 * works on a single row.
 */
#include "practice/texts/descrizione_immobili.h"

#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "practice/texts/scrittura_testi.h"
#include "practice/texts/testi_fiscali.h"

#include <vector>

namespace
{

// A view on the dataset, not a copy of a row: it holds a reference, so its answers change with
// First, Next or Locate and it must not outlive the dataset.
class Immobile
{
public:
    explicit Immobile(const TDataSet &d) : fD(d) {}
    QString operator[](const char *name) const { return fieldText(fD, QLatin1String(name)); }
    qint64 importo(const char *name) const { return fieldUnits(fD, QLatin1String(name)); }
    bool terreno() const { return (*this)["CATASTO"] == QLatin1String("CT"); }

    // ", rendita catastale € ..." or, for land, ", reddito dominicale € ...".
    QString reddito() const
    {
        // Both kinds of income come from RENDITA; only the label differs. There is no test for
        // zero here: voci writes it only above zero, DescrizioneCatastale whenever income is asked
        // for.
        return (terreno() ? QStringLiteral(", reddito dominicale")
                          : QStringLiteral(", rendita catastale")) +
               u' ' + conValuta(amountText(importo("RENDITA")));
    }
    QString redditoAgrario() const
    {
        // RAL counts only for land; on other properties it is ignored even when filled.
        return terreno() && importo("RAL") > 0
                   ? QStringLiteral(", reddito agrario ") + conValuta(amountText(importo("RAL")))
                   : QString();
    }

private:
    const TDataSet &fD;
};

QString voci(const Immobile &i)
{
    QString testo;
    appendIfSet(testo, QStringLiteral(", sub. "), i["SUB"]);
    // For land, UBICAZIONE is written as the quality.
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", qualità "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", categoria "), i["CATEGORIA"]);
    appendIfSet(testo, QStringLiteral(", classe "), i["CLASSE"]);
    appendIfSet(testo, QStringLiteral(", consistenza "), i["CONSISTENZA"]);
    if (i.importo("RENDITA") > 0)
        testo += i.reddito();
    testo += i.redditoAgrario();
    appendIfSet(testo, QStringLiteral(", "), i["GRAFFATITESTO"]);
    return testo;
}

QString foglioParticella(const Immobile &i)
{
    return QStringLiteral("foglio ") + i["FOGLIO"] + QStringLiteral(", particella ") + i["MAPPALE"];
}

// The property's own description as a clause: ", " and its words on one
// line without the final stop; empty when it has none.
QString propriaDescrizione(const Immobile &i)
{
    // Line breaks become single blanks, then closing stops go one by one: "Box auto.;" gives ",
    // Box auto". A text made only of stops ends as empty, with no stray comma.
    QString testo = i["DESCRIZIONE"].simplified();
    while (!testo.isEmpty() && QStringLiteral(".,;:").contains(testo.back()))
        testo.chop(1);
    return testo.isEmpty() ? QString() : QStringLiteral(", ") + testo;
}

// The finished clauses of one property. They are kept as text because the pertinences are written
// after all the units, when the cursor has already moved on.
struct Unita {
    bool pertinenza;
    QString descrizione; // ", ..." or empty
    QString censita;     // "censita al foglio ..."
};

} // namespace

QString EsempioComposizioneImmobile()
{
    return QStringLiteral("(es. composta da cucina, soggiorno, due camere e bagno)");
}

QString DescrizioneImmobile(TPratica &pratica, bool Maiuscola, bool ConComposizione)
{
    const TDataSet &dati = pratica.ClientDataSetDATI;
    auto d = [&dati](const char *name) { return fieldText(dati, QLatin1String(name)); };
    QString testo = Maiuscola ? QStringLiteral("Unità") : QStringLiteral("unità");
    testo += QStringLiteral(" immobiliare sita nel Comune di ") + MaiuscolaIniziale(d("COMUNE")) +
             QStringLiteral(" (") + d("PROVINCIA") + u')';
    appendIfSet(testo, QStringLiteral(", "), d("FRAZIONE"));
    testo += QStringLiteral(", ") + d("INDIRIZZO");
    appendIfSet(testo, QStringLiteral(" n. "), d("NCIVICO"));
    appendIfSet(testo, QStringLiteral(", piano "), d("PIANO"));
    appendIfSet(testo, QStringLiteral(", scala "), d("SCALA"));
    appendIfSet(testo, QStringLiteral(", int. "), d("INTERNO"));
    if (ConComposizione)
        testo += QStringLiteral(", $IMMOBILE-COMPOSIZIONE$");

    // Every property is a unit of its own; one typed as a pertinence of a
    // dwelling follows the units as their pertinence, unless nothing else
    // is sold with it.
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Bound once before the loop, it follows the cursor from row to row.
    const Immobile immobile(immobili);
    std::vector<Unita> unita;
    // Stays true for an empty table, where both passes below have nothing to write and the
    // sentence ends with the address or the composition variable.
    bool lSoloPertinenze = true;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        const bool lPertinenza = immobile["TIPOLOGIA"] == TipologiaPertinenza;
        lSoloPertinenze = lSoloPertinenze && lPertinenza;
        unita.push_back({lPertinenza, propriaDescrizione(immobile),
                         QStringLiteral("censita al ") + foglioParticella(immobile) +
                             voci(immobile)});
    }
    // The skip conditions of the two passes are opposites, so each property is written exactly
    // once. With a garage typed as pertinence listed before a flat, the flat comes first and the
    // garage follows; with two garages alone, both are written here as units.
    int nUnita = 0;
    for (const Unita &u : unita) {
        if (u.pertinenza && !lSoloPertinenze)
            continue;
        // The sentence already opens with the first unit, so only later ones repeat "unità
        // immobiliare". With ConComposizione the variable stands in for the first unit's
        // description, while later units keep theirs.
        if (nUnita++ == 0)
            testo += (ConComposizione ? QString() : u.descrizione) + QStringLiteral(", ");
        else
            testo += QStringLiteral("; e unità immobiliare") + u.descrizione + QStringLiteral(", ");
        testo += u.censita;
    }
    int nPertinenze = 0;
    for (const Unita &u : unita) {
        if (!u.pertinenza || lSoloPertinenze)
            continue;
        testo += nPertinenze++ == 0 ? QStringLiteral(", con la pertinenza")
                                    : QStringLiteral(" e la pertinenza");
        // The description brings its own leading comma, so only what follows it varies: "la
        // pertinenza censita al ..." or "la pertinenza, box auto, censita al ...".
        testo += u.descrizione + (u.descrizione.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", "));
        testo += u.censita;
    }
    return testo;
}

QString DescrizioneCatastale(TDataSet &immobili, int nId, bool SenzaUbicazione, bool ConReddito)
{
    // With nId 0 the cursor is not moved; Locate runs only for another value.
    if (nId != 0 && !immobili.Locate(QStringLiteral("IDUNICO"), nId))
        return {};
    const Immobile i(immobili);
    QString testo = i["CATASTO"];
    appendIfSet(testo, QStringLiteral(", sez. "), i["SEZIONE"]);
    // SenzaUbicazione drops only the place: for land the same field is still written below as the
    // quality.
    if (!SenzaUbicazione)
        appendIfSet(testo, QStringLiteral(", "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", foglio "), i["FOGLIO"]);
    appendIfSet(testo, QStringLiteral(", particella "), i["MAPPALE"]);
    appendIfSet(testo, QStringLiteral(", sub. "), i["SUB"]);
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", qualità "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", "), i["CATEGORIA"]);
    if (ConReddito)
        testo += i.reddito() + i.redditoAgrario();
    return testo;
}
