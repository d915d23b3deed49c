/*
 * Describes the practice tables as constant data, with their fields and indexes, and finds a
 * description by table name. Each row of kTables joins a name to a field array and an index array,
 * and the lookups walk those rows without regard to case. What they return points into static
 * arrays, so it stays valid for the whole run and nobody has to free it. PROPOSTA and PRELIMINARE
 * are special: practiceIndexes knows their index, but kTables has no field list for them.
 */
#include "practice/document/schema_pratica.h"

namespace {

// The third number is the length for a text field and the count of decimals for an ftBCD one. The
// fields from LUOGOSTIPULA1 to DESCINTERESSIBOLLO1 come again with a final 2, with the same types
// and sizes, so a change to one block needs the same change in the other. The last digit is the
// suffix even after another number: CONCESSIONARIOF231 pairs with CONCESSIONARIOF232.
// NOTEIPOCATASTALI1 to 4 stand outside this pairing. The table has neither an IDUNICO nor an
// index.
const FieldSpec kDati[] = {
    {"TIPOCONTRATTO", ftInteger, 0},
    {"COMUNE", ftWideString, 40},
    {"PROVINCIA", ftWideString, 2},
    {"CAP", ftWideString, 5},
    {"FRAZIONE", ftWideString, 80},
    {"INDIRIZZO", ftWideString, 80},
    {"NCIVICO", ftWideString, 10},
    {"PIANO", ftWideString, 10},
    {"SCALA", ftWideString, 5},
    {"INTERNO", ftWideString, 5},
    {"CODICECOMUNE", ftWideString, 4},
    {"NOTE", ftWideMemo, 0},
    {"NOTEIPOCATASTALI1", ftWideMemo, 0},
    {"NOTEIPOCATASTALI2", ftWideMemo, 0},
    {"NOTEIPOCATASTALI3", ftWideMemo, 0},
    {"LUOGOSTIPULA1", ftWideString, 40},
    {"DATASTIPULA1", ftDate, 0},
    {"SOGGETTAREGISTRO1", ftBoolean, 0},
    {"UFFICIO1", ftWideString, 150},
    {"CODICEUFFICIO1", ftWideString, 5},
    {"CAPARRAIMPORTO1", ftBCD, 2},
    {"CAPARRASOGGETTAREGISTRO1", ftBoolean, 0},
    {"CAPARRAMEZZO1", ftWideString, 50},
    {"CAPARRAIMPOSTA1", ftBCD, 2},
    {"NUMEROPAGINEDOC1", ftInteger, 0},
    {"NUMEROCOPIEDOC1", ftInteger, 0},
    {"CONCESSIONARIOF231", ftWideString, 60},
    {"DELEGAF231", ftWideString, 60},
    {"AGENZIAF231", ftWideString, 50},
    {"PROVINCIAF231", ftWideString, 2},
    {"CCBANCARIOF231", ftWideString, 20},
    {"ABIF231", ftWideString, 6},
    {"CABF231", ftWideString, 6},
    {"DATAVERSAMENTO1", ftDate, 0},
    {"AZIENDA1", ftWideString, 6},
    {"AZIENDACAB1", ftWideString, 6},
    {"PREZZO1", ftBCD, 2},
    {"DATAPREVISTAATTO1", ftDate, 0},
    {"CAPARRANUMERO1", ftWideString, 50},
    {"CAPARRADATA1", ftDate, 0},
    {"CAPARRABANCA1", ftWideString, 100},
    {"IMPOSTADIBOLLOALLEGATI1", ftBCD, 2},
    {"IMPOSTADIBOLLO1", ftBCD, 2},
    {"ACCCAPIMPOSTA1", ftBCD, 2},
    {"IMPOSTAFISSA1", ftBCD, 2},
    {"IMPOSTAREGTOT1", ftBCD, 2},
    {"RAVVOPESANZIONI1", ftBCD, 2},
    {"RAVVOPESANZIONIBOLLO1", ftBCD, 2},
    {"RAVVOPEINTERESSI1", ftBCD, 2},
    {"RAVVOPEINTERESSIBOLLO1", ftBCD, 2},
    {"RAVVOPEDDISCA1", ftDate, 0},
    {"RAVVOPEDDIVER1", ftDate, 0},
    {"RAVVOPEGG1", ftInteger, 0},
    {"DESCSANZIONI1", ftWideMemo, 0},
    {"DESCINTERESSI1", ftWideMemo, 0},
    {"DESCSANZIONIBOLLO1", ftWideMemo, 0},
    {"DESCINTERESSIBOLLO1", ftWideMemo, 0},
    {"LUOGOSTIPULA2", ftWideString, 40},
    {"DATASTIPULA2", ftDate, 0},
    {"SOGGETTAREGISTRO2", ftBoolean, 0},
    {"UFFICIO2", ftWideString, 150},
    {"CODICEUFFICIO2", ftWideString, 5},
    {"CAPARRAIMPORTO2", ftBCD, 2},
    {"CAPARRASOGGETTAREGISTRO2", ftBoolean, 0},
    {"CAPARRAMEZZO2", ftWideString, 50},
    {"CAPARRAIMPOSTA2", ftBCD, 2},
    {"NUMEROPAGINEDOC2", ftInteger, 0},
    {"NUMEROCOPIEDOC2", ftInteger, 0},
    {"CONCESSIONARIOF232", ftWideString, 60},
    {"DELEGAF232", ftWideString, 60},
    {"AGENZIAF232", ftWideString, 50},
    {"PROVINCIAF232", ftWideString, 2},
    {"CCBANCARIOF232", ftWideString, 20},
    {"ABIF232", ftWideString, 6},
    {"CABF232", ftWideString, 6},
    {"DATAVERSAMENTO2", ftDate, 0},
    {"AZIENDA2", ftWideString, 6},
    {"AZIENDACAB2", ftWideString, 6},
    {"PREZZO2", ftBCD, 2},
    {"DATAPREVISTAATTO2", ftDate, 0},
    {"CAPARRANUMERO2", ftWideString, 50},
    {"CAPARRADATA2", ftDate, 0},
    {"CAPARRABANCA2", ftWideString, 100},
    {"IMPOSTADIBOLLOALLEGATI2", ftBCD, 2},
    {"IMPOSTADIBOLLO2", ftBCD, 2},
    {"ACCCAPIMPOSTA2", ftBCD, 2},
    {"IMPOSTAFISSA2", ftBCD, 2},
    {"IMPOSTAREGTOT2", ftBCD, 2},
    {"RAVVOPESANZIONI2", ftBCD, 2},
    {"RAVVOPESANZIONIBOLLO2", ftBCD, 2},
    {"RAVVOPEINTERESSI2", ftBCD, 2},
    {"RAVVOPEINTERESSIBOLLO2", ftBCD, 2},
    {"RAVVOPEDDISCA2", ftDate, 0},
    {"RAVVOPEDDIVER2", ftDate, 0},
    {"RAVVOPEGG2", ftInteger, 0},
    {"DESCSANZIONI2", ftWideMemo, 0},
    {"DESCINTERESSI2", ftWideMemo, 0},
    {"DESCSANZIONIBOLLO2", ftWideMemo, 0},
    {"DESCINTERESSIBOLLO2", ftWideMemo, 0},
    {"DATASCADENZAPROPOSTA", ftDate, 0},
    {"DATAPREVISTAPRELIMINARE", ftDate, 0},
    {"IMMOBILELOCATO", ftBoolean, 0},
    {"DATASCADENZALOCAZIONE", ftDate, 0},
    {"DESCRIZIONEFASCICOLO", ftWideString, 75},
    {"IMMOBILIDESCRIZIONECONFINI", ftWideMemo, 0},
    {"IMMOBILISTATO", ftWideMemo, 0},
    {"IMMOBILIIMPIANTI", ftWideMemo, 0},
    {"IMMOBILIPARTICOMUNI", ftWideMemo, 0},
    {"NOTEURBANISTICA", ftWideMemo, 0},
    {"NOTEATTIPROVENIENZA", ftWideMemo, 0},
    {"NOTESERVITU", ftWideMemo, 0},
    {"NOTEDICHIARAZIONEPARTI", ftWideMemo, 0},
    {"NOTECERTIFICAZIONI", ftWideMemo, 0},
    {"NOTEVINCOLI", ftWideMemo, 0},
    {"NOTEDOCFOTO", ftWideMemo, 0},
    {"NOTEALTRADOCUMENTAZIONE", ftWideMemo, 0},
    {"NOTESOPRALLUOGHI", ftWideMemo, 0},
    {"NOTEFINALI", ftWideMemo, 0},
    {"NOTEIPOCATASTALI4", ftWideMemo, 0},
    {"ATTESTAZIONEURBANISTICA", ftBoolean, 0},
    {"ATTESTAZIONEURBANISTICATESTO", ftWideMemo, 0},
};

// TIPO is an ftSmallint here and an ftInteger in the other tables that have it, so code that
// copies or compares it across tables must not assume one type. The hyphen in COGNOME-RAGSOC is
// part of the field name, and the index below spells it the same way.
const FieldSpec kSoggetti[] = {
    {"TIPO", ftSmallint, 0},
    {"COGNOME-RAGSOC", ftWideString, 60},
    {"NOME", ftWideString, 60},
    {"IDUNICO", ftAutoInc, 0},
    {"NATURA", ftWideString, 17},
    {"LDINAS", ftWideString, 80},
    {"PDINAS", ftWideString, 2},
    {"DDINAS", ftDate, 0},
    {"SESSO", ftWideString, 9},
    {"CALCCODICE", ftBoolean, 0},
    {"CODFIS", ftWideString, 16},
    {"PIVA", ftWideString, 11},
    {"SCIVILE", ftWideString, 30},
    {"LDIRES", ftWideString, 80},
    {"PDIRES", ftWideString, 2},
    {"CAPDIRES", ftWideString, 5},
    {"IDIRES", ftWideString, 80},
    {"NCIVICODIRES", ftWideString, 10},
    {"NAZIONEDIRES", ftWideString, 50},
    {"LSEDELEG", ftWideString, 80},
    {"PSEDELEG", ftWideString, 2},
    {"CAPSEDELEG", ftWideString, 5},
    {"ISEDELEG", ftWideString, 80},
    {"NCIVICOSEDELEG", ftWideString, 10},
    {"NAZIONESEDELEG", ftWideString, 50},
    {"TRIBUNALE", ftWideString, 80},
    {"REGIMP", ftWideString, 15},
    {"REA", ftWideString, 10},
    {"CAPSOC", ftBCD, 2},
    {"CAPSOCINTVERS", ftBoolean, 0},
    {"TELEFONO", ftWideString, 20},
    {"EMAIL", ftWideString, 100},
    {"AGEVOLAZIONE", ftWideString, 47},
    {"RICHIEDENTE", ftBoolean, 0},
    {"LEGALI", ftWideMemo, 0},
    {"PARENTELA", ftWideString, 1},
    {"TIPODOCCCF", ftWideString, 30},
    {"NUMDOCCCF", ftWideString, 20},
    {"AUTDOCCCF", ftWideString, 35},
    {"DATADOCCCF", ftDate, 0},
    {"DATASCADENZACCF", ftDate, 0},
    {"COMMITTENTE", ftBoolean, 0},
    {"NOTE", ftWideMemo, 0},
};

// The cadastral references such as FOGLIO, MAPPALE and SUB are text, so letters and leading zeros
// survive. OMIFATTOREK keeps four decimals where the other ftBCD fields of this table keep two,
// and OMICOEFFCORRETTIVO is a binary float, so it should not be compared for exact equality. PIANO
// takes 60 characters here but 10 in DATI, so a value that fits here may not fit there.
const FieldSpec kImmobili[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"TIPOLOGIA", ftWideString, 50},
    {"AGEVOLAZIONI", ftWideString, 50},
    {"CATASTO", ftWideString, 4},
    {"SEZIONE", ftWideString, 8},
    {"FOGLIO", ftWideString, 7},
    {"MAPPALE", ftWideString, 8},
    {"SUB", ftWideString, 5},
    {"UBICAZIONE", ftWideString, 80},
    {"NCIVICO", ftWideString, 10},
    {"ZONA", ftWideString, 7},
    {"CATEGORIA", ftWideString, 5},
    {"CLASSE", ftWideString, 4},
    {"CONSISTENZA", ftWideString, 9},
    {"RENDITA", ftBCD, 2},
    {"RDL", ftBCD, 2},
    {"RAL", ftBCD, 2},
    {"DIVENDO", ftInteger, 0},
    {"DIVORE", ftInteger, 0},
    {"DIRITTO", ftWideString, 25},
    {"ETA", ftInteger, 0},
    {"VALORECATASTALE", ftBCD, 2},
    {"VALOREDICHIARATO", ftBCD, 2},
    {"OMISEMESTRE", ftWideString, 15},
    {"OMICODICEZONA", ftWideString, 15},
    {"OMITIPOLOGIA", ftWideString, 41},
    {"OMINUOVACOSTRUZIONE", ftBoolean, 0},
    {"OMISTATO", ftWideString, 8},
    {"OMIVALMIN", ftBCD, 2},
    {"OMIVALMAX", ftBCD, 2},
    {"OMISUPMQ", ftBCD, 2},
    {"OMIPIANO", ftWideString, 1},
    {"OMIVALORE", ftBCD, 2},
    {"OMIFATTOREK", ftBCD, 4},
    {"OMICOEFFCORRETTIVO", ftFloat, 0},
    {"GRAFFATI", ftWideMemo, 0},
    {"GRAFFATITESTO", ftWideMemo, 0},
    {"QUOTE", ftWideMemo, 0},
    {"QUOTETESTO", ftWideMemo, 0},
    {"IDZONA", ftInteger, 0},
    {"ZONATESTO", ftWideMemo, 0},
    {"USAVALOREDICHIARATO", ftBoolean, 0},
    {"CALVALORECATASTALE", ftBoolean, 0},
    {"VALORESTIMATO", ftBCD, 2},
    {"DETTAGLIOVALORESTIMATO", ftBoolean, 0},
    {"COMUNE", ftWideString, 40},
    {"PROVINCIA", ftWideString, 2},
    {"CAP", ftWideString, 5},
    {"FRAZIONE", ftWideString, 80},
    {"PIANO", ftWideString, 60},
    {"SCALA", ftWideString, 5},
    {"INTERNO", ftWideString, 5},
    {"DESCRIZIONE", ftWideMemo, 0},
    {"NOTE", ftWideMemo, 0},
};

