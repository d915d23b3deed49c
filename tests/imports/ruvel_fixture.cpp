/*
 * Makes the input files of the succession import tests. Text lines are laid out from kTracciati,
 * which gives the start and width of the columns; archive folders get real tables, whose fields
 * come from kTabelle. For an archive the folder is filled first, with CreaTabelleTelematico or
 * ScriviNoteVecchiaVersione, and ZippaCartella comes last, since it takes what the folder holds at
 * that moment. Column names and table names outside the two maps throw, so a misspelt one does not
 * pass unseen.
 */
#include "ruvel_fixture.h"

#include "old_tables.h"

#include "base/codepages.h"
#include "platform/archive/zip_writer.h"
#include "tables/components/arca_table.h"
#include "tables/storage/file_headers.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace
{

// The start da counts from 1 and larghezza is in characters: numero of record 04, at 8 and 4 wide,
// takes the bytes 7 to 10 of the line.
struct Colonna {
    const char *nome;
    int da, larghezza;
};

// Columns need not touch: in record 04 cap ends at 238 and stato stands at 285. What lies between
// stays blank. A column must end by 605, the length LineaModello4 gives its line.
const std::map<std::string, std::vector<Colonna>> kTracciati = {
    {"04",
     {{"tipo", 7, 1},
      {"numero", 8, 4},
      {"cognome", 13, 28},
      {"nome", 41, 31},
      {"ldinas", 72, 40},
      {"pdinas", 112, 2},
      {"ddinas", 114, 8},
      {"sesso", 122, 1},
      {"calccod", 123, 1},
      {"codfis", 124, 16},
      {"ldires", 140, 40},
      {"pdires", 180, 2},
      {"idires", 182, 46},
      {"ncivico", 228, 6},
      {"cap", 234, 5},
      {"stato", 285, 1}}},
    {"05",
     {{"comune", 13, 40},     {"provincia", 53, 2}, {"catasto", 55, 2},    {"sezione", 57, 4},
      {"zona", 61, 7},        {"foglio", 77, 4},    {"mappale", 81, 8},    {"sub", 89, 5},
      {"ubicazione", 94, 50}, {"classe", 144, 4},   {"categoria", 148, 5}, {"ettari", 153, 9},
      {"mq", 162, 5},         {"mc", 167, 5},       {"vani", 172, 4},      {"rendita", 193, 11},
      {"divendo", 215, 8},    {"divore", 223, 8},   {"diritto", 231, 20},  {"eta", 251, 3},
      {"calval", 254, 1},     {"valore", 255, 11},  {"culturale", 266, 1}, {"primacasa", 268, 1},
      {"pertinenza", 269, 1}, {"idnota", 287, 3},   {"note1", 291, 105},   {"note2", 396, 105},
      {"note3", 501, 105}}},
    {"12", {{"numero", 9, 4}}},
    {"13",
     {{"idnota", 3, 4},
      {"soggetto", 11, 4},
      {"divendo", 15, 8},
      {"divore", 23, 8},
      {"diritto", 31, 3}}},
};

// The reference points into kTracciati and stays valid. An unknown record type throws from at(),
// an unknown column the logic_error below.
const Colonna &colonna(const char *tipo, const std::string &nome)
{
    for (const Colonna &c : kTracciati.at(tipo))
        if (nome == c.nome)
            return c;
    throw std::logic_error("no column " + nome);
}

// The size is the length of an ftString; integer, float, date and memo fields give 0.
struct Campo {
    const char *nome;
    TFieldType tipo;
    int size;
};

// Rows for CreaTabelleTelematico must use these field names, which are not those of the text
// layout: TIPOSOGGETTO here, tipo there.
const std::map<std::string, std::vector<Campo>> kTabelle = {
    {"SOGGETTI",
     {{"STATO", ftInteger, 0},
      {"TIPOSOGGETTO", ftInteger, 0},
      {"IDUNICO", ftInteger, 0},
      {"COGNOME", ftString, 40},
      {"NOME", ftString, 40},
      {"LDINAS", ftString, 40},
      {"PDINAS", ftString, 2},
      {"DDINAS", ftDate, 0},
      {"SESSO", ftString, 1},
      {"CALCCOD", ftInteger, 0},
      {"CODFIS", ftString, 16},
      {"LDIRES", ftString, 40},
      {"PDIRES", ftString, 2},
      {"IDIRES", ftString, 46},
      {"NCIVICO", ftString, 6},
      {"CAP", ftString, 5}}},
    {"IMMOBILI",
     {{"COMUNE", ftString, 40},    {"PROVINCIA", ftString, 2},   {"CATASTO", ftString, 2},
      {"CONSISTENZA", ftFloat, 0}, {"ETTARI", ftString, 12},     {"CATEGORIA", ftString, 5},
      {"PRIMACASA", ftInteger, 0}, {"PERTINENZA", ftInteger, 0}, {"AGEVOLAZIONI", ftInteger, 0},
      {"CALVAL", ftInteger, 0},    {"UBICAZIONE", ftString, 50}, {"ZONA", ftString, 7},
      {"SEZIONE", ftString, 4},    {"FOGLIO", ftString, 4},      {"NUMERO", ftString, 8},
      {"SUBALTERNO", ftString, 5}, {"CLASSE", ftString, 4},      {"RENDITA", ftBCD, 2},
      {"DIVENDO", ftInteger, 0},   {"DIVORE", ftInteger, 0},     {"DIRITTO", ftString, 25},
      {"ETA", ftInteger, 0},       {"VALORE", ftBCD, 2},         {"IDNOTA", ftInteger, 0},
      {"OSSERVAZIONI", ftMemo, 0}}},
    {"NOTE", {{"IDUNICO", ftInteger, 0}}},
    {"INTESTANOTE",
     {{"IDNOTA", ftInteger, 0},
      {"IDSOGGETTO", ftInteger, 0},
      {"DIVENDO", ftInteger, 0},
      {"DIVORE", ftInteger, 0},
      {"DIRITTO", ftString, 3}}},
};

void creaTabella(const QString &cCartella, const std::string &nome,
                 const std::vector<RigaTabella> &righe)
{
    TArcaTable t;
    t.SetDatabaseName(cCartella);
    t.SetTableName(QString::fromStdString(nome));
    // The definitions must be complete before CreateTable, which makes the table from them.
    for (const Campo &c : kTabelle.at(nome))
        t.FieldDefs.Add(QLatin1String(c.nome), c.tipo, c.size);
    t.CreateTable();
    t.Open();
    for (const RigaTabella &riga : righe) {
        t.Append();
        // Fields the row does not name are not assigned, which is how a test leaves one unset.
        for (const auto &[campo, valore] : riga)
            t.FieldByName(QString::fromStdString(campo))->SetAsVariant(valore);
        t.Post();
    }
    t.Close();
}

} // namespace

