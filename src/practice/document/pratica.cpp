/*
 * Holds the tables of one open practice and moves them between the working folder and memory.
 * Opening updates the folder, loads the tables, builds their indexes and then connects the
 * handlers; from then on a post or a deletion marks the practice and its table as modified. Saving
 * first settles pending edits, then turns the active tables into packets and replaces the files
 * whose contents differ. fSalvati ties table names to data sets and decides what is saved and in
 * which order. A shared registry supplies the numbered actions, which a practice copies when it is
 * initialised. Freezing and thawing bracket work that moves the cursors, and put the positions
 * back afterwards.
 */
#include "practice/document/pratica.h"

#include "common/dataset_helpers.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/aggiorna_pratica.h"
#include "practice/document/crea_archivi.h"
#include "practice/fields/gestori_campi.h"
#include "practice/fields/gestori_form.h"
#include "practice/lots/lotti.h"

#include "base/database_error.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <future>

namespace
{

// The file already holds exactly the packet: a table nobody changed since
// the last save.
bool contieneGia(const QString &file, const QByteArray &pacchetto)
{
    QFile in(file);
    // The size is compared first, so a file of another length is not read. A missing file has size
    // 0 but fails to open, so it does not pass for an empty packet.
    return in.size() == pacchetto.size() && in.open(QIODevice::ReadOnly) &&
           in.readAll() == pacchetto;
}

// A table's file in the working folder, replaced in one step when what it
// holds changed. It is not forced to the disk: the document it is packed
// into is, once, at the end of the save.
void scriviTabella(const QString &file, const QByteArray &pacchetto)
{
    if (contieneGia(file, pacchetto))
        return;
    const QString part = platform::partFileFor(file);
    // errno is taken at once after the failing call, before the part is
    // removed.
    const auto fallito = [&](int reason) {
        QFile::remove(part);
        throw EDatabaseError(QStringLiteral("Impossibile salvare il file '%1': %2")
                                 .arg(file, platform::fileErrorReason(file, reason, true))
                                 .toStdString());
    };
    {
        // The inner scope closes the part before the rename. The flush is checked as well as the
        // write, because a full disk may show only when the buffered bytes go out.
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(pacchetto) != pacchetto.size() || !out.flush())
            fallito(errno);
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0)
        fallito(errno);
}

std::vector<TAzionePratica> &registro()
{
    // Being static inside the function, the registry is built at first use, so registrations made
    // during static initialisation work in whatever order they run.
    static std::vector<TAzionePratica> azioni;
    return azioni;
}

TIndexOptions opzioni(unsigned options)
{
    // Translates bit by bit, as the two sets of flags need not share values: IndexPrimary with
    // IndexDescending gives ixPrimary with ixDescending. Other bits are dropped.
    TIndexOptions result = 0;
    if (options & IndexPrimary)
        result |= ixPrimary;
    if (options & IndexUnique)
        result |= ixUnique;
    if (options & IndexDescending)
        result |= ixDescending;
    return result;
}

} // namespace

void RegistraAzionePratica(int nCodice, const TAzionePratica &azione)
{
    Q_ASSERT(nCodice >= 1);
    auto &azioni = registro();
    // Codes start at 1 and may be registered in any order. Code 5 on an empty registry makes five
    // slots and fills index 4; the four before it hold default actions until their own codes are
    // registered. Registering a code again replaces its action.
    if (azioni.size() < size_t(nCodice))
        azioni.resize(size_t(nCodice));
    azioni[size_t(nCodice - 1)] = azione;
}

const std::vector<TAzionePratica> &AzioniPraticaRegistrate()
{
    return registro();
}
void AzzeraAzioniPratica()
{
    // Practices already initialised keep their own copies in ActionList1.
    registro().clear();
}

