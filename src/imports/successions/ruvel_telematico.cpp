/*
 * Fills the datasets of a TabelleRuvel from the tables of a ZIP archive. The table entries are
 * unpacked into a working folder, then each table is opened through the engine, checked and walked
 * row by row, and a function of its own turns the source rows into appended and posted dataset
 * rows. Parties must be read before note holders, whose party numbers are translated through
 * NumeroNuovo, and the shares are built last, when properties, notes and holders are complete.
 * Refusals, and standard exceptions raised while a table is read, leave as ErroreLetturaRuvel with
 * the common prefix.
 */
#include "imports/successions/ruvel_telematico.h"

#include "imports/successions/ruvel_immobili.h"
#include "imports/successions/ruvel_tabelle.h"

#include "common/file_output.h"
#include "common/formato_italiano.h"
#include "common/versione.h"
#include "platform/archive/zip_reader.h"
#include "practice/document/cartelle_lavoro.h"
#include "tables/components/arca_table.h"
#include "tables/components/database_component.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <initializer_list>

namespace
{

// A table to read and the fields it must have. An initializer_list does not own its elements: here
// they live as long as the namespace constants initialised with them, while a Tabella returned
// from a function would keep a dangling list.
struct Tabella {
    const char *nome;
    std::initializer_list<const char *> campi;
};

const Tabella kSoggetti = {"SOGGETTI",
                           {"STATO", "TIPOSOGGETTO", "IDUNICO", "COGNOME", "NOME", "LDINAS",
                            "PDINAS", "DDINAS", "SESSO", "CALCCOD", "CODFIS", "LDIRES", "PDIRES",
                            "IDIRES", "NCIVICO", "CAP"}};
const Tabella kImmobili = {
    "IMMOBILI",
    {"COMUNE",     "PROVINCIA",    "CATASTO", "CONSISTENZA", "ETTARI",  "CATEGORIA", "PRIMACASA",
     "PERTINENZA", "AGEVOLAZIONI", "CALVAL",  "UBICAZIONE",  "ZONA",    "SEZIONE",   "FOGLIO",
     "NUMERO",     "SUBALTERNO",   "CLASSE",  "RENDITA",     "DIVENDO", "DIVORE",    "DIRITTO",
     "ETA",        "VALORE",       "IDNOTA",  "OSSERVAZIONI"}};
// For this table and the next the list serves twice, as the check in leggiTabella and as the
// fields aggiungi copies, so a name added here must exist in the target dataset too.
const Tabella kNote = {"NOTE", {"IDUNICO"}};
const Tabella kIntestaNote = {"INTESTANOTE",
                              {"IDNOTA", "IDSOGGETTO", "DIVENDO", "DIVORE", "DIRITTO"}};

TField *campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome));
}

void scrivi(TDataSet &d, const char *campo, const QVariant &valore)
{
    d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
}

// Copies the source's fields into the target's, pair by pair.
void copia(TDataSet &da, TDataSet &a,
           std::initializer_list<std::pair<const char *, const char *>> campi)
{
    for (const auto &[sorgente, destinazione] : campi)
        scrivi(a, destinazione, campo(da, sorgente)->AsVariant());
}

// The prefix is added here, so callers pass the bare reason, such as "manca la tabella NOTE".
[[noreturn]] void rifiuta(const QString &cMotivo)
{
    throw ErroreLetturaRuvel(PrefissoLetturaImpossibile + cMotivo);
}

