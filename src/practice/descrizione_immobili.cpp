/*
 * Builds Italian descriptions of property from the datasets of a practice. DescrizioneImmobile
 * writes the address from DATI and then goes through the IMMOBILI records, while
 * DescrizioneCatastale describes a single record. Both read the fields through Immobile, which
 * decides between the wording for land and the one for buildings. The pieces bring their own
 * leading separator, so they can be joined in sequence and left out one by one.
 */
#include "practice/descrizione_immobili.h"

#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "practice/text_output.h"

namespace
{

// Holds a reference to the dataset and no values: each read returns the field of the record
// current at that moment, so one object serves a whole loop.
class Immobile
{
public:
    explicit Immobile(const TDataSet &d) : fD(d) {}
    QString operator[](const char *name) const { return fieldText(fD, QLatin1String(name)); }
    qint64 importo(const char *name) const { return fieldUnits(fD, QLatin1String(name)); }
    // "CT" alone means land; any other value, an empty one included, gets the building wording.
    bool terreno() const { return (*this)["CATASTO"] == QLatin1String("CT"); }

    // ", rendita catastale € ..." or, for land, ", reddito dominicale € ...".
    QString reddito() const
    {
        // The same field, RENDITA, holds the amount in both cases; only its label changes.
        return (terreno() ? QStringLiteral(", reddito dominicale")
                          : QStringLiteral(", rendita catastale")) +
               u' ' + conValuta(amountText(importo("RENDITA")));
    }
    QString redditoAgrario() const
    {
        // Empty for buildings and for amounts of zero or less, so callers can append it without a
        // test.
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
    // For land, UBICAZIONE is written as the quality of the soil.
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", qualità "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", categoria "), i["CATEGORIA"]);
    appendIfSet(testo, QStringLiteral(", classe "), i["CLASSE"]);
    appendIfSet(testo, QStringLiteral(", consistenza "), i["CONSISTENZA"]);
    // The agricultural income below has its own test, so land with no RENDITA can still show it.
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

} // namespace

QString DescrizioneImmobile(TPratica &pratica, bool Maiuscola)
{
    const TDataSet &dati = pratica.ClientDataSetDATI;
    auto d = [&dati](const char *name) { return fieldText(dati, QLatin1String(name)); };
    QString testo = Maiuscola ? QStringLiteral("Unità") : QStringLiteral("unità");
    // Town, province and street are written unconditionally; the optional parts of the address go
    // through appendIfSet.
    testo += QStringLiteral(" immobiliare sita nel Comune di ") + MaiuscolaIniziale(d("COMUNE")) +
             QStringLiteral(" (") + d("PROVINCIA") + u')';
    appendIfSet(testo, QStringLiteral(", "), d("FRAZIONE"));
    testo += QStringLiteral(", ") + d("INDIRIZZO");
    appendIfSet(testo, QStringLiteral(" n. "), d("NCIVICO"));
    appendIfSet(testo, QStringLiteral(", piano "), d("PIANO"));
    appendIfSet(testo, QStringLiteral(", scala "), d("SCALA"));
    appendIfSet(testo, QStringLiteral(", int. "), d("INTERNO"));
    // Written literally, as a marker in the finished sentence; the composition is not known here.
    testo += QStringLiteral(", $IMMOBILE-COMPOSIZIONE$");

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const Immobile immobile(immobili);
    const int n = immobili.RecordCount();
    if (n == 1) {
        // A single record is read where the cursor stands, without moving it. With no records the
        // sentence ends at the marker.
        testo += QStringLiteral(", censita al ") + foglioParticella(immobile) + voci(immobile);
    } else if (n > 1) {
        testo += QStringLiteral(", così censita:");
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            if (immobili.RecNo() > 1)
                testo += QStringLiteral(", ");
            testo += u' ' + foglioParticella(immobile) + voci(immobile);
        }
    }
    return testo;
}

QString DescrizioneCatastale(TDataSet &immobili, int nId, bool SenzaUbicazione, bool ConReddito)
{
    // With nId 0 no search is made and the cursor stays put; otherwise Locate moves it to the
    // record described.
    if (nId != 0 && !immobili.Locate(QStringLiteral("IDUNICO"), nId))
        return {};
    const Immobile i(immobili);
    QString testo = i["CATASTO"];
    appendIfSet(testo, QStringLiteral(", sez. "), i["SEZIONE"]);
    // SenzaUbicazione drops the field here only: for land it still appears further on as the
    // quality.
    if (!SenzaUbicazione)
        appendIfSet(testo, QStringLiteral(", "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", foglio "), i["FOGLIO"]);
    appendIfSet(testo, QStringLiteral(", particella "), i["MAPPALE"]);
    appendIfSet(testo, QStringLiteral(", sub. "), i["SUB"]);
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", qualità "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", "), i["CATEGORIA"]);
    // The caller alone decides about the income: there is no test for an amount above zero, as
    // there is in voci.
    if (ConReddito)
        testo += i.reddito() + i.redditoAgrario();
    return testo;
}