QByteArray LineaModello4(const char *tipo, const ValoriRiga &valori)
{
    // 605 is the end of the last column, note3 (501 + 105 - 1), so a column fits without the line
    // growing.
    QByteArray riga(605, ' ');
    riga.replace(0, 2, tipo);
    for (const auto &[nome, testo] : valori) {
        const Colonna &c = colonna(tipo, nome);
        // Cut by characters before the conversion: Windows-1252 has one byte for each, so the
        // width holds in bytes too. "Ù", two bytes in UTF-8, is one here.
        const std::string byte = base::utf8ToCp1252(testo.left(c.larghezza).toStdString());
        // Replaces as many bytes as it puts in, so the columns behind keep their places.
        riga.replace(c.da - 1, qsizetype(byte.size()), QByteArray::fromStdString(byte));
    }
    // The blanks at the end go, so a line may stop well before its last columns; the record type
    // in front keeps the start where it is.
    return riga.trimmed() + "\r\n";
}

void ScriviFile(const QString &cFile, const QByteArray &contenuto)
{
    QFile f(cFile);
    // A write that takes fewer bytes than given counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(contenuto) != contenuto.size())
        throw std::runtime_error("cannot write " + cFile.toStdString());
}

void CreaTabelleTelematico(const QString &cCartella, const TabelleTelematico &righe,
                           const std::string &senza)
{
    QDir().mkpath(cCartella);
    const std::pair<std::string, const std::vector<RigaTabella> *> tabelle[] = {
        {"SOGGETTI", &righe.soggetti},
        {"IMMOBILI", &righe.immobili},
        {"NOTE", &righe.note},
        {"INTESTANOTE", &righe.intestanote}};
    for (const auto &[nome, dati] : tabelle)
        if (nome != senza)
            creaTabella(cCartella, nome, *dati);
}

void ZippaCartella(const QString &cCartella, const QString &cFile,
                   const std::map<QString, QByteArray> &extra)
{
    archive::ZipWriter zip;
    bool ok = zip.create(cFile);
    // Entries get upper-case names whatever the folder has, and arca.lck stays out of the archive.
    // After a first failure the later additions are skipped, and so is the commit.
    for (const QString &nome : QDir(cCartella).entryList(QDir::Files))
        if (nome != QLatin1String("arca.lck"))
            ok = ok && zip.addFile(nome.toUpper(), QDir(cCartella).filePath(nome));
    for (const auto &[nome, dati] : extra)
        ok = ok && zip.addData(nome, dati);
    if (!ok || !zip.commit())
        throw std::runtime_error("cannot zip: " + zip.errorString().toStdString());
}

void ScriviNoteVecchiaVersione(const QString &cCartella, int nVersione, bool lCifrata)
{
    QDir().mkpath(cCartella);
    // The three files below come from this one object, so data, index and blob belong together;
    // encryption is asked for the data alone. The version must fit in a byte.
    const storage::testing::OldTable vecchia(static_cast<uint8_t>(nVersione));
    // The old table's first field, its whole-number ID, renamed IDUNICO.
    std::vector<uint8_t> dati = vecchia.Data(lCifrata);
    storage::PutShortString(dati.data() + 127 + 2, "IDUNICO", 30);
    const std::string base = QDir(cCartella).filePath(QStringLiteral("NOTE")).toStdString();
    storage::testing::OldTable::WriteBytes(base + ".dat", dati);
    storage::testing::OldTable::WriteBytes(base + ".idx", vecchia.Index());
    storage::testing::OldTable::WriteBytes(base + ".blb", vecchia.Blob());
}
