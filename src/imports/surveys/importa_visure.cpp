/*
 * Reads a cadastral survey, PDF or XML, into an in-memory table and passes it on to a practice or
 * a workbook. EseguiImportaVisure chooses the reader by the file's extension; each reader checks
 * the size, creates the table afresh, turns the file into RigaVisura values and appends them
 * through aggiungiRiga. With a practice, a successful reading is followed by the form, and
 * ButtonINSERISCIClick transfers the rows. The table belongs to the TImportaVisure object and is
 * deleted with it, so its rows must be used before that object goes.
 */
#include "imports/surveys/importa_visure.h"

#include "imports/surveys/esporta_visure_xls.h"
#include "imports/surveys/importa_visure_form.h"
#include "imports/surveys/limite_visure.h"
#include "imports/surveys/progresso_lettura.h"
#include "imports/surveys/righe_visura.h"
#include "imports/surveys/trasferimento_visure.h"
#include "imports/surveys/visura_xml.h"

#include "common/clessidra.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/pdf/pdf_document.h"
#include "platform/system/file_helpers.h"
#include "practice/archives/archivi_condivisi.h"

#include <QFile>
#include <QFileInfo>

namespace
{

// The table's fields in order; for strings the size is the greatest length. aggiungiRiga writes by
// these names, so a field renamed here must be renamed there as well.
const struct {
    const char *nome;
    TFieldType tipo;
    int size;
} kCampiVisura[] = {
    {"PROG", ftAutoInc, 0},          {"CATASTO", ftString, 2},
    {"COMUNE", ftString, 100},       {"SEZIONE", ftString, 10},
    {"FOGLIO", ftString, 10},        {"MAPPALE", ftString, 10},
    {"SUB", ftString, 10},           {"ZONA", ftString, 10},
    {"CATEGORIA", ftString, 10},     {"CLASSE", ftString, 10},
    {"CONSISTENZA", ftString, 30},   {"RENDITA", ftBCD, 2},
    {"RAL", ftBCD, 2},               {"UBICAZIONE", ftString, 80},
    {"NCIVICO", ftString, 10},       {"PIANO", ftString, 5},
    {"OSSERVAZIONI", ftString, 105}, {"OSSERVAZIONI2", ftString, 105},
    {"OSSERVAZIONI3", ftString, 105}, {"DIRITTO", ftString, 20},
    {"DIVENDO", ftInteger, 0},       {"DIVORE", ftInteger, 0},
    {"GRAFFATO", ftInteger, 0},      {"SELEZIONE", ftBoolean, 0},
    {"IMPORT", ftBoolean, 0},        {"UBICAZIONE2", ftString, 80},
    {"CONSISTENZA2", ftString, 30},  {"RENDITA2", ftBCD, 2},
    {"RAL2", ftBCD, 2},              {"PORZIONE", ftString, 2},
    {"PORZIONE2", ftString, 2},      {"CODICECOMUNE", ftString, 4},
};

const QString kNessunDato = QStringLiteral("Nessun dato disponibile nel file selezionato");

void scrivi(TDataSet &d, const char *campo, const QVariant &valore)
{
    d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
}

// A value that was not read becomes null, which keeps it distinct from an amount of 0.
QVariant importo(const std::optional<double> &valore)
{
    return valore ? QVariant(*valore) : QVariant();
}

// Appends one row. PROG is left to the engine's automatic numbering, so it follows the reading
// order. Every row starts as full ownership, 1/1, selected and ticked for import.
void aggiungiRiga(TDataSet &tabella, const RigaVisura &r)
{
    tabella.Append();
    const std::pair<const char *, QVariant> valori[] = {
        {"CATASTO", r.CATASTO},         {"COMUNE", r.COMUNE},
        {"SEZIONE", r.SEZIONE},         {"FOGLIO", r.FOGLIO},
        {"MAPPALE", r.MAPPALE},         {"SUB", r.SUB},
        {"ZONA", r.ZONA},               {"CATEGORIA", r.CATEGORIA},
        {"CLASSE", r.CLASSE},           {"CONSISTENZA", r.CONSISTENZA},
        {"RENDITA", importo(r.RENDITA)}, {"RAL", importo(r.RAL)},
        {"UBICAZIONE", r.UBICAZIONE},   {"OSSERVAZIONI", r.OSSERVAZIONI},
        {"GRAFFATO", r.GRAFFATO ? QVariant(*r.GRAFFATO) : QVariant()},
        {"NCIVICO", r.NCIVICO},         {"PIANO", r.PIANO},
        {"CODICECOMUNE", r.CODICECOMUNE},       {"UBICAZIONE2", r.UBICAZIONE2},
        {"CONSISTENZA2", r.CONSISTENZA2}, {"RENDITA2", importo(r.RENDITA2)},
        {"RAL2", importo(r.RAL2)},      {"PORZIONE", r.PORZIONE},
        {"PORZIONE2", r.PORZIONE2},     {"DIRITTO", QStringLiteral("PIENA PROPRIETA'")},
        {"DIVENDO", 1},                 {"DIVORE", 1},
        {"SELEZIONE", true},            {"IMPORT", true},
    };
    for (const auto &[campo, valore] : valori)
        scrivi(tabella, campo, valore);
    tabella.Post();
}

// The name of the municipality with that cadastral code in the main
// window's table; empty when it holds none.
QString nomeComune(const QString &cCodice)
{
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    // An empty code, or a table not open, is answered without a lookup.
    if (cCodice.isEmpty() || !comuni.Active())
        return {};
    const QVariant nome =
        comuni.Lookup(QStringLiteral("CODICE"), cCodice, QStringLiteral("COMUNE"));
    return nome.isNull() ? QString() : nome.toString();
}

} // namespace

