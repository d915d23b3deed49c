/*
 * Turns the fields of a property's current row into the Italian phrases of the report. Optional
 * parts are added together with their separator, so an empty field or an amount that is not
 * positive leaves no stray comma. Smaller phrases feed larger ones: the location starts from the
 * town, and the cadastral line can take in the share. The valuation rows are read through a
 * separate cursor, so the practice's own position does not move.
 */
#include "compose/testi_immobili.h"

#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/shares/quote.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

QString campo(const TDataSet &d, const char *cNome)
{
    return fieldText(d, QLatin1String(cNome));
}

// cParole brings its own leading comma, so a zero or negative amount leaves out the whole phrase.
void aggiungiImporto(QString &cTesto, const QString &cParole, const TDataSet &d, const char *cNome)
{
    const qint64 nImporto = fieldUnits(d, QLatin1String(cNome));
    if (nImporto > 0)
        cTesto += cParole + u' ' + Euro(nImporto);
}

} // namespace

QString Euro(qint64 nUnita)
{
    return conValuta(amountText(nUnita));
}

QString TestoQuotaImmobile(const TDataSet &immobili)
{
    // toInt gives 0 for empty or non-numeric text, so a missing number fails the same test as a
    // zero: "1" and "2" give "1/2", while "1" and an empty field give no phrase.
    const int nDivendo = campo(immobili, "DIVENDO").toInt();
    const int nDivore = campo(immobili, "DIVORE").toInt();
    if (nDivendo < 1 || nDivore < 1)
        return {};
    QString cTesto = QStringLiteral("per una quota pari a ") + QString::number(nDivendo) + u'/' +
                     QString::number(nDivore);
    const QString cDiritto = campo(immobili, "DIRITTO");
    if (cDiritto == DirittoUsufrutto)
        return cTesto + QStringLiteral(" dell'usufrutto");
    // Lower case has to come first, because the replacement looks for a small a: "PIENA
    // PROPRIETA'" becomes "piena proprieta'" and then "piena proprietà".
    return cTesto + QStringLiteral(" della ") +
           cDiritto.toLower().replace(QStringLiteral("a'"), QStringLiteral("à"));
}

QString ComuneImmobile(const TDataSet &dati)
{
    return MaiuscolaIniziale(campo(dati, "COMUNE")) + QStringLiteral(" (") +
           campo(dati, "PROVINCIA") + u')';
}

QString LuogoImmobile(const TDataSet &immobili, bool lFabbricato)
{
    QString cTesto = ComuneImmobile(immobili);
    appendIfSet(cTesto, QStringLiteral(", "), campo(immobili, "FRAZIONE"));
    // Land stops here: in its rows UBICAZIONE holds the quality that RigaCatastale prints, not a
    // street.
    if (!lFabbricato)
        return cTesto;
    const QString cVia = campo(immobili, "UBICAZIONE");
    // The street number is written only after a street; floor, staircase and flat do not depend on
    // it.
    if (!cVia.isEmpty()) {
        cTesto += QStringLiteral(", ") + cVia;
        appendIfSet(cTesto, QStringLiteral(" n. "), campo(immobili, "NCIVICO"));
    }
    appendIfSet(cTesto, QStringLiteral(", piano "), campo(immobili, "PIANO"));
    appendIfSet(cTesto, QStringLiteral(", scala "), campo(immobili, "SCALA"));
    appendIfSet(cTesto, QStringLiteral(", int. "), campo(immobili, "INTERNO"));
    return cTesto;
}