// Opens the table of the folder, upgraded when older, checks its fields and
// hands every row to `riga`; the table is closed however the reading ends.
void leggiTabella(const QString &cCartella, const Tabella &t,
                  const std::function<void(TArcaTable &)> &riga)
{
    const QString nome = QLatin1String(t.nome);
    TArcaTable tabella;
    tabella.SetDatabaseName(cCartella);
    tabella.SetTableName(nome);
    try {
        if (!tabella.Exists())
            rifiuta(QStringLiteral("manca la tabella ") + nome);
        // The upgrade comes before ReadOnly and Open, because it may have to change the table,
        // which afterwards is only read.
        tabella.UpgradeTable();
        tabella.ReadOnly = true;
        tabella.Open();
        // Fields are checked before the first row is handed on, so a missing one adds no row of
        // this table; rows of tables read earlier stay in their datasets.
        for (const char *c : t.campi)
            if (!tabella.FindField(QLatin1String(c)))
                rifiuta(QStringLiteral("manca il campo ") + QLatin1String(c) +
                        QStringLiteral(" nella tabella ") + nome);
        // Exactly 100000 rows are accepted and 100001 refused, before the loop starts.
        if (tabella.RecordCount() > MassimoRigheTelematico)
            rifiuta(QStringLiteral("la tabella ") + nome + QStringLiteral(" ha più di ") +
                    QString::number(MassimoRigheTelematico) + QStringLiteral(" righe"));
        for (tabella.First(); !tabella.Eof(); tabella.Next())
            riga(tabella);
    } catch (const ErroreLetturaRuvel &) {
        // This handler must stand before the next one: ErroreLetturaRuvel is itself a
        // std::exception, and passing it to rifiuta again would put the prefix twice.
        tabella.Close();
        throw;
    } catch (const std::exception &e) {
        tabella.Close();
        rifiuta(QString::fromUtf8(e.what()));
    }
    tabella.Close();
}

// AggiungiSoggetto leaves the new row in insert; this function completes it and must end with Post
// or Cancel.
void soggetto(TArcaTable &da, TabelleRuvel &t)
{
    const int nStato = campo(da, "STATO")->AsInteger();
    // A party with STATO 2 is skipped before it gets a number, so a note holder that refers to it
    // keeps the file's number.
    if (nStato == 2)
        return;
    TClientDataSet &s = t.ClientDataSetSOGGETTI;
    const TField *tipo = campo(da, "TIPOSOGGETTO");
    // Kinds other than 2 pass as they are. Kind 2 stays "2" only with STATO 1; with STATO 0, for
    // example, the kind becomes empty.
    t.AggiungiSoggetto(campo(da, "IDUNICO")->AsInteger(), tipo->AsInteger() != 2 ? tipo->AsString()
                                                          : nStato == 1 ? QStringLiteral("2")
                                                                        : QString());
    try {
        copia(da, s,
              {{"COGNOME", "COGNOME-RAGSOC"},
               {"NOME", "NOME"},
               {"LDINAS", "LDINAS"},
               {"PDINAS", "PDINAS"},
               {"DDINAS", "DDINAS"},
               {"CALCCOD", "CALCCODICE"},
               {"CODFIS", "CODFIS"},
               {"LDIRES", "LDIRES"},
               {"PDIRES", "PDIRES"},
               {"IDIRES", "IDIRES"},
               {"NCIVICO", "NCIVICODIRES"},
               {"CAP", "CAPDIRES"}});
        scrivi(s, "SESSO", SessoDaCodice(campo(da, "SESSO")->AsString().trimmed()));
        s.Post();
    } catch (...) {
        // Drops the half-filled row, so that the dataset is not left in insert when the exception
        // goes on.
        s.Cancel();
        throw;
    }
}

// The consistency of a building by its category's group: rooms, cubic or
// square metres; nothing for the other groups.
QString consistenzaFabbricato(double nConsistenza, const QString &cCategoria)
{
    // Zero and negative sizes give an empty text, not "vani 0".
    if (nConsistenza <= 0)
        return {};
    const QString numero = floatToTextItalian(nConsistenza);
    if (cCategoria.startsWith(u'A'))
        return QStringLiteral("vani ") + numero;
    if (cCategoria.startsWith(u'B'))
        return numero + QStringLiteral(" m³");
    if (cCategoria.startsWith(u'C'))
        return numero + QStringLiteral(" m²");
    return {};
}