TImportaVisure::TImportaVisure() = default;

TImportaVisure::~TImportaVisure()
{
    // An exception leaving a destructor would end the program, so a failed deletion is swallowed
    // here.
    try {
        ArcaTableIMMOBILIVISURA.Close();
        if (ArcaTableIMMOBILIVISURA.Exists())
            ArcaTableIMMOBILIVISURA.DeleteTable();
    } catch (const std::exception &) {
        // The in-memory table goes with the program at the latest.
    }
}

// Deletes the table of an earlier reading and builds a new one, so no old rows mix with the new;
// it is left open and empty.
void TImportaVisure::CreaTabellaImmobiliVisura()
{
    TArcaTable &tabella = ArcaTableIMMOBILIVISURA;
    tabella.Close();
    tabella.SetDatabaseName(QStringLiteral("MEMORY"));
    tabella.SetTableName(QStringLiteral("IMMOBILIVISURA"));
    if (tabella.Exists())
        tabella.DeleteTable();
    // Definitions are cleared first, here and for the indexes, because a second call would
    // otherwise add them again.
    tabella.FieldDefs.Clear();
    for (const auto &c : kCampiVisura)
        tabella.FieldDefs.Add(QLatin1String(c.nome), c.tipo, c.size);
    tabella.IndexDefs.Clear();
    tabella.IndexDefs.Add(QString(), QStringLiteral("PROG"), ixPrimary | ixUnique);
    // Orders by cadastre and municipality for the export. PROG at the end makes each key unique
    // and keeps the reading order within a municipality.
    tabella.IndexDefs.Add(QStringLiteral("CatastoIndex"), QStringLiteral("CATASTO;COMUNE;PROG"),
                          ixUnique);
    tabella.CreateTable();
    tabella.Open();
}

QString TImportaVisure::siglaSezione(const QString &cNome)
{
    // The section table is loaded at the first request and stays open for the next ones. A failed
    // load is not remembered, so the following call tries again.
    if (!ClientDataSetSEZCT.Active()) {
        const QString file =
            platform::resolveCaseInsensitive(SystemPath, QStringLiteral("SEZCT.CDS"));
        try {
            ClientDataSetSEZCT.LoadFromFile(file);
        } catch (const std::exception &) {
            // Without the table land keeps no section code.
            return {};
        }
    }
    const QVariant sigla = ClientDataSetSEZCT.Lookup(QStringLiteral("NOME"), cNome,
                                                     QStringLiteral("SIGLA"));
    return sigla.isNull() ? QString() : sigla.toString();
}

namespace
{

void MessaggioImportati(int nImmobili)
{
    Messaggio(QStringLiteral("Operazione terminata. Sono stati importati n. ") +
              QString::number(nImmobili) + QStringLiteral(" immobili"));
}

} // namespace

