/*
 * Composes the paragraph that describes one property from the dataset's current row. Two functions
 * build the location line and the cadastral sentence as plain strings, and ParagrafoImmobile
 * writes them with headings and spacing. Optional parts bring their own leading comma, so a
 * missing field leaves no stray punctuation. The cursor is not moved here: the caller puts it on
 * the property.
 */
#include "contracts/paragrafo_immobile.h"

#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "compose/testi_immobili.h"
#include "platform/data/dataset.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

// Short access to the row's fields. It holds only a reference, so it must not outlive the dataset,
// and it reads whichever row is current at each call.
class Campi
{
public:
    explicit Campi(const TDataSet &d) : fD(d) {}
    QString operator[](const char *nome) const { return fieldText(fD, QLatin1String(nome)); }
    qint64 importo(const char *nome) const { return fieldUnits(fD, QLatin1String(nome)); }
    bool terreno() const { return (*this)["CATASTO"] == QLatin1String("CT"); }
    bool fabbricato() const { return (*this)["CATASTO"] == QLatin1String("CF"); }

private:
    const TDataSet &fD;
};

// ", " + words + amount when the amount is above 0.
void aggiungiImporto(QString &testo, const QString &parole, qint64 importo)
{
    // A zero or negative amount adds nothing, not even its words.
    if (importo > 0)
        testo += parole + u' ' + conValuta(amountText(importo));
}

} // namespace

// With number 2, marker ". ", a building in Roma (RM), street "Via Verdi", number 5 and floor 1,
// the line reads "2. Immobile sito in Roma (RM), Via Verdi n. 5, piano 1".
QString RigaUbicazioneImmobile(const TDataSet &immobili, int nNumero, const QString &cMarcatore)
{
    const Campi i(immobili);
    QString testo = QString::number(nNumero) + cMarcatore + QStringLiteral("Immobile sito in ") +
                    MaiuscolaIniziale(i["COMUNE"]) + QStringLiteral(" (") + i["PROVINCIA"] + u')';
    appendIfSet(testo, QStringLiteral(", "), i["FRAZIONE"]);
    // Only buildings get an address: for land, UBICAZIONE holds the crop quality, which the
    // cadastral sentence prints.
    if (i.fabbricato()) {
        if (!i["UBICAZIONE"].isEmpty()) {
            testo += QStringLiteral(", ") + i["UBICAZIONE"];
            // The house number is written only after a street, since alone it would mean nothing.
            appendIfSet(testo, QStringLiteral(" n. "), i["NCIVICO"]);
        }
        appendIfSet(testo, QStringLiteral(", piano "), i["PIANO"]);
        appendIfSet(testo, QStringLiteral(", scala "), i["SCALA"]);
        appendIfSet(testo, QStringLiteral(", int. "), i["INTERNO"]);
    }
    return testo;
}

// Land on sheet 12, parcel 345, quality "seminativo" and class 2 gives "Catasto Terreni, foglio
// 12, particella 345, qualità seminativo, classe 2". Sheet and parcel are written even when empty.
QString FraseCatastaleImmobile(const TDataSet &immobili)
{
    const Campi i(immobili);
    QString testo =
        i.terreno() ? QStringLiteral("Catasto Terreni") : QStringLiteral("Catasto Fabbricati");
    testo +=
        QStringLiteral(", foglio ") + i["FOGLIO"] + QStringLiteral(", particella ") + i["MAPPALE"];
    appendIfSet(testo, QStringLiteral(", sub. "), i["SUB"]);
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", qualità "), i["UBICAZIONE"]);
    appendIfSet(testo, QStringLiteral(", categoria "), i["CATEGORIA"]);
    appendIfSet(testo, QStringLiteral(", classe "), i["CLASSE"]);
    appendIfSet(testo, QStringLiteral(", consistenza "), i["CONSISTENZA"]);
    // RENDITA serves both kinds and only its wording changes; the second income, RAL, is for land
    // alone.
    aggiungiImporto(testo,
                    i.terreno() ? QStringLiteral(", reddito dominicale")
                                : QStringLiteral(", rendita catastale"),
                    i.importo("RENDITA"));
    if (i.terreno())
        aggiungiImporto(testo, QStringLiteral(", reddito agrario"), i.importo("RAL"));
    appendIfSet(testo, QStringLiteral(", "), i["GRAFFATITESTO"]);
    appendIfSet(testo, QStringLiteral(", "), TestoQuotaImmobile(immobili));
    aggiungiImporto(testo, QStringLiteral(", valore catastale"), i.importo("VALORECATASTALE"));
    aggiungiImporto(testo, QStringLiteral(", valore normale (OMI)"), i.importo("OMIVALORE"));
    if (i.terreno())
        appendIfSet(testo, QStringLiteral(", classificato in Zona urbanistica "), i["ZONATESTO"]);
    return testo;
}

void ParagrafoImmobile(ScritturaReport &scrittura, const TDataSet &immobili, int nNumero,
                       const QString &cMarcatore, bool lLotto)
{
    // Only a property within a lot gets this extra space ahead of its location line.
    if (lLotto)
        scrittura.Lascia(Spazio::PrimaUbicazioneLotto);
    scrittura.Testo(RigaUbicazioneImmobile(immobili, nNumero, cMarcatore), Rientro::Ubicazione);
    scrittura.Lascia(Spazio::DopoUbicazione);
    const QString descrizione = fieldText(immobili, QStringLiteral("DESCRIZIONE"));
    // Without a description its heading and spacing go too, so no empty section is printed; the
    // cadastral data follow in either case.
    if (!descrizione.isEmpty()) {
        scrittura.Lascia(Spazio::PrimaDescrizione);
        scrittura.Titolo(QStringLiteral("DESCRIZIONE"), Rientro::Corpo);
        scrittura.Lascia(Spazio::DopoTitoloDescrizione);
        // The leading line break puts the text on a line below its heading.
        scrittura.Testo(CRLF + descrizione, Rientro::Corpo);
        scrittura.Lascia(Spazio::DopoDescrizione);
    }
    scrittura.Lascia(Spazio::PrimaDatiCatastali);
    scrittura.Titolo(QStringLiteral("DATI CATASTALI"), Rientro::Corpo);
    scrittura.Lascia(Spazio::DopoTitoloDatiCatastali);
    scrittura.Testo(FraseCatastaleImmobile(immobili), Rientro::Corpo);
    scrittura.Lascia(Spazio::DopoFraseCatastale);
}