// TIPO splits the table into separate lists and ORDINE sorts the rows within one of them, as the
// index on this table does.
const FieldSpec kVariabili[] = {
    {"TIPO", ftInteger, 0},
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideString, 80},
    {"NOME", ftWideString, 30},
    {"TESTO", ftWideMemo, 0},
    {"SISTEMA", ftBoolean, 0},
};

// One table serves several lists, told apart by TIPO. DATA is not part of the index, so the rows
// follow ORDINE and not their dates.
const FieldSpec kIpocatastale[] = {
    {"TIPO", ftInteger, 0},
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DATA", ftDate, 0},
    {"DESCRIZIONE", ftWideString, 100},
    {"NOTE", ftWideMemo, 0},
    {"IPOTECAATTIVA", ftBoolean, 0},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

// There is no TIPO here: the whole table is one list. The two document numbers are text of at most
// 15 characters, so they need not be plain digits.
const FieldSpec kUrbanistica[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"TIPOPRATICAEDILIZIA", ftWideString, 50},
    {"NUMEROPRATICAEDILIZIA", ftWideString, 15},
    {"DATAPRATICAEDILIZIA", ftDate, 0},
    {"NUMERODOCAUTORIZZATIVO", ftWideString, 15},
    {"DATADOCAUTORIZZATIVO", ftDate, 0},
    {"NOTE", ftWideMemo, 0},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

// This table has no ORDINE field. Its index sorts by DATA instead, so changing the date of a row
// moves it within its list.
const FieldSpec kAcconti[] = {
    {"TIPO", ftInteger, 0},
    {"DATA", ftDate, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"IMPORTO", ftBCD, 2},
    {"MEZZO", ftWideString, 50},
    {"SOGGETTOREGISTRO", ftBoolean, 0},
    {"IMPOSTA", ftBCD, 2},
};

// NOTE stops at 200 characters while NOTE2 is a memo without a set length, so moving text from
// NOTE2 to NOTE can cut it or fail.
const FieldSpec kAtti[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"TIPOLOGIA", ftWideString, 50},
    {"REGISTRATOPRESSO", ftWideString, 40},
    {"REGISTRATODATA", ftDate, 0},
    {"REGISTRATONUM", ftWideString, 10},
    {"REGISTRATOVOLUME", ftWideString, 10},
    {"TRASCRITTOPRESSO", ftWideString, 40},
    {"TRASCRITTODATA", ftDate, 0},
    {"TRASCRITTONUM", ftWideString, 10},
    {"NOTAIONOME", ftWideString, 40},
    {"NOTAIOCOMUNE", ftWideString, 40},
    {"NOTAIODATA", ftDate, 0},
    {"NOTAIOREP", ftWideString, 20},
    {"NOTAIORAC", ftWideString, 20},
    {"DIVENDO", ftInteger, 0},
    {"DIVORE", ftInteger, 0},
    {"DIRITTO", ftWideString, 50},
    {"NOTE", ftWideString, 200},
    {"NOTE2", ftWideMemo, 0},
    {"DESCRIZIONE", ftWideString, 50},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

// TIPOLOGIA takes 75 characters here against 50 in ATTI and IMMOBILI, so the three are not
// interchangeable.
const FieldSpec kCertificazioni[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"TIPOLOGIA", ftWideString, 75},
    {"REDATTORE", ftWideString, 100},
    {"DATA", ftDate, 0},
    {"NOTE", ftWideMemo, 0},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

const FieldSpec kAltro[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideString, 100},
    {"NOTE", ftWideMemo, 0},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

// DESCRIZIONE is a memo here and in SERVITU, but a sized text field in the other lists sorted by
// ORDINE that have it.
const FieldSpec kDichiarazioneparti[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideMemo, 0},
};