bool TImportaVisure::LeggiVisuraPDF()
{
    const Clessidra clessidra;
    // Checked before the table is created afresh, so a file refused for its size leaves the
    // earlier rows in place.
    if (VisuraTroppoGrande(cFileName)) {
        MessaggioErrore(TestoVisuraTroppoGrande);
        return false;
    }
    CreaTabellaImmobiliVisura();
    OpzioniVisura opzioni;
    opzioni.lDividiPorzioni = lDividiPorzioni;
    // The function captures this object, which is sound because the options live only during this
    // call.
    opzioni.SiglaSezione = [this](const QString &cNome) { return siglaSezione(cNome); };
    const std::optional<QStringList> pagine = LeggiPagineVisura(cFileName);
    // No value means the pages could not be had, and no message is added here; pages that yield no
    // rows reach the "no data" message below.
    if (!pagine)
        return false;
    TArcaTable &tabella = ArcaTableIMMOBILIVISURA;
    for (const RigaVisura &riga : LeggiRigheVisura(LineeVisura(*pagine), opzioni))
        aggiungiRiga(tabella, riga);
    if (tabella.IsEmpty()) {
        Messaggio(kNessunDato);
        return false;
    }
    // Into a practice the user still chooses what to import: the count comes
    // after the import.
    if (!lSilent && !fPraticaForm) {
        // Only main rows are counted: three properties with two joined parcels make five rows, and
        // the message says 3. The filter must come off afterwards, or the export and the caller
        // would miss the joined rows.
        tabella.SetFilter(QStringLiteral("GRAFFATO=0"));
        tabella.SetFiltered(true);
        const int immobili = tabella.RecordCount();
        tabella.SetFiltered(false);
        tabella.SetFilter(QString());
        MessaggioImportati(immobili);
    }
    // The result is not used: the reading counts as successful even when the workbook could not be
    // written.
    if (lXLS)
        EsportaVisureXLS(tabella);
    // Counting and exporting may have moved the cursor, so the caller gets the table on its first
    // row.
    tabella.First();
    return true;
}

bool TImportaVisure::LeggiVisuraXML()
{
    const Clessidra clessidra;
    if (VisuraTroppoGrande(cFileName)) {
        MessaggioErrore(TestoVisuraTroppoGrande);
        return false;
    }
    CreaTabellaImmobiliVisura();
    QFile file(cFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MessaggioErrore(QStringLiteral("Impossibile leggere il file selezionato"));
        return false;
    }
    // nomeComune is passed in so that the XML reader can turn cadastral codes into municipality
    // names without knowing the shared archives.
    const LetturaVisuraXML lettura = LeggiRigheVisuraXML(file.readAll(), nomeComune);
    // The table has already been created afresh, so after an error it is open and empty.
    if (!lettura.errore.isEmpty()) {
        MessaggioErrore(lettura.errore);
        return false;
    }
    TArcaTable &tabella = ArcaTableIMMOBILIVISURA;
    for (const RigaVisura &riga : lettura.righe)
        aggiungiRiga(tabella, riga);
    if (tabella.IsEmpty()) {
        Messaggio(kNessunDato);
        return false;
    }
    tabella.First();
    return true;
}

void TImportaVisure::SelezionaTuttiClick(bool lSeleziona)
{
    TArcaTable &tabella = ArcaTableIMMOBILIVISURA;
    // Keeps bound controls from following every row of the loop; it must be matched by
    // EnableControls on both ways out.
    tabella.DisableControls();
    try {
        // Editing during the walk does not disturb it, because IMPORT is in no index and a posted
        // row keeps its place.
        for (tabella.First(); !tabella.Eof(); tabella.Next()) {
            tabella.Edit();
            scrivi(tabella, "IMPORT", lSeleziona);
            tabella.Post();
        }
    } catch (...) {
        tabella.EnableControls();
        throw;
    }
    tabella.EnableControls();
    tabella.First();
}

void TImportaVisure::ButtonINSERISCIClick()
{
    if (!fPraticaForm)
        return;
    // The leading :: is required: inside the class the plain name means this method, not the
    // transfer function.
    const int nImportati =
        ::ButtonINSERISCIClick(ArcaTableIMMOBILIVISURA, *fPraticaForm, lDividiPorzioni);
    if (!lSilent)
        MessaggioImportati(nImportati);
}

bool EseguiImportaVisure(const QString &cFile, TPratica *pratica, bool lSilent, bool lXLS)
{
    TImportaVisure importa;
    importa.cFileName = cFile;
    importa.fPraticaForm = pratica;
    importa.lSilent = lSilent;
    importa.lXLS = lXLS;
    // The comparison ignores case and looks at what follows the last dot, so "visura.2.xml" is
    // XML; any other extension goes to the PDF reader.
    const bool lXML = QFileInfo(cFile).suffix().toUpper() == QLatin1String("XML");
    if (lXML)
        importa.cCaption = QStringLiteral("Importa dati da visura per soggetto (formato XML)");
    const bool lLetta = lXML ? importa.LeggiVisuraXML() : importa.LeggiVisuraPDF();
    if (lLetta && pratica)
        EseguiImportaVisureForm(importa);
    // Tells whether the file was read, not whether anything was imported through the form.
    return lLetta;
}