// Appends one property. The plain copies come first because later steps read the target row back.
// "CT" and "TT" are land; any other cadastre code, an empty one included, is treated as a
// building.
void immobile(TArcaTable &da, TabelleRuvel &t)
{
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    i.Append();
    try {
        copia(da, i,
              {{"COMUNE", "COMUNE"},
               {"PROVINCIA", "PROVINCIA"},
               {"UBICAZIONE", "UBICAZIONE"},
               {"ZONA", "ZONA"},
               {"SEZIONE", "SEZIONE"},
               {"FOGLIO", "FOGLIO"},
               {"NUMERO", "MAPPALE"},
               {"SUBALTERNO", "SUB"},
               {"CATEGORIA", "CATEGORIA"},
               {"CLASSE", "CLASSE"},
               {"RENDITA", "RENDITA"},
               {"DIVENDO", "DIVENDO"},
               {"DIVORE", "DIVORE"},
               {"DIRITTO", "DIRITTO"},
               {"ETA", "ETA"},
               {"IDNOTA", "IDNOTA"}});
        const QString cCatasto = campo(da, "CATASTO")->AsString().trimmed();
        const bool lCalcolato = campo(da, "CALVAL")->AsInteger() != 0;
        if (cCatasto == QLatin1String("CT") || cCatasto == QLatin1String("TT")) {
            scrivi(i, "CATASTO", QStringLiteral("CT"));
            // Both land codes are stored as "CT", but their size comes from different fields: "CT"
            // rows from the text in ETTARI, converted to a whole number, "TT" rows from the number
            // in CONSISTENZA.
            scrivi(
                i, "CONSISTENZA",
                cCatasto == QLatin1String("CT")
                    ? QString::number(VersioneInNumero(campo(da, "ETTARI")->AsString().trimmed()))
                    : floatToTextItalian(campo(da, "CONSISTENZA")->AsFloat()));
            // CALVAL is tested in two ways: any value but 0 means a calculated value, while only 1
            // sets this flag. With 2 the value is calculated and the flag is false.
            TipologiaTerreno(i, campo(da, "CALVAL")->AsInteger() == 1);
        } else {
            scrivi(i, "CATASTO", QStringLiteral("CF"));
            scrivi(i, "CONSISTENZA",
                   consistenzaFabbricato(campo(da, "CONSISTENZA")->AsFloat(),
                                         campo(i, "CATEGORIA")->AsString()));
            if (!t.lImportaQuote)
                TipologiaFabbricato(i, campo(da, "PRIMACASA")->AsInteger() == 1,
                                    campo(da, "PERTINENZA")->AsInteger() == 1,
                                    campo(da, "AGEVOLAZIONI")->AsInteger() == 13);
        }
        scrivi(i, "CALVALORECATASTALE", lCalcolato);
        // The calculation receives nothing but the row, so cadastre, size and typology must be
        // written before it; otherwise the value is taken from the file.
        if (lCalcolato)
            ValoreCatastaleCalcolato(i);
        else
            scrivi(i, "VALORECATASTALE", campo(da, "VALORE")->AsVariant());
        if (t.lImportaQuote)
            scrivi(i, "NOTE", campo(da, "OSSERVAZIONI")->AsString());
        scrivi(i, "IMPORT", true);
        i.Post();
    } catch (...) {
        i.Cancel();
        throw;
    }
}

// Appends a row with the fields of the same name in both tables. `dopo` runs before Post, while
// the row can still be changed.
void aggiungi(TArcaTable &da, TClientDataSet &a, std::initializer_list<const char *> campi,
              const std::function<void()> &dopo = {})
{
    a.Append();
    try {
        for (const char *c : campi)
            scrivi(a, c, campo(da, c)->AsVariant());
        if (dopo)
            dopo();
        a.Post();
    } catch (...) {
        a.Cancel();
        throw;
    }
}

// The engine lets the folder's database go once no table of it is open, so
// that a folder of the same name made later is read afresh.
void rilasciaCartella(const QString &cCartella)
{
    TArcaSession *sessione = GetDefaultSession();
    TArcaDatabase *database = sessione ? sessione->FindDatabase(cCartella) : nullptr;
    // A database that is not temporary, or still has a table open, is left alone.
    if (database && database->Temporary() && database->UseCount() == 0)
        delete database;
}

