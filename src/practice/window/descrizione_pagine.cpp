/*
 * Describes the pages of the practice window as constant data: the title of a page, its lists, its
 * groups of fields and its tabs. The tables build from the bottom up: columns feed lists, fields
 * feed groups, groups may feed tabs, and kPagine ties the result to a page value. Callers walk the
 * whole table with DescrizioniPagine or fetch one row with DescrizionePagina. Fields, tables and
 * controls are named by text, so a misspelt name still compiles. Some arrays serve several pages,
 * and an edit to one of those shows on each page that uses it.
 */
#include "practice/window/descrizione_pagine.h"

#include <algorithm>

namespace
{

using E = TEditoreCampo;
using P = TPaginaPratica;

// The cadastral-value macro: the fields it reads, the value it writes and
// its gate; every editor of a field it reads carries it, so leaving any of
// them computes the value again.
constexpr const char *kValoreCatastale =
    "CALCOLAVALOREIMMOBILE;CATASTO;CATEGORIA;RENDITA;DIRITTO;DIVENDO;DIVORE;ETA;AGEVOLAZIONI;"
    "VALORECATASTALE;CALVALORECATASTALE";

// The reliefs a party may claim, after the empty item; the tax rating tells
// them apart by these texts.
constexpr const char *kAgevolazioniSoggetto =
    "|REQUISITI PER AGEVOLAZIONI PRIMA CASA|IMPRENDITORE AGRICOLO (COLTIVATORE DIRETTO)|"
    "IMPRENDITORE AGRICOLO (NON COLTIVATORE DIRETTO)|"
    "COLTIVATORE DIRETTO O I.A.P. (CON AGEVOLAZIONI P.P.C.)|"
    "COLTIVATORE DIRETTO O I.A.P. (SENZA AGEVOLAZIONI P.P.C.)|GIOVANE IMPRENDITORE AGRICOLO";

// General data of the practice.
const TCampoPagina kPratica[] = {
    {"TIPOCONTRATTO", "Tipo di pratica:", E::Tipo},
    {"DESCRIZIONEFASCICOLO", "Descrizione fascicolo:", E::Testo, nullptr, nullptr, true},
};
// A macro string holds the macro's name and then its fields, parted by semicolons. The place fills
// in two steps: COMUNE carries TROVAPROVINCIA, which ends in PROVINCIA, and PROVINCIA carries
// TROVACAP, which ends in CAP. The second macro names COMUNE again, not the province, so the
// postal code depends on the town.
const TCampoPagina kUbicazionePratica[] = {
    {"COMUNE", "Comune:", E::Comune, nullptr, "TROVAPROVINCIA;COMUNE;PROVINCIA"},
    {"PROVINCIA", "Provincia:", E::Testo, nullptr, "TROVACAP;COMUNE;CAP"},
    {"CAP", "C.A.P.:"},
    {"CODICECOMUNE", "Codice catastale:"},
};
// The order of the entries is their order on the form. GroupINDIRIZZO asks for three pairs a row,
// so these six fill two rows: Frazione, Indirizzo and N. civico, then Piano, Scala and Interno. A
// field put in the middle shifts those after it.
const TCampoPagina kIndirizzoPratica[] = {
    {"FRAZIONE", "Frazione:"}, {"INDIRIZZO", "Indirizzo:"}, {"NCIVICO", "N. civico:"},
    {"PIANO", "Piano:"},       {"SCALA", "Scala:"},         {"INTERNO", "Interno:"},
};
// The caption of a check box has no colon, while the captions of the other editors end in one; the
// tables below keep to this.
const TCampoPagina kLocazione[] = {
    {"IMMOBILELOCATO", "Immobile locato", E::Spunta},
    {"DATASCADENZALOCAZIONE", "Scadenza contratto di locazione:", E::Data},
};
// These texts belong to the practice as a whole: their group names DATI, not IMMOBILI, so there is
// one set of them however many properties the list holds.
const TCampoPagina kDatiImmobili[] = {
    {"IMMOBILIDESCRIZIONECONFINI", "Descrizione e confini:", E::Memo},
    {"IMMOBILISTATO", "Stato di conservazione:", E::Memo},
    {"IMMOBILIIMPIANTI", "Impianti tecnologici:", E::Memo},
    {"IMMOBILIPARTICOMUNI", "Parti comuni:", E::Memo},
};
// NOTE is a field name in several tables, so it means nothing by itself: here GroupNOTE places it
// in DATI, while the detail groups of other pages use the same name for the note of a row.
const TCampoPagina kNotePratica[] = {
    {"NOTE", "Note:", E::Memo},
    {"NOTEFINALI", "Note finali:", E::Memo},
};
// The page has no list, so there is no current row for a group to follow, and each group names
// DATI as its table.
const TGruppoPagina kGruppiDatiGenerali[] = {
    {"GroupPRATICA", "Pratica", "DATI", kPratica},
    {"GroupUBICAZIONE", "Ubicazione degli immobili", "DATI", kUbicazionePratica},
    {"GroupINDIRIZZO", "Indirizzo", "DATI", kIndirizzoPratica, 3},
    {"GroupLOCAZIONE", "Locazione", "DATI", kLocazione},
    {"GroupDATIIMMOBILI", "Dati generali degli immobili", "DATI", kDatiImmobili},
    {"GroupNOTE", "Note", "DATI", kNotePratica},
};

// Parties.
const TColonnaElenco kColonneSoggetti[] = {
    {"COGNOME-RAGSOC", "Cognome / Ragione sociale", 220},
    {"NOME", "Nome", 140},
    {"CODFIS", "Codice fiscale", 150},
    {"LDIRES", "Residenza", 160},
};
// One list serves DantiCausa, AventiCausa and Soggetti. Nothing in this entry tells the sides
// apart: only the page value in kPagine differs, so a column added for one side shows on the other
// two pages as well.
const TElencoPagina kElenchiSoggetti[] = {
    {"cxGridSOGGETTI", "Elenco dei soggetti", "SOGGETTI", kColonneSoggetti}};
// CODFIS carries CALCOLACF, which names the fields the code is made from, then CODFIS itself, the
// check box CALCCODICE and the province of birth. PDINAS has no macro, since no postal code of
// birth is kept. PARENTELA uses items of the form code=text: "=" is the empty choice and
// "1=Fratello o sorella" pairs 1 with its text, five items in all. Item 2 runs over two string
// literals, so the space that ends the first one is part of the text.
const TCampoPagina kAnagrafica[] = {
    {"NATURA", "Natura:", E::Scelta, "PERSONA FISICA|PERSONA GIURIDICA"},
    {"SESSO", "Sesso:", E::Scelta, "MASCHILE|FEMMINILE"},
    {"COGNOME-RAGSOC", "Cognome / Rag. sociale:"},
    {"NOME", "Nome:"},
    {"LDINAS", "Luogo di nascita:", E::Comune, nullptr, "TROVAPROVINCIA;LDINAS;PDINAS"},
    {"PDINAS", "Provincia:"},
    {"DDINAS", "Data di nascita:", E::Data},
    {"SCIVILE", "Stato civile:"},
    {"CODFIS", "Codice fiscale:", E::Testo, nullptr,
     "CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE;PDINAS"},
    {"CALCCODICE", "Calcola il codice fiscale", E::Spunta},
    {"PIVA", "Partita I.V.A.:"},
    {"TIPODOCCCF", "Documento:", E::SolaLettura},
    {"TELEFONO", "Telefono:"},
    {"EMAIL", "E-mail:"},
    {"AGEVOLAZIONE", "Agevolazione:", E::Scelta, kAgevolazioniSoggetto},
    {"PARENTELA", "Grado di parentela:", E::Scelta,
     "=|0=Coniuge o parente in linea retta|1=Fratello o sorella|"
     "2=Altro parente fino al 4° grado, affine in linea retta o affine in linea collaterale "
     "fino al 3° grado|3=Altro soggetto"},
    {"RICHIEDENTE", "Richiedente/firmatario", E::Spunta},
    {"COMMITTENTE", "Committente/affidatario", E::Spunta},
};
// The null table marks a group that shows the current row of the page's list instead of a table of
// its own; the detail groups of the other list pages do the same.
const TGruppoPagina kGruppiSoggetto[] = {
    {"GroupANAGRAFICA", "Dati anagrafici", nullptr, kAnagrafica},
};
// The same two steps as for the place of the practice, on the residence fields: LDIRES leads to
// PDIRES, and PDIRES with LDIRES leads to CAPDIRES. The three names must change together, here and
// inside the macro strings.
const TCampoPagina kResidenza[] = {
    {"LDIRES", "Comune:", E::Comune, nullptr, "TROVAPROVINCIA;LDIRES;PDIRES"},
    {"PDIRES", "Provincia:", E::Testo, nullptr, "TROVACAP;LDIRES;CAPDIRES"},
    {"CAPDIRES", "C.A.P.:"},
    {"NAZIONEDIRES", "Nazione:"},
    {"IDIRES", "Indirizzo:"},
    {"NCIVICODIRES", "N. civico:"},
};
// AGEVOLAZIONE_2 takes the very list that AGEVOLAZIONE uses, so both editors offer identical
// texts. A text changed for only one of them would no longer match what the tax rating compares.
const TCampoPagina kSede[] = {
    {"LSEDELEG", "Sede legale:", E::Comune, nullptr, "TROVAPROVINCIA;LSEDELEG;PSEDELEG"},
    {"PSEDELEG", "Provincia:", E::Testo, nullptr, "TROVACAP;LSEDELEG;CAPSEDELEG"},
    {"CAPSEDELEG", "C.A.P.:"},
    {"NAZIONESEDELEG", "Nazione:"},
    {"ISEDELEG", "Indirizzo:"},
    {"NCIVICOSEDELEG", "N. civico:"},
    {"TRIBUNALE", "Iscritta al Tribunale di:"},
    {"REGIMP", "Registro imprese:"},
    {"REA", "R.E.A.:"},
    {"CAPSOC", "Capitale sociale:", E::Importo},
    {"CAPSOCINTVERS", "Capitale interamente versato", E::Spunta},
    {"AGEVOLAZIONE_2", "Agevolazione:", E::Scelta, kAgevolazioniSoggetto},
};
// Both memos stand on the first tab, under the residence, although LEGALI concerns a company's
// representatives; the tab of the legal seat holds only GroupSEDE.
const TCampoPagina kNoteSoggetto[] = {
    {"LEGALI", "Legali rappresentanti:", E::Memo},
    {"NOTE", "Note da stampare:", E::Memo},
};
const TGruppoPagina kGruppiResidenza[] = {
    {"GroupRESIDENZA", "Residenza", nullptr, kResidenza},
    {"GroupNOTESOGGETTO", "Rappresentanza e note", nullptr, kNoteSoggetto},
};
const TGruppoPagina kGruppiSede[] = {
    {"GroupSEDE", "Sede legale", nullptr, kSede},
};
// Each tab within the height of the first, so that none scrolls on a small
// screen; a legal person's seat comes last (see MostraDettaglioSoggetto).
const TSchedaPagina kSchedeSoggetto[] = {
    {"Residenza e note", kGruppiResidenza},
    {"Sede legale", kGruppiSede},
};

// Properties.
const TColonnaElenco kColonneImmobili[] = {
    {"COMUNE", "Comune", 130},  {"PROVINCIA", "Prov.", 45},
    {"CATASTO", "Catasto", 60}, {"SEZIONE", "Sez.", 45},
    {"FOGLIO", "Foglio", 60},   {"MAPPALE", "Mappale", 70},
    {"SUB", "Sub.", 50},        {"CATEGORIA", "Cat.", 55},
    {"CLASSE", "Classe", 55},   {"CONSISTENZA", "Consistenza", 90},
    {"RENDITA", "Rendita", 95}, {"VALORECATASTALE", "Valore catastale", 120},
};
// The list shows twelve columns, fewer than the detail has fields: the typology, the rights and
// the address of a property are read in the groups below, on the current row.
const TElencoPagina kElenchiImmobili[] = {
    {"cxGridIMMOBILI", "Elenco degli immobili", "IMMOBILI", kColonneImmobili}};
// CATASTO, CATEGORIA and RENDITA carry the cadastral-value macro because it reads them; the other
// fields here do not enter the calculation and carry none. CATEGORIA and UBICAZIONE_QUALITA have
// no choices in this table, so their lists must be filled elsewhere. GRAFFATITESTO and ZONATESTO
// are read only: they show a text that is not typed in this group.
const TCampoPagina kCatasto[] = {
    {"CATASTO", "Catasto:", E::Scelta, "CF|CT", kValoreCatastale},
    {"SEZIONE", "Sezione:"},
    {"FOGLIO", "Foglio:"},
    {"MAPPALE", "Mappale:"},
    {"SUB", "Sub:"},
    {"GRAFFATITESTO", "Particelle graffate:", E::SolaLettura},
    {"CATEGORIA", "Categoria:", E::Elenco, nullptr, kValoreCatastale},
    {"CLASSE", "Classe:"},
    {"CONSISTENZA", "Consistenza:"},
    {"ZONA", "Zona censuaria:"},
    {"RENDITA", "Rendita:", E::Importo, nullptr, kValoreCatastale},
    {"RDL", "Reddito dominicale:", E::Importo},
    {"RAL", "Reddito agrario:", E::Importo},
    {"ZONATESTO", "Zona urbanistica:", E::SolaLettura},
    {"NCIVICO", "N. civico:"},
    {"UBICAZIONE", "Ubicazione:"},
    // Land keeps its quality of cultivation in the same field.
    {"UBICAZIONE_QUALITA", "Qualità:", E::Elenco},
};
// TIPOLOGIA has a null list of choices, and so has AGEVOLAZIONI: this table fixes the kind of
// editor, not the items. AGEVOLAZIONI is an input of the cadastral value and so carries its macro,
// while TIPOLOGIA is not and carries none.
const TCampoPagina kTipologiaImmobile[] = {
    {"TIPOLOGIA", "Tipologia immobile:", E::Scelta},
    {"AGEVOLAZIONI", "Agevolazioni:", E::Scelta, nullptr, kValoreCatastale},
};
// The macro also reads DIVENDO and DIVORE, which have no editor on this page: the share is shown
// as one read-only text in QUOTETESTO. VALORECATASTALE is the result and carries the macro too, so
// leaving it runs the calculation like leaving an input; CALVALORECATASTALE is the gate that
// decides whether a value is written.
const TCampoPagina kValoriImmobile[] = {
    // A right of the list or a free right typed by hand.
    {"DIRITTO", "Diritto trasferito:", E::Elenco,
     "PIENA PROPRIETA'|NUDA PROPRIETA'|USUFRUTTO|COSTRUZIONE|USO/ABITAZIONE|SUPERFICIE|ENFITEUSI",
     kValoreCatastale},
    {"QUOTETESTO", "Quota trasferita:", E::SolaLettura},
    {"ETA", "Età dell'usufruttuario:", E::Intero, nullptr, kValoreCatastale},
    {"VALORECATASTALE", "Valore catastale:", E::Importo, nullptr, kValoreCatastale},
    // A check box runs no macro: the value follows the next editor left.
    {"CALVALORECATASTALE", "Calcola il valore catastale", E::Spunta},
    {"OMIVALORE", "Valore OMI:", E::Importo},
    {"VALOREDICHIARATO", "Valore dichiarato:", E::Importo},
    {"USAVALOREDICHIARATO", "Usa sempre valore dichiarato", E::Spunta},
};
// The names match those in kUbicazionePratica, but the group has a null table, so they are the
// fields of the current property and not those of the practice. Each property can thus lie in a
// town of its own.
const TCampoPagina kLuogoImmobile[] = {
    {"COMUNE", "Comune:", E::Comune, nullptr, "TROVAPROVINCIA;COMUNE;PROVINCIA"},
    {"PROVINCIA", "Provincia:", E::Testo, nullptr, "TROVACAP;COMUNE;CAP"},
    {"CAP", "C.A.P.:"},
    {"FRAZIONE", "Frazione:"},
};
// Three fields at three pairs a row make a single row. The house number is not repeated here,
// because NCIVICO already stands in kCatasto.
const TCampoPagina kIndirizzoImmobile[] = {
    {"PIANO", "Piano:"},
    {"SCALA", "Scala:"},
    {"INTERNO", "Interno:"},
};
const TCampoPagina kDescrizioneImmobile[] = {
    {"DESCRIZIONE", "Descrizione:", E::Memo},
    {"NOTE", "Note:", E::Memo},
};
const TGruppoPagina kGruppiImmobile[] = {
    {"GroupCATASTO", "Dati catastali", nullptr, kCatasto},
    // One pair a row: the longest typology is read whole at 1024 x 768.
    {"GroupTIPOLOGIA", "Tipologia e agevolazioni", nullptr, kTipologiaImmobile, 1},
    {"GroupVALORI", "Diritti e valori", nullptr, kValoriImmobile},
    {"GroupLUOGOIMMOBILE", "Ubicazione dell'immobile", nullptr, kLuogoImmobile},
    {"GroupINDIRIZZOIMMOBILE", "Indirizzo dell'immobile", nullptr, kIndirizzoImmobile, 3},
    {"GroupDESCRIZIONEIMMOBILE", "Descrizione e note", nullptr, kDescrizioneImmobile},
};

// Deals and taxes.
const TColonnaElenco kColonneNegozi[] = {
    {"DESCRIZIONE", "Negozio", 180},
    {"IMPONIBILE", "Imponibile", 95},
    {"IVA", "I.V.A.", 75},
    {"REGISTRO", "Registro", 75},
    {"IPOTECARIA", "Ipotecaria", 75},
    {"CATASTALE", "Catastale", 75},
    {"TOTALE", "Totale", 90},
};
const TElencoPagina kElenchiNegozi[] = {
    {"cxGridNEGOZI", "Negozi giuridici", "NEGOZI", kColonneNegozi}};
// Every field is read only: the amounts are shown, not typed. BOLLO and TRASCRIZIONE appear here
// and have no column in kColonneNegozi, so the columns of the list are not the full breakdown of
// TOTALE.
const TCampoPagina kImposte[] = {
    {"IMPONIBILE", "Imponibile:", E::SolaLettura},
    {"IVA", "I.V.A.:", E::SolaLettura},
    {"REGISTRO", "Imposta di registro:", E::SolaLettura},
    {"IPOTECARIA", "Imposta ipotecaria:", E::SolaLettura},
    {"CATASTALE", "Imposta catastale:", E::SolaLettura},
    {"BOLLO", "Imposta di bollo:", E::SolaLettura},
    {"TRASCRIZIONE", "Tassa di trascrizione:", E::SolaLettura},
    {"TOTALE", "Totale imposte:", E::SolaLettura},
};
const TGruppoPagina kGruppiImposte[] = {
    {"GroupIMPOSTE", "Imposte del negozio", nullptr, kImposte},
};

// Valuation of a division project; the property list's columns are those
// the user customises (ColonneVALUTAZIONEIMMOBILI).
const TColonnaElenco kColonneDettaglio[] = {
    {"DESCRIZIONE", "Descrizione", 260},    {"UNITAMISURA", "U.m.", 50},
    {"SUPERFICIE", "Superficie / %", 110},  {"VALOREMQ", "Valore unitario", 110},
    {"VALORETOTALE", "Valore totale", 120, GridSummary::Sum},
};
// The first list shows the same IMMOBILI table as the Immobili page, under a control name of its
// own. Its empty column set is deliberate, since the columns come from the user's setting; the
// second list has fixed columns and a sum under VALORETOTALE.
const TElencoPagina kElenchiValutazione[] = {
    {"cxGridVALUTAZIONEIMMOBILI", "Immobili da valutare", "IMMOBILI", {}},
    {"cxGridDETTAGLIOVALUTAZIONE", "Dettaglio della valutazione", "DETTAGLIOVALUTAZIONE",
     kColonneDettaglio},
};

// Lots.
const TColonnaElenco kColonneLotti[] = {
    {"DESCRIZIONE", "Lotto / porzione", 360}, {"QUOTA", "Quota", 90}, {"VALORE", "Valore", 120}};
// This list is a tree, as its control name says, and the page has no groups in kPagine: the table
// declares no detail editors for a lot.
const TElencoPagina kElenchiLotti[] = {
    {"cxTreeListLOTTI", "Lotti e porzioni", "LOTTI", kColonneLotti}};

// Report pages: each a list, its detail and the general notes of the page.
const TColonnaElenco kColonneSopralluoghi[] = {{"DATA", "Data", 90}, {"NOTE", "Note", 420}};
const TElencoPagina kElenchiSopralluoghi[] = {
    {"cxGridSOPRALLUOGHI", "Sopralluoghi e rilievi", "SOPRALLUOGHI", kColonneSopralluoghi}};
// STAMPAALLEGATI has the same name and caption in the detail of seven report pages, and it is a
// field of the row, so each survey, deed or photograph is chosen for the attachments by itself.
// Restrictions, easements and declarations have no such field.
const TCampoPagina kSopralluogo[] = {
    {"DATA", "Data:", E::Data},
    {"CODICEALLEGATO", "Codice allegato:"},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
// The page's general note is a field of DATI, so there is one for the practice. It is distinct
// from the NOTE of kSopralluogo, of which each row has its own, and it does not change when
// another row is selected.
const TCampoPagina kNoteSopralluoghi[] = {{"NOTESOPRALLUOGHI", "Note:", E::Memo}};
const TGruppoPagina kGruppiSopralluoghi[] = {
    {"GroupSOPRALLUOGO", "Dettaglio del sopralluogo", nullptr, kSopralluogo},
    {"GroupNOTESOPRALLUOGHI", "Note generali", "DATI", kNoteSopralluoghi, 1},
};

const TColonnaElenco kColonneIpocatastale[] = {
    {"DATA", "Data", 90}, {"DESCRIZIONE", "Descrizione", 360}, {"IPOTECAATTIVA", "Attiva", 60}};
const TElencoPagina kElenchiIpocatastale[] = {
    {"cxGridIPOCATASTALE", "Documenti", "IPOCATASTALE", kColonneIpocatastale}};
const TCampoPagina kIpocatastale[] = {
    {"DATA", "Data:", E::Data},
    {"DESCRIZIONE", "Descrizione:"},
    {"IPOTECAATTIVA", "Ipoteca attiva", E::Spunta},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
// The trailing # is part of the field's name, which the other report pages' general notes do not
// have. Names in these tables are matched as text, so the mark must be kept when the entry is
// copied or moved.
const TCampoPagina kNoteIpocatastali[] = {{"NOTEIPOCATASTALI#", "Note:", E::Memo}};
const TGruppoPagina kGruppiIpocatastale[] = {
    {"GroupIPOCATASTALE", "Dettaglio del documento", nullptr, kIpocatastale},
    {"GroupNOTEIPOCATASTALI", "Note generali", "DATI", kNoteIpocatastali, 1},
};

const TColonnaElenco kColonneUrbanistica[] = {{"TIPOPRATICAEDILIZIA", "Pratica edilizia", 200},
                                              {"NUMEROPRATICAEDILIZIA", "Numero", 80},
                                              {"DATAPRATICAEDILIZIA", "Data", 90},
                                              {"NUMERODOCAUTORIZZATIVO", "Autorizzazione", 110},
                                              {"DATADOCAUTORIZZATIVO", "Rilasciata il", 100}};
const TElencoPagina kElenchiUrbanistica[] = {
    {"cxGridURBANISTICA", "Pratiche edilizie", "URBANISTICA", kColonneUrbanistica}};
// The choices are one string cut at each bar, and the compiler joins its two literals without
// adding anything. The bar after "C.I.L.A." must therefore stay at the end of the first literal:
// without it, C.I.L.A. and Condono edilizio would become one item and the eight choices would be
// seven.
const TCampoPagina kUrbanistica[] = {
    {"TIPOPRATICAEDILIZIA", "Tipo di pratica:", E::Elenco,
     "Licenza edilizia|Concessione edilizia|Permesso di costruire|D.I.A.|S.C.I.A.|C.I.L.A.|"
     "Condono edilizio|Agibilità"},
    {"NUMEROPRATICAEDILIZIA", "Numero pratica:"},
    {"DATAPRATICAEDILIZIA", "Data pratica:", E::Data},
    {"NUMERODOCAUTORIZZATIVO", "Numero autorizzazione:"},
    {"DATADOCAUTORIZZATIVO", "Data autorizzazione:", E::Data},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
// The statement of conformity is kept once for the practice, in DATI, as a switch and a text in
// separate fields, so the text can be there while the switch is off.
const TCampoPagina kNoteUrbanistica[] = {
    {"NOTEURBANISTICA", "Note:", E::Memo},
    {"ATTESTAZIONEURBANISTICA", "Attestazione di conformità urbanistica", E::Spunta},
    {"ATTESTAZIONEURBANISTICATESTO", "Testo dell'attestazione:", E::Memo},
};
const TGruppoPagina kGruppiUrbanistica[] = {
    {"GroupURBANISTICA", "Dettaglio della pratica edilizia", nullptr, kUrbanistica},
    {"GroupNOTEURBANISTICA", "Note e attestazione", "DATI", kNoteUrbanistica, 1},
};

const TColonnaElenco kColonneAtti[] = {{"TIPOLOGIA", "Tipologia", 150},
                                       {"NOTAIONOME", "Notaio", 120},
                                       {"NOTAIODATA", "Data", 85},
                                       {"REGISTRATOPRESSO", "Dati registrazione", 300},
                                       {"TRASCRITTOPRESSO", "Dati trascrizione", 240}};
const TElencoPagina kElenchiAtti[] = {{"cxGridATTI", "Atti di provenienza", "ATTI", kColonneAtti}};
// Here the share is typed as two whole numbers, so a third is 1 in DIVENDO and 3 in DIVORE. They
// are fields of the deed: they share their names with those in the cadastral-value macro but carry
// no macro, and leaving them computes nothing. NOTE is a single line in this table, as its caption
// suggests a short phrase; longer remarks go to NOTE2.
const TCampoPagina kAtto[] = {
    {"TIPOLOGIA", "Tipologia:", E::Elenco,
     "Compravendita|Donazione|Dichiarazione di successione|Riunione di usufrutto|Divisione|"
     "Permuta|Altro"},
    {"DESCRIZIONE", "Descrizione:"},
    {"DIRITTO", "Diritto:"},
    {"DIVENDO", "Quota, numeratore:", E::Intero},
    {"DIVORE", "Quota, denominatore:", E::Intero},
    {"NOTE", "Altri dati (es. \"in morte di ...\"):", E::Testo, nullptr, nullptr, true},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
};
// The twelve fields fall into three runs, the notary's deed, its registration and its
// transcription, and each run has its own date and number. The list shows REGISTRATOPRESSO and
// TRASCRITTOPRESSO under wider captions than the ones used here.
const TCampoPagina kRogito[] = {
    {"NOTAIONOME", "Notaio:"},
    {"NOTAIOCOMUNE", "Comune del notaio:"},
    {"NOTAIODATA", "Data:", E::Data},
    {"NOTAIOREP", "Repertorio:"},
    {"NOTAIORAC", "Raccolta:"},
    {"REGISTRATOPRESSO", "Registrato a:"},
    {"REGISTRATODATA", "Registrato il:", E::Data},
    {"REGISTRATONUM", "Numero:"},
    {"REGISTRATOVOLUME", "Volume:"},
    {"TRASCRITTOPRESSO", "Trascritto a:"},
    {"TRASCRITTODATA", "Trascritto il:", E::Data},
    {"TRASCRITTONUM", "Numero trascrizione:"},
};
// NOTE2 is a second note of the same deed, needed because kAtto already uses NOTE; the field after
// it, NOTEATTIPROVENIENZA, belongs to the practice.
const TCampoPagina kAnnotazioni[] = {{"NOTE2", "Annotazioni:", E::Memo}};
const TCampoPagina kNoteAtti[] = {{"NOTEATTIPROVENIENZA", "Note:", E::Memo}};
// The first three groups split one row of ATTI over three boxes, so they must all keep the null
// table and follow the same deed. Only the last one leaves the row and reads DATI.
const TGruppoPagina kGruppiAtti[] = {
    {"GroupATTO", "Dettaglio dell'atto", nullptr, kAtto},
    {"GroupROGITO", "Dati del rogito", nullptr, kRogito},
    {"GroupANNOTAZIONI", "Annotazioni", nullptr, kAnnotazioni, 1},
    {"GroupNOTEATTI", "Note generali", "DATI", kNoteAtti, 1},
};

const TColonnaElenco kColonneVincoli[] = {{"DESCRIZIONE", "Vincolo", 260}, {"NOTE", "Note", 300}};
const TElencoPagina kElenchiVincoli[] = {{"cxGridVINCOLI", "Vincoli", "VINCOLI", kColonneVincoli}};
const TCampoPagina kVincolo[] = {
    {"DESCRIZIONE", "Vincolo:", E::Testo, nullptr, nullptr, true},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
const TCampoPagina kNoteVincoli[] = {{"NOTEVINCOLI", "Note:", E::Memo}};
const TGruppoPagina kGruppiVincoli[] = {
    {"GroupVINCOLO", "Dettaglio del vincolo", nullptr, kVincolo, 1},
    {"GroupNOTEVINCOLI", "Note generali", "DATI", kNoteVincoli, 1},
};

const TColonnaElenco kColonneServitu[] = {{"TIPOLOGIA", "Tipologia", 120},
                                          {"DESCRIZIONE", "Servitù", 320},
                                          {"MANUTENZIONE", "Manutenzione", 200}};
const TElencoPagina kElenchiServitu[] = {{"cxGridSERVITU", "Servitù", "SERVITU", kColonneServitu}};
// The choices start without a bar, so there is no empty item, unlike the list of reliefs for a
// party, where a leading bar makes one.
const TCampoPagina kServitu[] = {
    {"TIPOLOGIA", "Tipologia:", E::Scelta, "Da costituire|Esistente"},
    {"DESCRIZIONE", "Descrizione:", E::Memo, nullptr, nullptr, true},
    {"MANUTENZIONE", "Manutenzione:", E::Memo, nullptr, nullptr, true},
};
const TCampoPagina kNoteServitu[] = {{"NOTESERVITU", "Note:", E::Memo}};
const TGruppoPagina kGruppiServitu[] = {
    {"GroupSERVITU", "Dettaglio della servitù", nullptr, kServitu, 1},
    {"GroupNOTESERVITU", "Note generali", "DATI", kNoteServitu, 1},
};

const TColonnaElenco kColonneCertificazioni[] = {
    {"TIPOLOGIA", "Certificazione", 240}, {"REDATTORE", "Redattore", 200}, {"DATA", "Data", 90}};
const TElencoPagina kElenchiCertificazioni[] = {
    {"cxGridCERTIFICAZIONI", "Certificazioni", "CERTIFICAZIONI", kColonneCertificazioni}};
// TIPOLOGIA is an open list, like the right transferred on a property: the five texts are
// suggestions, and another certificate can be typed by hand.
const TCampoPagina kCertificazione[] = {
    {"TIPOLOGIA", "Tipologia:", E::Elenco,
     "Attestato di prestazione energetica|Certificato di agibilità|Conformità impianto elettrico|"
     "Conformità impianto termico|Conformità impianto idrico"},
    {"REDATTORE", "Redattore:"},
    {"DATA", "Data:", E::Data},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
const TCampoPagina kNoteCertificazioni[] = {{"NOTECERTIFICAZIONI", "Note:", E::Memo}};
const TGruppoPagina kGruppiCertificazioni[] = {
    {"GroupCERTIFICAZIONE", "Dettaglio della certificazione", nullptr, kCertificazione},
    {"GroupNOTECERTIFICAZIONI", "Note generali", "DATI", kNoteCertificazioni, 1},
};

const TColonnaElenco kColonneAltro[] = {{"DESCRIZIONE", "Descrizione", 520}};
const TElencoPagina kElenchiAltro[] = {
    {"cxGridALTRO", "Altra documentazione", "ALTRO", kColonneAltro}};
const TCampoPagina kAltro[] = {
    {"DESCRIZIONE", "Descrizione:", E::Testo, nullptr, nullptr, true},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Note:", E::Memo, nullptr, nullptr, true},
};
const TCampoPagina kNoteAltro[] = {{"NOTEALTRADOCUMENTAZIONE", "Note:", E::Memo}};
const TGruppoPagina kGruppiAltro[] = {
    {"GroupALTRO", "Dettaglio del documento", nullptr, kAltro, 1},
    {"GroupNOTEALTRO", "Note generali", "DATI", kNoteAltro, 1},
};

const TColonnaElenco kColonneDichiarazioni[] = {{"DESCRIZIONE", "Dichiarazione", 560}};
const TElencoPagina kElenchiDichiarazioni[] = {{"cxGridDICHIARAZIONEPARTI",
                                                "Dichiarazioni delle parti", "DICHIARAZIONEPARTI",
                                                kColonneDichiarazioni}};
// A declaration is a single text: the memo edits the same DESCRIZIONE that is the only column of
// the list, so the row's text is also its label there.
const TCampoPagina kDichiarazione[] = {{"DESCRIZIONE", "Dichiarazione:", E::Memo}};
const TCampoPagina kNoteDichiarazioni[] = {{"NOTEDICHIARAZIONEPARTI", "Note:", E::Memo}};
const TGruppoPagina kGruppiDichiarazioni[] = {
    {"GroupDICHIARAZIONE", "Dettaglio della dichiarazione", nullptr, kDichiarazione, 1},
    {"GroupNOTEDICHIARAZIONI", "Note generali", "DATI", kNoteDichiarazioni, 1},
};

const TColonnaElenco kColonneFoto[] = {
    {"CODICEALLEGATO", "Codice", 80}, {"DATA", "Data", 90}, {"NOTE", "Descrizione", 420}};
const TElencoPagina kElenchiFoto[] = {{"cxGridDOCFOTO", "Fotografie", "DOCFOTO", kColonneFoto}};
// The memo captioned as the photograph's description is the field NOTE, and the list gives that
// field the caption Descrizione too. NOTEDOCFOTO, below, is the general note of the page.
const TCampoPagina kFoto[] = {
    {"DATA", "Data:", E::Data},
    {"CODICEALLEGATO", "Codice allegato:"},
    {"PAGINAINTERA", "Stampa a pagina intera", E::Spunta},
    {"STAMPAALLEGATI", "Stampa all'interno degli allegati", E::Spunta},
    {"NOTE", "Descrizione fotografia:", E::Memo, nullptr, nullptr, true},
};
const TCampoPagina kNoteFoto[] = {{"NOTEDOCFOTO", "Note:", E::Memo}};
const TGruppoPagina kGruppiFoto[] = {
    {"GroupFOTO", "Dettaglio della fotografia", nullptr, kFoto},
    {"GroupNOTEFOTO", "Note generali", "DATI", kNoteFoto, 1},
};

// The documents' general data and registration.
const TColonnaElenco kColonneAcconti[] = {{"DATA", "Data", 90},
                                          {"IMPORTO", "Importo", 110, GridSummary::Sum},
                                          {"MEZZO", "A mezzo", 200},
                                          {"SOGGETTOREGISTRO", "Soggetto a registro", 140},
                                          {"IMPOSTA", "Imposta", 100, GridSummary::Sum}};
const TColonnaElenco kColonneVariabili[] = {
    {"DESCRIZIONE", "Descrizione", 260}, {"NOME", "Nome", 200}, {"TESTO", "Testo", 260}};
// Both document data pages take these lists. ACCONTI is shown again by the registration pages
// through another control, cxGridRIEPILOGOACCONTI, so a change to that table's fields touches two
// sets of columns.
const TElencoPagina kElenchiDatiDocumento[] = {
    {"cxGridACCONTI", "Acconti", "ACCONTI", kColonneAcconti},
    {"cxGridVARIABILI", "Variabili libere del documento", "VARIABILI", kColonneVariabili},
};
// Four of the names end in # and two do not. The mark belongs to the name, so the entries must be
// copied exactly; the array serves both the proposal and the preliminary.
const TCampoPagina kContratto[] = {
    {"LUOGOSTIPULA#", "Luogo di stipula:"},
    {"DATASTIPULA#", "Data di stipula:", E::Data},
    {"PREZZO#", "Prezzo proposto:", E::Importo},
    {"DATAPREVISTAATTO#", "Data prevista atto:", E::Data},
    {"DATASCADENZAPROPOSTA", "Data scadenza proposta:", E::Data},
    {"DATAPREVISTAPRELIMINARE", "Data prevista preliminare:", E::Data},
};
// The means of payment can be picked or typed, since it is an open list. CAPARRAIMPORTO# is named
// again in kRegistrazioneCaparra, so the deposit has one amount with an editor on two pages.
const TCampoPagina kCaparra[] = {
    {"CAPARRAIMPORTO#", "Importo:", E::Importo},
    {"CAPARRAMEZZO#", "A mezzo:", E::Elenco,
     "Assegno bancario|Assegno circolare|Bonifico bancario"},
    {"CAPARRANUMERO#", "Numero:"},
    {"CAPARRADATA#", "Data:", E::Data},
    {"CAPARRABANCA#", "Banca:"},
    {"DEPOSITOPREZZO", "Deposito prezzo", E::Spunta},
};
const TGruppoPagina kGruppiDatiDocumento[] = {
    {"GroupCONTRATTO", "Dati della proposta", "DATI", kContratto},
    {"GroupCAPARRA", "Dati della caparra", "DATI", kCaparra},
};

const TColonnaElenco kColonneRiepilogo[] = {{"DATA", "Descrizione", 400},
                                            {"IMPORTO", "Importo", 110, GridSummary::Sum},
                                            {"SOGGETTOREGISTRO", "Soggetto a registro", 140},
                                            {"IMPOSTA", "Imposta", 100, GridSummary::Sum}};
// The same ACCONTI rows as on the data page, in a shorter form: MEZZO is left out, and the DATA
// column is 400 wide with the caption Descrizione instead of 90 wide with the caption Data.
// IMPORTO and IMPOSTA keep their sums.
const TElencoPagina kElenchiRegistrazione[] = {
    {"cxGridRIEPILOGOACCONTI", "Caparra e acconti", "ACCONTI", kColonneRiepilogo}};
// UFFICIO# and CODICEUFFICIO# have no macro here because a constant string could name only one
// document, while this array serves the registration of both. The remaining fields are typed
// without any macro.
const TCampoPagina kRegistrazioneCaparra[] = {
    {"CAPARRASOGGETTAREGISTRO#", "Caparra soggetta a registro", E::Spunta},
    {"CAPARRAIMPORTO#", "Importo della caparra:", E::Importo},
    {"CAPARRAIMPOSTA#", "Imposta sulla caparra:", E::Importo},
    {"NUMEROPAGINEDOC#", "Pagine del documento:", E::Intero},
    {"NUMEROCOPIEDOC#", "Copie del documento:", E::Intero},
    // The page switch gives these two their macros, on the document shown.
    {"UFFICIO#", "Ufficio:", E::Ufficio},
    {"CODICEUFFICIO#", "Codice:"},
};
// AGENZIAF23# uses the town editor but carries no TROVAPROVINCIA, so PROVINCIAF23# is not filled
// by this table when the town is left.
const TCampoPagina kF23[] = {
    {"CONCESSIONARIOF23#", "Concessionario di:"},
    {"DELEGAF23#", "Delega irrevocabile a:"},
    {"AGENZIAF23#", "Agenzia delle entrate:", E::Comune},
    {"PROVINCIAF23#", "Provincia:"},
    {"CCBANCARIOF23#", "C/C bancario:"},
    {"ABIF23#", "A.B.I.:"},
    {"CABF23#", "C.A.B.:"},
    {"DATAVERSAMENTO#", "Data versamento:", E::Data},
    {"AZIENDA#", "Azienda:"},
    {"AZIENDACAB#", "C.A.B. azienda:"},
};
// The two totals that no field holds sit in the second column, where their
// long captions leave the first column's editors their width.
const TCampoPagina kImposteRegistrazione[] = {
    {"IMPOSTADIBOLLOALLEGATI#", "Bollo sugli allegati:", E::Importo},
    {"cxTextEditBOLLO", "Imposta su numero di pagine del documento:", E::Risultato},
    {"IMPOSTADIBOLLO#", "Imposta di bollo:", E::Importo},
    {"IMPOSTAFISSA#", "Imposta fissa:", E::Importo},
    {"ACCCAPIMPOSTA#", "Imposta su acconti e caparra:", E::Importo},
    {"IMPOSTAREGTOT#", "Imposta di registro totale:", E::Importo},
};
// The order puts the total in its place: at two pairs a row the six entries make three rows, and
// cxTextEditTOTALE, the sixth, ends in the second column. In the table above, cxTextEditBOLLO gets
// there as the second entry. An odd number of fields added before either one would move it to the
// first column. Both names are those of controls, as no field holds the totals.
const TCampoPagina kRavvedimento[] = {
    // Typed in the correction's dialog, which its button opens.
    {"RAVVOPEDDIVER#", "Data di versamento:", E::SolaLettura},
    {"RAVVOPESANZIONI#", "Sanzioni:", E::Importo},
    {"RAVVOPESANZIONIBOLLO#", "Sanzioni sul bollo:", E::Importo},
    {"RAVVOPEINTERESSI#", "Interessi:", E::Importo},
    {"RAVVOPEINTERESSIBOLLO#", "Interessi sul bollo:", E::Importo},
    {"cxTextEditTOTALE", "Totale imposte per la registrazione:", E::Risultato},
};
// All four groups name DATI, although the page has a list: the registration concerns the document,
// so its fields stay the same whichever payment is selected in the summary.
const TGruppoPagina kGruppiRegistrazione[] = {
    {"GroupREGISTRAZIONE", "Registrazione", "DATI", kRegistrazioneCaparra},
    {"GroupF23", "Versamento con modello F23", "DATI", kF23},
    {"GroupIMPOSTEREGISTRAZIONE", "Imposte", "DATI", kImposteRegistrazione},
    {"GroupRAVVEDIMENTO", "Ravvedimento operoso", "DATI", kRavvedimento},
};

// The headings are stored in OPZIONISTAMPA and not in DATI, as their group states. One pair a row
// leaves a long title the full width.
const TCampoPagina kOpzioni[] = {
    {"TITOLO1", "Titolo:", E::Testo, nullptr, nullptr, true},
    {"SOTTOTITOLO1", "Sottotitolo:", E::Testo, nullptr, nullptr, true},
    {"TITOLO2", "Secondo titolo:", E::Testo, nullptr, nullptr, true},
    {"TITOLO3", "Terzo titolo:", E::Testo, nullptr, nullptr, true},
    {"TIPOATTO", "Tipo di atto:", E::Testo, nullptr, nullptr, true},
    {"INTESTAZIONE", "Intestazione:", E::Testo, nullptr, nullptr, true},
};
// These switches concern only a division project, so they form a group of their own that can be
// handled apart from the headings; they are stored in the same table.
const TCampoPagina kOpzioniDivisione[] = {
    {"SALTOPAGINAQUOTE", "Nuova pagina per le quote", E::Spunta},
    {"SALTOPAGINALOTTO", "Nuova pagina per ogni lotto", E::Spunta},
    {"FIRMAACCETTAZIONELOTTO", "Firma di accettazione del lotto", E::Spunta},
    {"LOTTODETTAGLIATO", "Lotti dettagliati", E::Spunta},
};
const TGruppoPagina kGruppiOpzioni[] = {
    {"GroupOPZIONI", "Intestazione della relazione", "OPZIONISTAMPA", kOpzioni, 1},
    {"GroupOPZIONIDIVISIONE", "Progetto di divisione", "OPZIONISTAMPA", kOpzioniDivisione},
};

// Each row holds the page, its title, the lists and the groups, then for the parties the title of
// the detail and its tabs. Empty braces mean that this table declares none: the text pages and the
// document register have neither lists nor groups. The three party pages share their arrays, as do
// the two data pages and the two registration pages, so a field needed by only one of them calls
// for separate arrays.
const TDescrizionePagina kPagine[] = {
    {P::DatiGenerali, "Dati generali della pratica", {}, kGruppiDatiGenerali},
    {P::DantiCausa, "Danti causa", kElenchiSoggetti, kGruppiSoggetto, "Dati anagrafici",
     kSchedeSoggetto},
    {P::AventiCausa, "Aventi causa", kElenchiSoggetti, kGruppiSoggetto, "Dati anagrafici",
     kSchedeSoggetto},
    {P::Soggetti, "Soggetti", kElenchiSoggetti, kGruppiSoggetto, "Dati anagrafici",
     kSchedeSoggetto},
    {P::Immobili, "Immobili", kElenchiImmobili, kGruppiImmobile},
    {P::CalcoloImposte, "Calcolo imposte", kElenchiNegozi, kGruppiImposte},
    {P::Valutazione, "Valutazione degli immobili", kElenchiValutazione, {}},
    {P::Lotti, "Lotti e porzioni", kElenchiLotti, {}},
    {P::Sopralluoghi, "Sopralluoghi e rilievi", kElenchiSopralluoghi, kGruppiSopralluoghi},
    {P::IpoCatastale, "Situazione ipo-catastale", kElenchiIpocatastale, kGruppiIpocatastale},
    {P::Urbanistica, "Situazione urbanistica", kElenchiUrbanistica, kGruppiUrbanistica},
    {P::Atti, "Atti di provenienza", kElenchiAtti, kGruppiAtti},
    {P::Vincoli, "Vincoli", kElenchiVincoli, kGruppiVincoli},
    {P::Servitu, "Servitù", kElenchiServitu, kGruppiServitu},
    {P::Certificazioni, "Certificazioni", kElenchiCertificazioni, kGruppiCertificazioni},
    {P::Altro, "Altra documentazione", kElenchiAltro, kGruppiAltro},
    {P::Dichiarazioni, "Dichiarazioni delle parti", kElenchiDichiarazioni, kGruppiDichiarazioni},
    {P::Foto, "Documentazione fotografica", kElenchiFoto, kGruppiFoto},
    {P::DatiProposta, "Proposta di acquisto: dati generali", kElenchiDatiDocumento,
     kGruppiDatiDocumento},
    {P::TestoProposta, "Proposta di acquisto: testo del documento", {}, {}},
    {P::RegistrazioneProposta, "Proposta di acquisto: registrazione", kElenchiRegistrazione,
     kGruppiRegistrazione},
    {P::DatiPreliminare, "Preliminare di compravendita: dati generali", kElenchiDatiDocumento,
     kGruppiDatiDocumento},
    {P::TestoPreliminare, "Preliminare di compravendita: testo del documento", {}, {}},
    {P::RegistrazionePreliminare, "Preliminare di compravendita: registrazione",
     kElenchiRegistrazione, kGruppiRegistrazione},
    {P::RegistroDocumenti, "Registro documenti", {}, {}},
    {P::OpzioniStampa, "Opzioni di stampa", {}, kGruppiOpzioni},
};

} // namespace

// The span views kPagine without copying it. The array lives as long as the program, so callers
// may keep the span or pointers to its rows.
std::span<const TDescrizionePagina> DescrizioniPagine()
{
    return kPagine;
}

// Searches the rows in order, comparing the pagina member of each with the argument, and returns
// the row itself, not a copy. The page must have a row in kPagine: the assertion checks this in
// debug builds only, so a value added to TPaginaPratica needs its row before it is passed here. If
// a page had two rows, the first would be returned.
const TDescrizionePagina &DescrizionePagina(TPaginaPratica pagina)
{
    const auto *it = std::ranges::find(kPagine, pagina, &TDescrizionePagina::pagina);
    Q_ASSERT(it != std::end(kPagine));
    return *it;
}
