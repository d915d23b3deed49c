#pragma once
// The sentences of the technical report that describe a property: its
// share, its town and location, its cadastral line and the rows of its
// valuation. The property chapters and the lots chapter both write them;
// the property sheets print the same valuation rows.

#include <QString>

#include <vector>

class TDataSet;
class TPratica;

// "per una quota pari a 1/2 della piena proprietà" (" dell'usufrutto" for
// the usufruct) of the current IMMOBILI row; empty while its share is not
// set (numerator or denominator missing), so no sentence reads
// "per una quota pari a /".
QString TestoQuotaImmobile(const TDataSet &immobili);
// "Roma (RM)": the town in proper case and the province.
QString ComuneImmobile(const TDataSet &dati);

// Town, hamlet, street and number, floor, staircase and flat of the current
// IMMOBILI row (street to flat only when lFabbricato).
QString LuogoImmobile(const TDataSet &immobili, bool lFabbricato);

// What the cadastral line carries besides the cadastral data.
struct PartiRigaCatastale {
    bool lQuota = true;             // ", " + the share
    bool lValoreDichiarato = false; // ", valore dichiarato € ..."
    QString cNotaQuote;             // the shares note closing the line
};
// "Catasto Fabbricati, foglio 1, particella 2, sub. 3, ..." of the current
// IMMOBILI row.
QString RigaCatastale(const TDataSet &immobili, const PartiRigaCatastale &parti);

// One row of a property's valuation as stored, amounts in decimal units,
// and the rows of a property in their order.
struct VoceValutazione {
    QString cDescrizione;
    bool lMetriQuadri = false; // surface in m², else a percentage
    qint64 nSuperficie = 0, nValoreMq = 0, nValoreTotale = 0;
};
std::vector<VoceValutazione> VociValutazione(TPratica &pratica, int nIdImmobile);

// One valuation row as the table prints it, and the rows of a property.
struct RigaValutazione {
    QString cDescrizione, cMisura, cPrezzo, cTotale;
    qint64 nTotale = 0; // decimal units
};
std::vector<RigaValutazione> RigheValutazione(TPratica &pratica, int nIdImmobile);

// "€ " and the amount with thousands points and two decimals.
QString Euro(qint64 nUnita);