// The folder made for the archive's tables goes with everything in it.
class CartellaTabelle
{
public:
    CartellaTabelle()
    {
        QString errore;
        fCartella = NuovaCartellaLavoro(&errore);
        // Throwing here means the destructor does not run, which is right because there is no
        // folder to delete.
        if (fCartella.isEmpty())
            rifiuta(errore);
    }
    ~CartellaTabelle()
    {
        // The engine lets go of the folder before its files are deleted. When
        // LeggiTabelleTelematico has already released the database, none is found and this call
        // does nothing.
        rilasciaCartella(fCartella);
        EliminaCartella(fCartella);
        releaseWorkingFolder(fCartella);
    }
    // A copy would delete the same folder a second time.
    CartellaTabelle(const CartellaTabelle &) = delete;
    CartellaTabelle &operator=(const CartellaTabelle &) = delete;
    const QString &percorso() const { return fCartella; }

private:
    QString fCartella;
};

// The four tables' entries of the archive, written under the names the
// engine looks for (the table's name, the extension in lower case).
void estrai(const QString &cFile, const QString &cCartella)
{
    archive::ZipReader zip;
    if (!zip.open(cFile))
        rifiuta(zip.errorString());
    // The name must begin with a table's name and have one extension: "note.DAT" matches and is
    // written as "NOTE.dat", while "dati/NOTE.DAT" is passed over.
    static const QRegularExpression tabella(
        QStringLiteral("^(SOGGETTI|IMMOBILI|NOTE|INTESTANOTE)\\.([^.]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    uint64_t totale = 0;
    std::vector<std::pair<QString, QString>> voci;
    for (const archive::ZipEntry &voce : zip.entries()) {
        const QRegularExpressionMatch m = tabella.match(voce.name);
        if (!m.hasMatch())
            continue;
        // The entries' sizes are summed before any is unpacked; a total of exactly 256 MB still
        // passes.
        totale += voce.size;
        if (totale > MassimoTabelleTelematico)
            rifiuta(QStringLiteral("le tabelle dell'archivio superano i 256 MB"));
        voci.emplace_back(voce.name, m.captured(1).toUpper() + u'.' + m.captured(2).toLower());
    }
    for (const auto &[voce, nome] : voci) {
        QByteArray dati;
        if (!zip.readEntry(voce, dati))
            rifiuta(zip.errorString());
        QFile file(QDir(cCartella).filePath(nome));
        // NewOnly refuses an existing file, so two entries that give the same name, such as
        // "NOTE.DAT" and "note.dat", end the reading instead of overwriting each other.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(dati) != dati.size())
            rifiuta(QStringLiteral("impossibile scrivere ") + file.fileName());
    }
}

} // namespace

void LeggiTabelleTelematico(const QString &cCartella, TabelleRuvel &tabelle)
{
    // The destructor runs on return and on exception alike, after leggiTabella has destroyed its
    // table object, so the use count can have dropped to zero.
    struct Rilascio {
        const QString &cCartella;
        ~Rilascio() { rilasciaCartella(cCartella); }
    } rilascio{cCartella};
    leggiTabella(cCartella, kSoggetti, [&](TArcaTable &da) { soggetto(da, tabelle); });
    leggiTabella(cCartella, kImmobili, [&](TArcaTable &da) { immobile(da, tabelle); });
    leggiTabella(cCartella, kNote,
                 [&](TArcaTable &da) { aggiungi(da, tabelle.ClientDataSetNOTE, kNote.campi); });
    leggiTabella(cCartella, kIntestaNote, [&](TArcaTable &da) {
        TClientDataSet &titolari = tabelle.ClientDataSetINTESTANOTE;
        aggiungi(da, titolari, kIntestaNote.campi, [&] {
            TField *soggetto = campo(titolari, "IDSOGGETTO");
            // A holder without a party stays null instead of being translated as if it had a
            // number.
            if (!soggetto->IsNull())
                soggetto->SetAsInteger(tabelle.NumeroNuovo(soggetto->AsInteger()));
        });
    });
    tabelle.CostruisciQuote();
}

void LeggiArchivioTelematico(const QString &cFile, TabelleRuvel &tabelle)
{
    // This must be a named object: a temporary would delete the folder at the end of its
    // statement, before the tables are read.
    const CartellaTabelle cartella;
    estrai(cFile, cartella.percorso());
    LeggiTabelleTelematico(cartella.percorso(), tabelle);
}