TPratica::TPratica()
    : fSalvati{{"DATI", &ClientDataSetDATI},
               {"SOGGETTI", &ClientDataSetSOGGETTI},
               {"IMMOBILI", &ClientDataSetIMMOBILI},
               {"PRELIMINARE", &ClientDataSetPRELIMINARE},
               {"PROPOSTA", &ClientDataSetPROPOSTA},
               {"VARIABILI", &ClientDataSetVARIABILI},
               {"IPOCATASTALE", &ClientDataSetIPOCATASTALE},
               {"URBANISTICA", &ClientDataSetURBANISTICA},
               {"ACCONTI", &ClientDataSetACCONTI},
               {"ATTI", &ClientDataSetATTI},
               {"CERTIFICAZIONI", &ClientDataSetCERTIFICAZIONI},
               {"ALTRO", &ClientDataSetALTRO},
               {"DICHIARAZIONEPARTI", &ClientDataSetDICHIARAZIONEPARTI},
               {"SERVITU", &ClientDataSetSERVITU},
               {"VINCOLI", &ClientDataSetVINCOLI},
               {"DOCFOTO", &ClientDataSetDOCFOTO},
               {"SOPRALLUOGHI", &ClientDataSetSOPRALLUOGHI},
               {"OPZIONISTAMPA", &ClientDataSetOPZIONISTAMPA},
               {"DETTAGLIOVALUTAZIONE", &ClientDataSetDETTAGLIOVALUTAZIONE},
               {"LOTTI", &ClientDataSetLOTTI}}
{
    for (auto &[name, dataSet] : fSalvati)
        dataSet->Name = QLatin1String(name);
    // These three are named but are not in fSalvati, so they have no file, are not found by
    // DataSet and are not written by a save.
    ClientDataSetNEGOZI.Name = QStringLiteral("NEGOZI");
    ClientDataSetQUOTE.Name = QStringLiteral("QUOTE");
    ClientDataSetRIEPILOGO.Name = QStringLiteral("RIEPILOGO");
    AggiornaLotti = [this](bool lAzzeraMenu) { ::AggiornaLotti(*this, lAzzeraMenu); };
}

TPratica::~TPratica() = default;

