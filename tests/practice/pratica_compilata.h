/*
 * Writes a fixed set of sample rows into the tables of an open practice. Two small helpers do the
 * writing, one by appending a row and the other by editing the first row, and both set fields by
 * name and skip names the table lacks. compilaPratica calls them table by table; the valuation
 * detail has to come after the properties, because it needs the id of the first one. Tests depend
 * on the order and figures of these rows, so changing a value here can break expectations
 * elsewhere.
 */
#pragma once
// Fills an open practice with the rows a user would have typed on every
// page: the practice's own data, parties on both sides, properties, the
// report lists, payments and valuation rows. Shared by the layout tests,
// the page screenshots and the benchmarks.

#include "practice/document/pratica.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

using ValoriRiga = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends one row and posts it, leaving the cursor on it, so a caller can read the new row's
// fields straight away. FindField gives null for a name the table does not have and that value is
// dropped, so a mistyped name leaves its field unset without an error.
inline void aggiungiRiga(TDataSet &d, ValoriRiga valori)
{
    d.Append();
    for (const auto &[campo, valore] : valori)
        if (TField *f = d.FindField(QLatin1String(campo)))
            f->SetAsVariant(valore);
    d.Post();
}

// Overwrites fields of the first row and leaves the rest of it alone. It suits tables that keep a
// single row, and it needs that row to exist, since it edits and never appends.
inline void scriviDati(TDataSet &d, ValoriRiga valori)
{
    d.First();
    d.Edit();
    for (const auto &[campo, valore] : valori)
        if (TField *f = d.FindField(QLatin1String(campo)))
            f->SetAsVariant(valore);
    d.Post();
}