QString RigaCatastale(const TDataSet &immobili, const PartiRigaCatastale &parti)
{
    // Any value other than "CT" is described as a building.
    const bool lTerreno = campo(immobili, "CATASTO") == QLatin1String("CT");
    QString cTesto =
        lTerreno ? QStringLiteral("Catasto Terreni") : QStringLiteral("Catasto Fabbricati");
    cTesto += QStringLiteral(", foglio ") + campo(immobili, "FOGLIO") +
              QStringLiteral(", particella ") + campo(immobili, "MAPPALE");
    appendIfSet(cTesto, QStringLiteral(", sub. "), campo(immobili, "SUB"));
    if (lTerreno)
        appendIfSet(cTesto, QStringLiteral(", qualità "), campo(immobili, "UBICAZIONE"));
    appendIfSet(cTesto, QStringLiteral(", categoria "), campo(immobili, "CATEGORIA"));
    appendIfSet(cTesto, QStringLiteral(", classe "), campo(immobili, "CLASSE"));
    appendIfSet(cTesto, QStringLiteral(", consistenza "), campo(immobili, "CONSISTENZA"));
    // RENDITA serves both registers and only its wording changes; the second income, RAL, is read
    // for land alone.
    aggiungiImporto(cTesto,
                    lTerreno ? QStringLiteral(", reddito dominicale")
                             : QStringLiteral(", rendita catastale"),
                    immobili, "RENDITA");
    if (lTerreno)
        aggiungiImporto(cTesto, QStringLiteral(", reddito agrario"), immobili, "RAL");
    appendIfSet(cTesto, QStringLiteral(", "), campo(immobili, "GRAFFATITESTO"));
    // An unset share comes back empty, so no comma is added for it.
    if (parti.lQuota)
        appendIfSet(cTesto, QStringLiteral(", "), TestoQuotaImmobile(immobili));
    aggiungiImporto(cTesto, QStringLiteral(", valore catastale"), immobili, "VALORECATASTALE");
    if (parti.lValoreDichiarato)
        aggiungiImporto(cTesto, QStringLiteral(", valore dichiarato"), immobili,
                        "VALOREDICHIARATO");
    aggiungiImporto(cTesto, QStringLiteral(", valore normale (OMI)"), immobili, "OMIVALORE");
    if (lTerreno)
        appendIfSet(cTesto, QStringLiteral(", classificato in Zona urbanistica "),
                    campo(immobili, "ZONATESTO"));
    // The note is joined as it stands, so the caller must include any separator it needs.
    return cTesto + parti.cNotaQuote;
}

std::vector<RigaValutazione> RigheValutazione(TPratica &pratica, int nIdImmobile)
{
    std::vector<RigaValutazione> righe;
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // With the valuation dataset closed the property simply has no rows.
    if (!dettaglio.Active())
        return righe;
    // A clone, so that the rows of every property are reached whatever
    // property the practice window shows.
    TClientDataSet cursore;
    cursore.CloneCursor(&dettaglio, true);
    // The index must be set before the range, which matches on its first field, IDIMMOBILE. Within
    // the property, rows follow ORDINE, and equal values are settled by IDUNICO.
    cursore.SetIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    cursore.SetRange({nIdImmobile}, {nIdImmobile});
    for (cursore.First(); !cursore.Eof(); cursore.Next()) {
        RigaValutazione riga;
        riga.cDescrizione = campo(cursore, "DESCRIZIONE");
        const QString cSuperficie = amountText(fieldUnits(cursore, QStringLiteral("SUPERFICIE")));
        const QString cPrezzo = amountText(fieldUnits(cursore, QStringLiteral("VALOREMQ")));
        // A row in "mq" reads as a surface at a unit price, such as "m² 120,00" and "a € 1.500,00
        // = "; other rows read as a percentage of an amount, such as "50,00%" and "di € 1.500,00 =
        // ".
        if (campo(cursore, "UNITAMISURA") == QLatin1String("mq")) {
            riga.cMisura = QStringLiteral("m² ") + cSuperficie;
            riga.cPrezzo = QStringLiteral("a ") + conValuta(cPrezzo) + QStringLiteral(" = ");
        } else {
            riga.cMisura = cSuperficie + u'%';
            riga.cPrezzo = QStringLiteral("di ") + conValuta(cPrezzo) + QStringLiteral(" = ");
        }
        // The total is the stored one, not worked out from the two figures before it.
        riga.nTotale = fieldUnits(cursore, QStringLiteral("VALORETOTALE"));
        riga.cTotale = Euro(riga.nTotale);
        righe.push_back(riga);
    }
    return righe;
}