TClientDataSet *TPratica::DataSet(const QString &cTabella) const
{
    for (const auto &[name, dataSet] : fSalvati) {
        if (cTabella.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

void TPratica::InizializzaDocumento()
{
    // A copy rather than a reference, because Trafficator writes the file name into the action's
    // Hint and must not change it for other practices.
    ActionList1 = AzioniPraticaRegistrate();
    ArchiviCondivisi &archivi = archiviCondivisi();
    DataSourceCOMUNI = &archivi.ClientDataSetCOMUNIFORLOOKUP;
    DataSourceUFFICI = &archivi.ClientDataSetUFFICI;
    DataSourceQUALITATERRENI = &archivi.ClientDataSetQUALITATERRENI;
    ApriTutto();
}

void TPratica::carica(const char *tabella, TClientDataSet &dataSet)
{
    // A table already open is left alone, so opening again does not throw away its unsaved rows.
    if (dataSet.Active())
        return;
    dataSet.LoadFromFile(FileTabella(cArchivioPath, QLatin1String(tabella)));
    // Index definitions that came with the file are dropped, so the ones in use are those of
    // practiceIndexes. Should several be marked active, the last one wins.
    dataSet.IndexDefs.Clear();
    QString active;
    for (const IndexSpec &index : practiceIndexes(QLatin1String(tabella))) {
        dataSet.IndexDefs.Add(QLatin1String(index.name), QLatin1String(index.fields),
                              opzioni(index.options));
        if (index.active)
            active = QLatin1String(index.name);
    }
    if (!dataSet.Active())
        dataSet.Open();
    dataSet.SetIndexName(active);
    dataSet.First();
    // The handlers are attached after loading, so reading the file does not by itself mark the
    // practice as modified. A deletion runs the same handler as a post.
    dataSet.AfterPost = [this](TDataSet &d) { ClientDataSetAfterPost(d); };
    dataSet.AfterDelete = dataSet.AfterPost;
    // Amounts show with thousands points and no zero; the property list
    // shows its long texts on one line.
    const QLatin1String nome(tabella);
    if (nome == QLatin1String("IMMOBILI"))
        ImpostaTestiCampi(dataSet);
    else if (QStringList{"DATI", "DETTAGLIOVALUTAZIONE", "SOGGETTI", "PRELIMINARE", "PROPOSTA",
                         "ACCONTI"}
                 .contains(nome))
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            if (dataSet.Fields(i)->DataType() == ftBCD)
                dataSet.Fields(i)->OnGetText = TestoNumeroCampo;
}

void TPratica::ApriTutto()
{
    // Runs on the folder before any table is read, so the tables load from the files as it leaves
    // them.
    AggiornaPratica(cArchivioPath);
    // The valuation details load before the properties whose totals they
    // make.
    for (const char *name : {"DATI",          "DETTAGLIOVALUTAZIONE",
                             "IMMOBILI",      "SOGGETTI",
                             "PRELIMINARE",   "PROPOSTA",
                             "VARIABILI",     "IPOCATASTALE",
                             "URBANISTICA",   "ACCONTI",
                             "ATTI",          "CERTIFICAZIONI",
                             "ALTRO",         "DICHIARAZIONEPARTI",
                             "SERVITU",       "VINCOLI",
                             "DOCFOTO",       "SOPRALLUOGHI",
                             "OPZIONISTAMPA", "LOTTI"})
        carica(name, *DataSet(QLatin1String(name)));
    CollegaGestoriPratica(*this);
    if (AggiornaDettaglio) {
        // These details are otherwise refreshed only after a post or a deletion; one call per
        // table here gives them their first values.
        for (TClientDataSet *d :
             {&ClientDataSetIMMOBILI, &ClientDataSetSOGGETTI, &ClientDataSetIPOCATASTALE,
              &ClientDataSetURBANISTICA, &ClientDataSetATTI, &ClientDataSetCERTIFICAZIONI,
              &ClientDataSetALTRO, &ClientDataSetDICHIARAZIONEPARTI, &ClientDataSetSERVITU,
              &ClientDataSetVINCOLI, &ClientDataSetDOCFOTO, &ClientDataSetSOPRALLUOGHI})
            AggiornaDettaglio(*d);
    }
}

void TPratica::SalvaDataSetForm()
{
    // The editors go first, so that what they write into the tables is there when DataSetAttivo
    // goes over them.
    if (OnScriviEditor)
        OnScriviEditor();
    for (auto &[name, dataSet] : fSalvati)
        DataSetAttivo(dataSet);
    for (TClientDataSet *d : {&ClientDataSetNEGOZI, &ClientDataSetQUOTE, &ClientDataSetRIEPILOGO})
        DataSetAttivo(d);
}

std::vector<std::pair<const char *, TClientDataSet *>> TPratica::tabelleDaScrivere() const
{
    std::vector<std::pair<const char *, TClientDataSet *>> tabelle;
    for (const auto &entry : fSalvati) {
        // A table that never loaded still has its file in the folder as it
        // was: writing nothing keeps it.
        if (entry.second->Active())
            tabelle.push_back(entry);
    }
    return tabelle;
}

void TPratica::SalvaTutto()
{
    // Edits are settled and change logs merged for all tables before the first packet is started,
    // so no table is altered while a thread reads it.
    SalvaDataSetForm();
    const auto tabelle = tabelleDaScrivere();
    for (const auto &[name, dataSet] : tabelle)
        dataSet->MergeChangeLog();
    // Each packet is made from its own table's rows alone: they are made
    // side by side, and written in the order of the list.
    std::vector<std::future<QByteArray>> pacchetti;
    pacchetti.reserve(tabelle.size());
    // The data set pointer is copied into the task, which may outlive this turn of the loop. These
    // futures wait in their destructors, so even when a write throws, no task is still running
    // once the function is left.
    for (const auto &[name, dataSet] : tabelle)
        pacchetti.push_back(std::async(
            std::launch::async, [dataSet = dataSet] { return dataSet->SaveToBytes(dfBinary); }));
    for (size_t i = 0; i < tabelle.size(); ++i) {
        const QString file = FileTabella(cArchivioPath, QLatin1String(tabelle[i].first));
        // get passes on an exception thrown while the packet was made. If the third table fails,
        // the first two are already replaced and no longer marked, while the third and later ones
        // keep their marks.
        scriviTabella(file, pacchetti[i].get());
        tabelle[i].second->FileName = file;
        tabelleModificate.Scritta(QLatin1String(tabelle[i].first));
    }
}

bool TPratica::ScriviTabella(const QString &cTabella)
{
    TClientDataSet *dataSet = DataSet(cTabella);
    // A table in the middle of an edit or insert is refused, so no half-entered row is written.
    // Unlike SalvaTutto this neither merges the change log nor clears the table's mark in
    // tabelleModificate.
    if (!dataSet || !dataSet->Active() || dataSet->State() != dsBrowse || cArchivioPath.isEmpty())
        return false;
    // A crash leaves the page cache to the system: without a sync each post
    // costs a few milliseconds, and the rename keeps the file whole.
    try {
        scriviTabella(FileTabella(cArchivioPath, cTabella), dataSet->SaveToBytes(dfBinary));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void TPratica::ClientDataSetAfterPost(TDataSet &dataSet)
{
    lPraticaModificata = true;
    // A data set outside fSalvati matches no entry: it makes the practice modified but marks no
    // table.
    for (const auto &[name, saved] : fSalvati) {
        if (saved == &dataSet)
            tabelleModificate.Segna(QLatin1String(name));
    }
    if (AggiornaDettaglio)
        AggiornaDettaglio(dataSet);
}

void TPratica::Trafficator(int nAction, const QString &cFileName)
{
    // Codes are 1-based: with 10 actions, code 10 runs index 9, while 0 and 11 are ignored.
    if (nAction < 1 || size_t(nAction) > ActionList1.size())
        return;
    TAzionePratica &azione = ActionList1[size_t(nAction - 1)];
    // Set before Enabled is asked, so the check can already see the file name; it stays set even
    // when the action does not run.
    azione.Hint = cFileName;
    if (azione.Enabled())
        azione.OnExecute(*this, azione);
}

std::vector<TPratica::Congelato> TPratica::congelati(bool lParziale)
{
    // The slot is the fixed index into aTbPos, so leaving out slot 3 in a partial freeze does not
    // shift the others. A tag marks a table whose range has to be set again on thawing.
    std::vector<Congelato> list = {{1, &ClientDataSetIMMOBILI, nullptr},
                                   {2, &ClientDataSetSOGGETTI, &TagSOGGETTI}};
    if (!lParziale && DataSourceDOCUMENTO)
        list.push_back({3, DataSourceDOCUMENTO, nullptr});
    const Congelato resto[] = {
        {4, &ClientDataSetVARIABILI, &TagVARIABILI},
        {5, &ClientDataSetIPOCATASTALE, &TagIPOCATASTALE},
        {6, &ClientDataSetURBANISTICA, nullptr},
        {7, &ClientDataSetACCONTI, &TagACCONTI},
        {8, &ClientDataSetATTI, nullptr},
        {9, &ClientDataSetCERTIFICAZIONI, nullptr},
        {10, &ClientDataSetALTRO, nullptr},
        {11, &ClientDataSetSERVITU, nullptr},
        {12, &ClientDataSetDICHIARAZIONEPARTI, nullptr},
        {13, &ClientDataSetVINCOLI, nullptr},
        {14, &ClientDataSetSOPRALLUOGHI, nullptr},
        {15, &ClientDataSetDOCFOTO, nullptr},
        {16, &ClientDataSetOPZIONISTAMPA, nullptr},
    };
    list.insert(list.end(), std::begin(resto), std::end(resto));
    return list;
}

void TPratica::CongelaTutto(bool lParziale)
{
    // Freezes are not counted: a second one does nothing, and a single thaw ends them both.
    if (lCongelato)
        return;
    lCongelato = true;
    for (const Congelato &c : congelati(lParziale)) {
        c.dataSet->DisableControls();
        // An inactive table stores an empty bookmark, which clears any position left from an
        // earlier freeze.
        aTbPos[size_t(c.slot)] = c.dataSet->Active() ? c.dataSet->GetBookmark() : TBookmark();
    }
    if (OnCongela)
        OnCongela(true);
}

void TPratica::ScongelaTutto(bool lParziale)
{
    lCongelato = false;
    // lParziale must be the same as in the freeze. A full thaw after a partial freeze would also
    // enable the controls of DataSourceDOCUMENTO, which were not disabled, and use an old bookmark
    // from slot 3.
    for (const Congelato &c : congelati(lParziale)) {
        TClientDataSet &d = *c.dataSet;
        if (d.Active()) {
            if (c.tag) {
                // Tags count from 0 and types from 1: tag 0 limits the table to rows whose first
                // index field is 1. The range comes before the bookmark because setting it moves
                // the cursor.
                const int tipo = *c.tag + 1;
                d.SetRange({tipo}, {tipo});
            }
            const TBookmark &bookmark = aTbPos[size_t(c.slot)];
            // The bookmarked row may have been deleted in the meantime; the table then goes to the
            // first row of its range.
            if (!bookmark.isEmpty() && d.BookmarkValid(bookmark))
                d.GotoBookmark(bookmark);
            else
                d.First();
        }
        // Comes after the cursor is in place, so the controls do not follow the moves in between.
        // It runs for inactive tables too, matching the DisableControls of the freeze.
        d.EnableControls();
    }
    if (OnCongela)
        OnCongela(false);
}