// Expects a practice that is already open, with its tables active and the main data row present.
// nImmobili sets how many properties are added. Calling it twice would append the parties,
// properties and other rows a second time, while the main data would just be overwritten.
inline void compilaPratica(TPratica &p, int nImmobili = 4)
{
    // Names ending in 1 belong to the proposal and those ending in 2 to the preliminary contract.
    // The two sides have different prices, 250000 and 245000, so a test can tell which one an
    // editor is showing.
    scriviDati(p.ClientDataSetDATI,
               {{"COMUNE", "Lucca"},
                {"PROVINCIA", "LU"},
                {"CAP", "55100"},
                {"CODICECOMUNE", "E715"},
                {"FRAZIONE", "Sant'Anna"},
                {"INDIRIZZO", "Via del Fosso"},
                {"NCIVICO", "12"},
                {"PIANO", "2"},
                {"DESCRIZIONEFASCICOLO", "Compravendita Rossi - Bianchi"},
                {"NOTE", "Pratica di prova con tutte le pagine compilate."},
                {"LUOGOSTIPULA1", "Lucca"},
                {"DATASTIPULA1", QDate(2026, 3, 2)},
                {"PREZZO1", 250000.0},
                {"CAPARRAIMPORTO1", 10000.0},
                {"CAPARRAMEZZO1", "Assegno circolare"},
                {"DATASCADENZAPROPOSTA", QDate(2026, 3, 20)},
                {"LUOGOSTIPULA2", "Lucca"},
                {"DATASTIPULA2", QDate(2026, 4, 10)},
                {"PREZZO2", 245000.0},
                {"CAPARRAIMPORTO2", 25000.0},
                {"CAPARRAMEZZO2", "Bonifico bancario"},
                {"DATAPREVISTAATTO2", QDate(2026, 7, 1)},
                {"UFFICIO2", "Lucca"},
                {"CODICEUFFICIO2", "TDL"},
                {"NUMEROPAGINEDOC2", 6},
                {"NUMEROCOPIEDOC2", 2},
                {"IMMOBILIDESCRIZIONECONFINI", "Appartamento al secondo piano con cantina."}});
    // Four parties follow, two with TIPO 1 and two with TIPO 2. This one has birth, tax code and
    // residence filled in.
    aggiungiRiga(p.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                           {"COGNOME-RAGSOC", "Rossi"},
                                           {"NOME", "Mario"},
                                           {"NATURA", "PERSONA FISICA"},
                                           {"SESSO", "MASCHILE"},
                                           {"LDINAS", "Lucca"},
                                           {"PDINAS", "LU"},
                                           {"DDINAS", QDate(1961, 5, 14)},
                                           {"CODFIS", "RSSMRA61E14E715X"},
                                           {"LDIRES", "Lucca"},
                                           {"PDIRES", "LU"},
                                           {"IDIRES", "Via Roma"},
                                           {"NCIVICODIRES", "3"},
                                           {"SCIVILE", "Coniugato"}});
    // Deliberately sparse next to the row above: birth data and tax code stay empty, so pages also
    // meet a party with gaps.
    aggiungiRiga(p.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                           {"COGNOME-RAGSOC", "Verdi"},
                                           {"NOME", "Anna"},
                                           {"NATURA", "PERSONA FISICA"},
                                           {"SESSO", "FEMMINILE"},
                                           {"LDIRES", "Pisa"}});
    // Of the TIPO 2 rows the natural person comes first and the company second. The page tests
    // select them by row number, so this order has to stay.
    aggiungiRiga(p.ClientDataSetSOGGETTI, {{"TIPO", 2},
                                           {"COGNOME-RAGSOC", "Bianchi"},
                                           {"NOME", "Luca"},
                                           {"NATURA", "PERSONA FISICA"},
                                           {"SESSO", "MASCHILE"},
                                           {"LDIRES", "Viareggio"},
                                           {"AGEVOLAZIONE", "REQUISITI PER AGEVOLAZIONI PRIMA CASA"}});
    aggiungiRiga(p.ClientDataSetSOGGETTI, {{"TIPO", 2},
                                           {"COGNOME-RAGSOC", "Immobiliare Serchio S.r.l."},
                                           {"NATURA", "PERSONA GIURIDICA"},
                                           {"LSEDELEG", "Lucca"},
                                           {"CAPSOC", 10000.0}});
    // With k = 2 the row gets ORDINE 3, MAPPALE 402 and VALORESTIMATO 180002. Adding k makes each
    // row recognisable by its values.
    for (int k = 0; k < nImmobili; ++k) {
        // Every fourth property is a land parcel: k = 3, then 7 and so on. With the default of
        // four properties it is the last one. It has CT as its cadastre and neither SUB nor
        // CATEGORIA.
        const bool terreno = k % 4 == 3;
        aggiungiRiga(p.ClientDataSetIMMOBILI, {{"ORDINE", k + 1},
                                               {"CATASTO", terreno ? "CT" : "CF"},
                                               {"FOGLIO", "12"},
                                               {"MAPPALE", QString::number(400 + k)},
                                               {"SUB", terreno ? "" : "3"},
                                               {"CATEGORIA", terreno ? "" : "A/2"},
                                               {"CLASSE", "3"},
                                               {"CONSISTENZA", "5,5 vani"},
                                               {"RENDITA", 726.38 + k},
                                               {"VALORECATASTALE", 91523.88 + k},
                                               {"VALORESTIMATO", 180000.0 + k},
                                               {"DIRITTO", "PIENA PROPRIETA'"},
                                               {"COMUNE", "Lucca"},
                                               {"PROVINCIA", "LU"},
                                               {"UBICAZIONE", "Via del Fosso"},
                                               {"TIPOLOGIA", "IMMOBILE ABITATIVO"}});
    }
    // The loop leaves the cursor on the last property, so it is moved back to tie the detail row
    // to the first.
    p.ClientDataSetIMMOBILI.First();
    // No row above sets IDUNICO. It is read back here because the value is assigned when the row
    // is added and cannot be assumed.
    const int idImmobile = p.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger();
    // The total agrees with its factors: 95 square metres at 1800 make 171000. It differs from the
    // property's own estimate of 180000, so the two figures cannot be confused in a check.
    aggiungiRiga(p.ClientDataSetDETTAGLIOVALUTAZIONE, {{"IDIMMOBILE", idImmobile},
                                                       {"ORDINE", 1},
                                                       {"DESCRIZIONE", "Abitazione"},
                                                       {"UNITAMISURA", "mq"},
                                                       {"SUPERFICIE", 95.0},
                                                       {"VALOREMQ", 1800.0},
                                                       {"VALORETOTALE", 171000.0}});
    // One payment for each TIPO. The second also fills the registration fields, which the first
    // leaves empty.
    aggiungiRiga(
        p.ClientDataSetACCONTI,
        {{"TIPO", 1}, {"DATA", QDate(2026, 3, 2)}, {"IMPORTO", 5000.0}, {"MEZZO", "Assegno"}});
    aggiungiRiga(p.ClientDataSetACCONTI, {{"TIPO", 2},
                                          {"DATA", QDate(2026, 4, 10)},
                                          {"IMPORTO", 15000.0},
                                          {"MEZZO", "Bonifico"},
                                          {"SOGGETTOREGISTRO", true},
                                          {"IMPOSTA", 450.0}});
    // The two mortgage rows differ in TIPO, and each has ORDINE 1 because the numbering starts
    // again within a type. A page tab shows one type, so its first row tells which tab is active.
    aggiungiRiga(p.ClientDataSetIPOCATASTALE,
                 {{"TIPO", 1},
                  {"ORDINE", 1},
                  {"DATA", QDate(2025, 11, 3)},
                  {"DESCRIZIONE", "Planimetria catastale dell'abitazione"}});
    aggiungiRiga(p.ClientDataSetIPOCATASTALE, {{"TIPO", 2},
                                               {"ORDINE", 1},
                                               {"DATA", QDate(2025, 11, 3)},
                                               {"DESCRIZIONE", "Visura storica per immobile"}});
    aggiungiRiga(p.ClientDataSetURBANISTICA, {{"ORDINE", 1},
                                              {"TIPOPRATICAEDILIZIA", "Concessione edilizia"},
                                              {"NUMEROPRATICAEDILIZIA", "145/88"},
                                              {"DATAPRATICAEDILIZIA", QDate(1988, 6, 1)}});
    // The registration office, date and number are filled because the deeds list composes a
    // sentence from them.
    aggiungiRiga(p.ClientDataSetATTI, {{"ORDINE", 1},
                                       {"TIPOLOGIA", "Compravendita"},
                                       {"NOTAIONOME", "Dott. Neri"},
                                       {"NOTAIOCOMUNE", "Lucca"},
                                       {"NOTAIODATA", QDate(1995, 2, 17)},
                                       {"REGISTRATOPRESSO", "Lucca"},
                                       {"REGISTRATODATA", QDate(1995, 3, 1)},
                                       {"REGISTRATONUM", "812"}});
    aggiungiRiga(p.ClientDataSetCERTIFICAZIONI,
                 {{"ORDINE", 1},
                  {"TIPOLOGIA", "Attestato di prestazione energetica"},
                  {"REDATTORE", "Ing. Gialli"},
                  {"DATA", QDate(2025, 10, 9)}});
    aggiungiRiga(p.ClientDataSetALTRO,
                 {{"ORDINE", 1}, {"DESCRIZIONE", "Regolamento condominiale"}});
    aggiungiRiga(p.ClientDataSetVINCOLI, {{"ORDINE", 1}, {"DESCRIZIONE", "Vincolo paesaggistico"}});
    aggiungiRiga(p.ClientDataSetSERVITU,
                 {{"ORDINE", 1}, {"TIPOLOGIA", "Esistente"}, {"DESCRIZIONE", "Servitù di passo"}});
    aggiungiRiga(p.ClientDataSetDICHIARAZIONEPARTI,
                 {{"ORDINE", 1}, {"DESCRIZIONE", "Le parti dichiarano che l'immobile è libero."}});
    aggiungiRiga(p.ClientDataSetDOCFOTO, {{"ORDINE", 1},
                                          {"DATA", QDate(2025, 11, 5)},
                                          {"CODICEALLEGATO", "F1"},
                                          {"NOTE", "Prospetto sud"}});
    aggiungiRiga(
        p.ClientDataSetSOPRALLUOGHI,
        {{"ORDINE", 1}, {"DATA", QDate(2025, 11, 5)}, {"NOTE", "Rilievo dell'abitazione"}});
    // scriviDati can only edit an existing row, so the print options are filled when the table has
    // one and are otherwise left empty.
    p.ClientDataSetOPZIONISTAMPA.First();
    if (!p.ClientDataSetOPZIONISTAMPA.IsEmpty())
        scriviDati(p.ClientDataSetOPZIONISTAMPA,
                   {{"TITOLO1", "Relazione tecnica"}, {"INTESTAZIONE", "Studio tecnico Morvel"}});
}