// TIPOLOGIA is an ftString, not an ftWideString as in the other tables, so it does not hold
// Unicode text the way they do.
const FieldSpec kServitu[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideMemo, 0},
    {"TIPOLOGIA", ftString, 20},
    {"MANUTENZIONE", ftWideMemo, 0},
};

const FieldSpec kVincoli[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideString, 50},
    {"NOTE", ftWideMemo, 0},
};

// The same fields as SOPRALLUOGHI plus PAGINAINTERA, so a change to the shared ones usually
// concerns both tables.
const FieldSpec kDocfoto[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DATA", ftDate, 0},
    {"NOTE", ftWideMemo, 0},
    {"PAGINAINTERA", ftBoolean, 0},
    {"CODICEALLEGATO", ftWideString, 10},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

const FieldSpec kSopralluoghi[] = {
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DATA", ftDate, 0},
    {"NOTE", ftWideMemo, 0},
    {"CODICEALLEGATO", ftWideString, 10},
    {"STAMPAALLEGATI", ftBoolean, 0},
};

// The picture is stored inside the table as a graphic field, so the size of the saved file grows
// with it. The table has no index in kTables.
const FieldSpec kOpzionistampa[] = {
    {"IDUNICO", ftAutoInc, 0},
    {"IMMAGINEFSPZ", ftGraphic, 0},
    {"TITOLO1", ftWideString, 150},
    {"SOTTOTITOLO1", ftWideString, 150},
    {"TITOLO2", ftWideString, 150},
    {"TITOLO3", ftWideString, 150},
    {"TIPOATTO", ftWideString, 150},
    {"INTESTAZIONE", ftWideString, 150},
    {"SALTOPAGINAQUOTE", ftBoolean, 0},
    {"SALTOPAGINALOTTO", ftBoolean, 0},
    {"FIRMAACCETTAZIONELOTTO", ftBoolean, 0},
    {"LOTTODETTAGLIATO", ftBoolean, 0},
};

// IDIMMOBILE comes first in the index as well, so a range on it yields the rows of one property,
// already in their ORDINE.
const FieldSpec kDettagliovalutazione[] = {
    {"IDIMMOBILE", ftInteger, 0},
    {"ORDINE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"DESCRIZIONE", ftWideString, 100},
    {"UNITAMISURA", ftWideString, 2},
    {"SUPERFICIE", ftBCD, 2},
    {"VALOREMQ", ftBCD, 2},
    {"VALORETOTALE", ftBCD, 2},
};

// The rows form a tree through PADRE. There is no ORDINE field, so under the primary index the
// children of one node come in the order of IDUNICO, which is the order they were numbered in.
// IDPADRE is a separate field that none of the indexes use.
const FieldSpec kLotti[] = {
    {"PADRE", ftInteger, 0},
    {"IDUNICO", ftAutoInc, 0},
    {"TIPO", ftInteger, 0},
    {"IDTIPO", ftInteger, 0},
    {"IDPADRE", ftInteger, 0},
    {"DESCRIZIONE", ftWideString, 200},
    {"DESCRIZIONEBASE", ftWideString, 100},
    {"DIVENDO", ftInteger, 0},
    {"DIVORE", ftInteger, 0},
    {"VALORE", ftBCD, 2},
    {"QUOTA", ftBCD, 2},
    {"HIDDEN", ftBoolean, 0},
};

// There is no auto-increment field: whoever adds a row must supply an IDGRID that is not yet in
// the table. TPratica has no dataset member for this table.
const FieldSpec kGridlayout[] = {
    {"IDGRID", ftInteger, 0},
    {"SETTAGGI", ftWideMemo, 0},
    {"DIM", ftWideMemo, 0},
};
// Primary index "primary" means the options primary and unique together.
constexpr unsigned kPrimary = IndexPrimary | IndexUnique;

// IDUNICO closes the primary key because type and names can repeat: two rows that agree in all
// three but are numbered 4 and 9 are still different keys. TIPO comes first so that a range on it
// selects one list. CodIndex is needed to find a row by its number alone, which the primary key
// cannot do with IDUNICO in last place.
const IndexSpec kSoggettiIndexes[] = {
    {"PrimaryIndex", "TIPO;COGNOME-RAGSOC;NOME;IDUNICO", kPrimary, true},
    {"CodIndex", "IDUNICO", 0, false},
};
// Equal ORDINE values are allowed, since IDUNICO settles the tie: with ORDINE 3 on rows 5 and 8,
// row 5 comes first. CodIndex again finds a row by number.
const IndexSpec kImmobiliIndexes[] = {
    {"PrimaryIndex", "ORDINE;IDUNICO", kPrimary, true},
    {"CodIndex", "IDUNICO", 0, false},
};
const IndexSpec kDettaglioIndexes[] = {{"PrimaryIndex", "IDIMMOBILE;ORDINE;IDUNICO", kPrimary, true}};
// Shared by PROPOSTA and PRELIMINARE, which must therefore both have these three fields. Siblings
// lie together under their PADRE and are sorted by ORDINE. The index is unique but, unlike the
// other indexes named PrimaryIndex, not marked primary.
const IndexSpec kTreeIndexes[] = {{"PrimaryIndex", "PADRE;ORDINE;IDUNICO", IndexUnique, true}};
// The ranged list pages depend on TIPO being the first field: a page whose Tag is 1 selects TIPO 2
// and gets those rows sorted by ORDINE.
const IndexSpec kTipoOrdineIndexes[] = {{"PrimaryIndex", "TIPO;ORDINE;IDUNICO", kPrimary, true}};
// Two payments of one TIPO on the same day differ by IDUNICO, so both are accepted.
const IndexSpec kAccontiIndexes[] = {{"PrimaryIndex", "TIPO;DATA;IDUNICO", kPrimary, true}};
// Shared by the plain lists without a TIPO. Renaming ORDINE or IDUNICO in one of those tables
// would break its index, so such a table would need an index array of its own.
const IndexSpec kOrdineIndexes[] = {{"PrimaryIndex", "ORDINE;IDUNICO", kPrimary, true}};
// PrimaryIndex gathers the children of a node. TipoIndex runs backwards over its whole key, so
// TIPO 3 comes before TIPO 1 and, within one type, higher PADRE values come first. CodIndex is
// unique here, unlike the one of SOGGETTI and IMMOBILI, so a repeated IDUNICO is refused.
const IndexSpec kLottiIndexes[] = {
    {"PrimaryIndex", "PADRE;IDUNICO", kPrimary, true},
    {"TipoIndex", "TIPO;PADRE;IDUNICO", IndexDescending, false},
    {"CodIndex", "IDUNICO", IndexUnique, false},
};
// One row for each grid: posting a second row with the same IDGRID is a key violation.
const IndexSpec kGridLayoutIndexes[] = {{"PrimaryIndex", "IDGRID", kPrimary, true}};

// A table must have a row here to be found by name. Field names in the index strings are plain
// text that the compiler cannot check against the field arrays, so a renamed field has to be
// changed in both places. Empty braces mean that the table has no index.
const PracticeTableSpec kTables[] = {
    {"DATI", kDati, {}},
    {"SOGGETTI", kSoggetti, kSoggettiIndexes},
    {"IMMOBILI", kImmobili, kImmobiliIndexes},
    {"VARIABILI", kVariabili, kTipoOrdineIndexes},
    {"IPOCATASTALE", kIpocatastale, kTipoOrdineIndexes},
    {"URBANISTICA", kUrbanistica, kOrdineIndexes},
    {"ACCONTI", kAcconti, kAccontiIndexes},
    {"ATTI", kAtti, kOrdineIndexes},
    {"CERTIFICAZIONI", kCertificazioni, kOrdineIndexes},
    {"ALTRO", kAltro, kOrdineIndexes},
    {"DICHIARAZIONEPARTI", kDichiarazioneparti, kOrdineIndexes},
    {"SERVITU", kServitu, kOrdineIndexes},
    {"VINCOLI", kVincoli, kOrdineIndexes},
    {"DOCFOTO", kDocfoto, kOrdineIndexes},
    {"SOPRALLUOGHI", kSopralluoghi, kOrdineIndexes},
    {"OPZIONISTAMPA", kOpzionistampa, {}},
    {"DETTAGLIOVALUTAZIONE", kDettagliovalutazione, kDettaglioIndexes},
    {"LOTTI", kLotti, kLottiIndexes},
    {"GRIDLAYOUT", kGridlayout, kGridLayoutIndexes},
};

} // namespace

// A caller that walks this list to create or check tables does not meet PROPOSTA or PRELIMINARE
// and has to handle them separately.
std::span<const PracticeTableSpec> practiceTables()
{
    return kTables;
}

// Returns null for an unknown name, and also for PROPOSTA and PRELIMINARE, so the result must be
// tested before use. Case does not matter: "dati" finds DATI.
const PracticeTableSpec *practiceTable(const QString &name)
{
    for (const auto &table : kTables) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// An empty result has two meanings: the table is known but has no index, as with DATI, or the name
// is unknown. A caller that must tell them apart has to ask practiceTable.
std::span<const IndexSpec> practiceIndexes(const QString &tableName)
{
    // These two names are answered first because kTables has no row for them; the lookup below
    // would give them an empty list and the tree would lose its order.
    if (tableName.compare(QLatin1String("PRELIMINARE"), Qt::CaseInsensitive) == 0 ||
        tableName.compare(QLatin1String("PROPOSTA"), Qt::CaseInsensitive) == 0)
        return kTreeIndexes;
    const PracticeTableSpec *table = practiceTable(tableName);
    return table ? table->indexes : std::span<const IndexSpec>();
}
