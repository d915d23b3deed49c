/*
 * Carries out the row commands of a practice, from cut and copy to move and undo, on the list the
 * window shows. The page in view is looked up in one table, which gives the dataset, the
 * attachment prefix and the questions to ask; the focus then decides between rows, attachments,
 * photos and variables. The Execute functions choose the case and the local helpers do the work.
 * For a deletion, files and dependent rows are identified beforehand and removed only once the
 * rows are gone. Undo alone ignores the page in view. Registration ties each function to its
 * command code.
 */
#include "practice/rows/operazioni_righe.h"

#include "common/dataset_helpers.h"
#include "common/immagini.h"
#include "common/messaggi.h"
#include "platform/system/clock.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/attachments/allegati.h"
#include "practice/attachments/azioni_allegati.h"
#include "practice/attachments/fotografie.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_campi.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/fields/routine_griglia.h"

#include <QFile>

#include <optional>
#include <utility>

namespace
{

enum class Pagina {
    Nessuna,
    Soggetti,
    Immobili,
    Documento,
    Ipocatastale,
    Urbanistica,
    DatiGenerali,
    Atti,
    Certificazioni,
    Altro,
    DichiarazioneParti,
    Servitu,
    Vincoli,
    Foto,
    Sopralluoghi,
    OpzioniStampa,
    Valutazione,
};

// One page of the window: how to recognise it and what the row commands need to know about it. A
// null question means that the text comes from domande or that the page deletes in a way of its
// own.
struct DescrizionePagina {
    const char *foglio;
    Pagina pagina;
    TClientDataSet TPratica::*lista; // null: the document text or the general data
    const char *prefisso;            // of its attachments, or null
    const char *domandaUna;
    const char *domandaPiu;
};

// A page missing from this table has no list, so duplicate, insert, delete and move do nothing
// there. A new page needs an entry here, a value in Pagina and, if rows can be added to it, a case
// in aggiungiRiga.
const DescrizionePagina kPagine[] = {
    {"cxTabSheetSOGGETTI", Pagina::Soggetti, &TPratica::ClientDataSetSOGGETTI, "$SOG$",
     "Eliminare il soggetto selezionato?", "Eliminare i soggetti selezionati?"},
    {"cxTabSheetIMMOBILI", Pagina::Immobili, &TPratica::ClientDataSetIMMOBILI, nullptr,
     "Eliminare l'immobile selezionato?", "Eliminare gli immobili selezionati?"},
    {"cxTabSheetDOCUMENTO", Pagina::Documento, nullptr, nullptr, nullptr, nullptr},
    {"cxTabSheetIPOCATASTALE", Pagina::Ipocatastale, &TPratica::ClientDataSetIPOCATASTALE, "$IPO$",
     nullptr, nullptr},
    {"cxTabSheetURBANISTICA", Pagina::Urbanistica, &TPratica::ClientDataSetURBANISTICA, "$URB$",
     "Eliminare il record selezionato?", "Eliminare i record selezionati?"},
    {"cxTabSheetDATIGENERALI", Pagina::DatiGenerali, nullptr, nullptr, nullptr, nullptr},
    {"cxTabSheetATTI", Pagina::Atti, &TPratica::ClientDataSetATTI, "$ATT$",
     "Eliminare l'atto selezionato?", "Eliminare gli atti selezionati?"},
    {"cxTabSheetCERTIFICAZIONI", Pagina::Certificazioni, &TPratica::ClientDataSetCERTIFICAZIONI,
     "$CER$", "Eliminare la certificazione selezionata?",
     "Eliminare le certificazioni selezionate?"},
    {"cxTabSheetALTRO", Pagina::Altro, &TPratica::ClientDataSetALTRO, "$ALT$",
     "Eliminare il documento selezionato?", "Eliminare i documenti selezionati?"},
    {"cxTabSheetDICHIARAZIONEPARTI", Pagina::DichiarazioneParti,
     &TPratica::ClientDataSetDICHIARAZIONEPARTI, nullptr, "Eliminare la dichiarazione selezionata?",
     "Eliminare le dichiarazioni selezionate?"},
    {"cxTabSheetSERVITU", Pagina::Servitu, &TPratica::ClientDataSetSERVITU, nullptr,
     "Eliminare la servitù selezionata?", "Eliminare le servitù selezionate?"},
    {"cxTabSheetVINCOLI", Pagina::Vincoli, &TPratica::ClientDataSetVINCOLI, nullptr,
     "Eliminare il vincolo selezionato?", "Eliminare i vincoli selezionati?"},
    {"cxTabSheetDOCUMENTAZIONEFOTO", Pagina::Foto, &TPratica::ClientDataSetDOCFOTO, nullptr,
     "Eliminare la documentazione fotografica selezionata?",
     "Eliminare le documentazioni fotografiche selezionate?"},
    {"cxTabSheetSOPRALLUOGHI", Pagina::Sopralluoghi, &TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$",
     "Eliminare il sopralluogo selezionato?", "Eliminare i sopralluoghi selezionati?"},
    {"cxTabSheetOPZIONISTAMPA", Pagina::OpzioniStampa, &TPratica::ClientDataSetOPZIONISTAMPA,
     nullptr, nullptr, nullptr},
    {"cxTabSheetVALUTAZIONEIMMOBILI", Pagina::Valutazione,
     &TPratica::ClientDataSetDETTAGLIOVALUTAZIONE, nullptr, "Eliminare il record selezionato?",
     "Eliminare i record selezionati?"},
};

// The kinds of IPOCATASTALE rows, by sub-page.
struct TipoIpocatastale {
    const char *nuova;
    const char *domandaUna;
    const char *domandaPiu;
};

// Indexed by TagIPOCATASTALE, so the order must follow the sub-pages. Tag 2 takes the text "Nuova
// ispezione ipotecaria", while the new row gets TIPO 3.
const TipoIpocatastale kIpocatastale[] = {
    {"Nuova planimetria", "Eliminare la planimetria selezionata?",
     "Eliminare le planimetrie selezionate?"},
    {"Nuova visura catastale", "Eliminare la visura catastale selezionata?",
     "Eliminare le visure catastali selezionate?"},
    {"Nuova ispezione ipotecaria", "Eliminare l'ispezione ipotecaria selezionata?",
     "Eliminare le ispezioni ipotecarie selezionate?"},
    {"Nuovo estratto di mappa", "Eliminare l'estratto di mappa selezionato?",
     "Eliminare gli estratti di mappa selezionati?"},
};

const DescrizionePagina *paginaInVista(const TPratica &pratica)
{
    for (const DescrizionePagina &p : kPagine)
        if (pratica.Vista.cPagina == QLatin1String(p.foglio))
            return &p;
    return nullptr;
}

// Nessuna stands for a page outside the table, so callers can switch on the result without a null
// test.
Pagina pagina(const TPratica &pratica)
{
    const DescrizionePagina *p = paginaInVista(pratica);
    return p ? p->pagina : Pagina::Nessuna;
}

bool variabiliInFuoco(const TPratica &pratica)
{
    return pratica.Vista.nFuoco == FuocoPratica::Variabili;
}

const TipoIpocatastale &tipoIpocatastale(const TPratica &pratica)
{
    // The clamp keeps the index within the four entries: tag -1 reads the first and tag 7 the
    // last.
    return kIpocatastale[std::clamp(pratica.TagIPOCATASTALE, 0, 3)];
}

// Callers use the result without a null test, so the name must be a field of the dataset.
TField *campo(const TDataSet &dataSet, const char *nome)
{
    return dataSet.FieldByName(QLatin1String(nome));
}

// Guards the code that reads the current property: a closed or empty list has no row whose IDUNICO
// could be used.
bool immobileCorrente(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    return immobili.Active() && !immobili.IsEmpty();
}

void selezionaRigaCorrente(TPratica &pratica, TDataSet &dataSet)
{
    if (pratica.Vista.SelezionaRigaCorrente)
        pratica.Vista.SelezionaRigaCorrente(dataSet);
}

// Without the window's hook the list is empty, which copiaSoggetti, fileDelleRighe and
// identitaDelleRighe take to mean the current row.
QList<TBookmark> righeSelezionate(TPratica &pratica, TDataSet &dataSet)
{
    return pratica.Vista.RigheSelezionate ? pratica.Vista.RigheSelezionate(dataSet)
                                          : QList<TBookmark>();
}

using Valori = QList<std::pair<const char *, QVariant>>;

// Where a new row goes: last, or before the current row.
enum class Posto { Ultima, Prima };

// Appends a row with `valori` and posts it. Last: its ORDINE becomes its own
// IDUNICO. Before the current row: the rows from the current one on move
// one place down and the new row takes the current row's ORDINE; on an
// empty list it goes last.
void nuovaRiga(TDataSet &dataSet, const Valori &valori, std::optional<Posto> posto)
{
    std::optional<int> ordine;
    // The places are shifted before Append, while the cursor is still on the row to insert before.
    // With ORDINE 1, 2, 3 and the second row current, the old rows become 1, 3, 4 and the new one
    // gets 2.
    if (posto == Posto::Prima && !dataSet.IsEmpty())
        ordine = SpostaOrdine(dataSet, QStringLiteral("ORDINE"), 1);
    dataSet.Append();
    for (const auto &[nome, valore] : valori)
        campo(dataSet, nome)->SetAsVariant(valore);
    if (ordine)
        campo(dataSet, "ORDINE")->SetAsInteger(*ordine);
    DataSetAttivo(&dataSet);
    // Reached for Ultima, and for Prima on an empty list. It follows the post because the row's
    // IDUNICO is needed. Without a posto it is skipped and ORDINE is left alone.
    if (posto && !ordine) {
        QVariant id;
        CopiaCampo(dataSet, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), id);
    }
}

// A new party takes the kind of the sub-page in view: TagSOGGETTI 0 gives TIPO 1. It is given no
// place in an order, and ActionSpostaSuExecute does not move parties either.
void nuovoSoggetto(TPratica &pratica)
{
    nuovaRiga(pratica.ClientDataSetSOGGETTI,
              {{"NATURA", QStringLiteral("PERSONA FISICA")},
               {"COGNOME-RAGSOC", QStringLiteral("Nuovo soggetto")},
               {"CALCCODICE", true},
               {"NAZIONEDIRES", QStringLiteral("italiana")},
               {"TIPO", pratica.TagSOGGETTI + 1}},
              std::nullopt);
}

void nuovoImmobile(TPratica &pratica, Posto posto)
{
    // Both guards last until the row is posted and placed. They end in reverse order: the controls
    // come back first, then the suspended update.
    const AggiornamentoSospeso sospeso(pratica);
    const ControlliDisabilitati controlli(pratica.ClientDataSetIMMOBILI);
    nuovaRiga(pratica.ClientDataSetIMMOBILI,
              {{"QUOTETESTO", QStringLiteral("Parti uguali")},
               {"DIRITTO", QStringLiteral("PIENA PROPRIETA'")},
               {"CATASTO", QStringLiteral("CF")},
               {"DIVENDO", 1},
               {"DIVORE", 1},
               {"CALVALORECATASTALE", true}},
              posto);
}

// A valuation row of the current property; the insert events give it its
// property and its order.
void nuovoDettaglio(TPratica &pratica, Posto posto)
{
    if (!immobileCorrente(pratica))
        return;
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    const int id = campo(pratica.ClientDataSetIMMOBILI, "IDUNICO")->AsInteger();
    // Setting the range can move the cursor, so the current row is remembered and restored if its
    // bookmark still holds. SpostaOrdine below starts from that row.
    const TBookmark corrente = dettaglio.GetBookmark();
    dettaglio.SetRange({id}, {id});
    if (dettaglio.BookmarkValid(corrente))
        dettaglio.GotoBookmark(corrente);
    // The place is not written to the row here but left in nOrdinePrivate for the insert events,
    // so it has to be set before Append. The range keeps the shift within the rows of this
    // property.
    if (posto == Posto::Prima && !dettaglio.IsEmpty())
        pratica.nOrdinePrivate = SpostaOrdine(dettaglio, QStringLiteral("ORDINE"), 1);
    dettaglio.Append();
    DataSetAttivo(&dettaglio);
}

void nuovaVariabile(TPratica &pratica, Posto posto)
{
    nuovaRiga(pratica.ClientDataSetVARIABILI,
              {{"TIPO", pratica.TagVARIABILI + 1},
               {"DESCRIZIONE", QStringLiteral("Nuova variabile")},
               {"NOME", QString()}},
              posto);
}

// The new row is dated today and takes its kind from the tag: TagACCONTI 0 gives TIPO 1. It gets
// no ORDINE, so append and insert come to the same thing.
void nuovoAcconto(TPratica &pratica)
{
    nuovaRiga(pratica.ClientDataSetACCONTI,
              {{"TIPO", pratica.TagACCONTI + 1}, {"DATA", platform::Clock::now().date()}},
              std::nullopt);
}

void immagineFrontespizio(TPratica &pratica)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    if (!opzioni.Active() || opzioni.IsEmpty())
        return;
    // The row must be in edit before the picture is written to its field. If no picture is taken,
    // Cancel leaves the row as it was.
    opzioni.Edit();
    if (AllegaImmagine(QString(), campo(opzioni, "IMMAGINEFSPZ")))
        opzioni.Post();
    else
        opzioni.Cancel();
}

// Append (Prima false) and insert share the new rows' values; the pages
// differ in what they add and where.
void aggiungiRiga(TPratica &pratica, Posto posto)
{
    const DescrizionePagina *descrizione = paginaInVista(pratica);
    if (!descrizione)
        return;
    const bool inserisci = posto == Posto::Prima;
    // Appending with the attachments focused attaches a file to the row.
    if (!inserisci && pratica.Vista.nFuoco == FuocoPratica::Allegati) {
        // On a page without a prefix nothing is attached, and no row is added either: the focus
        // alone rules out a new row.
        if (TClientDataSet *lista = ListaAttiva(pratica); lista && descrizione->prefisso)
            AllegaFileScelto(pratica, *lista, QLatin1String(descrizione->prefisso));
        return;
    }
    const QDate oggi = platform::Clock::today();
    TClientDataSet *lista = ListaAttiva(pratica);
    // A page whose dataset is closed stops here, so the cases below can rely on an open list.
    if (!lista)
        return;
    switch (descrizione->pagina) {
    case Pagina::Soggetti:
        nuovoSoggetto(pratica);
        break;
    case Pagina::Immobili:
        nuovoImmobile(pratica, posto);
        break;
    case Pagina::Documento:
        // A new article is printed until the user unticks it.
        nuovaRiga(*lista, {{"PADRE", 1}, {"TIPONODO", 1}, {"DASTAMPARE", true}}, posto);
        break;
    case Pagina::Ipocatastale: {
        Valori valori{{"TIPO", pratica.TagIPOCATASTALE + 1},
                      {"DESCRIZIONE", QLatin1String(tipoIpocatastale(pratica).nuova)}};
        // Only an appended row is dated here; an inserted one gets just its kind and description.
        if (!inserisci)
            valori.append({"DATA", oggi});
        nuovaRiga(*lista, valori, posto);
        break;
    }
    case Pagina::Urbanistica:
    case Pagina::Atti:
    case Pagina::Certificazioni:
    case Pagina::Altro:
    case Pagina::Vincoli:
        nuovaRiga(*lista, {}, posto);
        break;
    case Pagina::DichiarazioneParti:
        // Insert picks declarations from the archive, a dialog of the
        // archive tables.
        if (!inserisci)
            nuovaRiga(*lista, {}, posto);
        break;
    case Pagina::Servitu:
        nuovaRiga(*lista, inserisci ? Valori{} : Valori{{"TIPOLOGIA", QStringLiteral("Esistente")}},
                  posto);
        break;
    case Pagina::DatiGenerali:
        // The focus decides which of the page's two lists grows. The place matters only for
        // variables.
        variabiliInFuoco(pratica) ? nuovaVariabile(pratica, posto) : nuovoAcconto(pratica);
        break;
    case Pagina::Foto:
        // With the photo in focus no row is added: append hands over to InserisciFotografia and
        // insert does nothing. With the focus elsewhere both add a row dated today.
        if (pratica.Vista.nFuoco != FuocoPratica::Foto)
            nuovaRiga(*lista, {{"DATA", oggi}, {"STAMPAALLEGATI", true}}, posto);
        else if (!inserisci)
            InserisciFotografia(pratica);
        break;
    case Pagina::Sopralluoghi:
        nuovaRiga(*lista, inserisci ? Valori{} : Valori{{"DATA", oggi}}, posto);
        break;
    case Pagina::OpzioniStampa:
        // The print options do not grow by rows: append sets the title page picture, insert does
        // nothing, and no row is selected afterwards.
        if (!inserisci)
            immagineFrontespizio(pratica);
        return;
    case Pagina::Valutazione:
        nuovoDettaglio(pratica, posto);
        break;
    case Pagina::Nessuna:
        return;
    }
    if (TDataSet *corrente = ListaAttiva(pratica))
        selezionaRigaCorrente(pratica, *corrente);
}

// The parties' copy buffer takes the fields of the loaded parties, so that
// what a practice upgrade added travels with a copy too.
void preparaCopia(TClientDataSet &copia, TDataSet &soggetti)
{
    // With equal fields it is enough to empty the buffer. Either way the earlier content goes, so
    // a new copy replaces the last one and does not add to it.
    const bool stessiCampi = copia.Active() && copia.FieldNames() == soggetti.FieldNames();
    if (stessiCampi) {
        copia.EmptyDataSet();
        return;
    }
    // The dataset is closed before its fields are redefined. The old indexes go too, since they
    // could name fields that are no longer there.
    copia.Close();
    copia.FieldDefs.Clear();
    copia.IndexDefs.Clear();
    for (int k = 0; k < soggetti.FieldCount(); ++k) {
        const TField *f = soggetti.Fields(k);
        // Only stored fields are defined; calculated and lookup fields hold no data of their own
        // to carry over.
        if (f->FieldKind() == fkData)
            copia.FieldDefs.Add(f->FieldName(), f->DataType(), f->Size()).Precision =
                f->Precision();
    }
    copia.CreateDataSet();
}

void copiaSoggetti(TPratica &pratica)
{
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    if (!soggetti.Active() || soggetti.IsEmpty())
        return;
    TClientDataSet &copia = archiviCondivisi().ClientDataSetSOGGETTICOPIA;
    preparaCopia(copia, soggetti);
    const TBookmark corrente = soggetti.GetBookmark();
    QList<TBookmark> selezionati = righeSelezionate(pratica, soggetti);
    // With nothing selected, the current row is copied.
    if (selezionati.isEmpty())
        selezionati = {corrente};
    {
        const ControlliDisabilitati controlli(soggetti);
        for (const TBookmark &b : selezionati) {
            // A bookmark whose row is gone is skipped, so the rest of the selection is still
            // copied.
            if (!soggetti.BookmarkValid(b))
                continue;
            soggetti.GotoBookmark(b);
            CopiaRecord(soggetti, copia, true, true);
        }
        soggetti.GotoBookmark(corrente);
    }
}

void incollaSoggetti(TPratica &pratica)
{
    // The buffer belongs to the shared archives and not to the practice, so parties copied in one
    // practice can be pasted into another.
    TClientDataSet &copia = archiviCondivisi().ClientDataSetSOGGETTICOPIA;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    if (!copia.Active() || !soggetti.Active())
        return;
    {
        const ControlliDisabilitati controlli(soggetti);
        for (copia.First(); !copia.Eof(); copia.Next()) {
            CopiaRecord(copia, soggetti, true, false);
            // TIPO is replaced before the post, so pasted parties join the sub-page in view
            // whatever kind they had: with TagSOGGETTI 1 they all become TIPO 2.
            campo(soggetti, "TIPO")->SetAsInteger(pratica.TagSOGGETTI + 1);
            soggetti.Post();
        }
    }
    selezionaRigaCorrente(pratica, soggetti);
}

void duplicaImmobile(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const AggiornamentoSospeso sospeso(pratica);
    {
        // The copy starts without an estimate, because the valuation rows of the original are not
        // duplicated with it. The handler of VALORESTIMATO is off while the field is copied and
        // cleared; the block ends before the total is worked out, once, below.
        const GestoriCampoStaccati staccato(immobili, {QStringLiteral("VALORESTIMATO")});
        if (!CopiaDataSet(immobili))
            return;
        immobili.Edit();
        campo(immobili, "DETTAGLIOVALORESTIMATO")->Clear();
        campo(immobili, "VALORESTIMATO")->Clear();
        immobili.Post();
    }
    CalcolaTotaleValoreStimato(pratica);
}

void duplicaDettaglio(TPratica &pratica)
{
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // The insert events give a new row its property and order. With them off, the duplicate is
    // left with what CopiaDataSet writes, and the three field handlers do not run while the row is
    // only partly filled.
    const EventoStaccato prima(dettaglio.BeforeInsert);
    const EventoStaccato dopo(dettaglio.AfterInsert);
    const GestoriCampoStaccati staccati(
        dettaglio,
        {QStringLiteral("SUPERFICIE"), QStringLiteral("VALOREMQ"), QStringLiteral("UNITAMISURA")});
    CopiaDataSet(dettaglio);
}

// A file that is already gone does not stop the loop: QFile::remove just returns false and the
// next path is tried.
void eliminaFile(const QStringList &percorsi)
{
    for (const QString &percorso : percorsi)
        QFile::remove(percorso);
}

// The files that go with the rows: every attachment of each row, and the
// photo of a photo row.
QStringList fileDelleRighe(TPratica &pratica, TDataSet &lista, const QList<TBookmark> &righe,
                           const char *prefisso)
{
    // Photo rows have no prefix in the table, so they are recognised by their dataset and their
    // file is found from IDUNICO alone. Other lists without a prefix have no files to collect.
    const bool foto = &lista == &pratica.ClientDataSetDOCFOTO;
    if (!prefisso && !foto)
        return {};
    QStringList percorsi;
    const TBookmark corrente = lista.GetBookmark();
    const ControlliDisabilitati controlli(lista);
    // An empty selection stands for the current row. The loop moves the cursor of the list itself,
    // so the position is put back at the end, with the controls disabled meanwhile.
    for (const TBookmark &b : righe.isEmpty() ? QList<TBookmark>{corrente} : righe) {
        if (!lista.BookmarkValid(b))
            continue;
        lista.GotoBookmark(b);
        const int id = campo(lista, "IDUNICO")->AsInteger();
        if (foto) {
            if (const QString file = FileFotografia(pratica.cArchivioPath, id); !file.isEmpty())
                percorsi << file;
        } else {
            percorsi += FileAllegati(pratica.cArchivioPath, id, QLatin1String(prefisso));
        }
    }
    if (lista.BookmarkValid(corrente))
        lista.GotoBookmark(corrente);
    return percorsi;
}

// The IDUNICO of each row to delete.
QList<int> identitaDelleRighe(TDataSet &lista, const QList<TBookmark> &righe)
{
    // Has to run before the deletion: once the properties are gone, these numbers are the only
    // link to their valuation rows.
    QList<int> id;
    const TBookmark corrente = lista.GetBookmark();
    const ControlliDisabilitati controlli(lista);
    for (const TBookmark &b : righe.isEmpty() ? QList<TBookmark>{corrente} : righe) {
        if (lista.BookmarkValid(b)) {
            lista.GotoBookmark(b);
            id << campo(lista, "IDUNICO")->AsInteger();
        }
    }
    if (lista.BookmarkValid(corrente))
        lista.GotoBookmark(corrente);
    return id;
}

void eliminaDettagliImmobili(TPratica &pratica, const QList<int> &immobili)
{
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    if (!dettaglio.Active())
        return;
    TClientDataSet righe;
    // The clone shares the data but has its own index, range and cursor. The rows can be looked up
    // by property here without changing the range set on the list the user sees.
    righe.CloneCursor(&dettaglio, true);
    righe.SetIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    for (int id : immobili) {
        righe.SetRange({id}, {id});
        // Each Delete takes one row out of the range, so the loop ends when the property has no
        // valuation rows left. A property that never had any is passed over.
        while (!righe.IsEmpty()) {
            righe.First();
            righe.Delete();
        }
    }
}

void azzeraValoreDaDettaglio(TPratica &pratica)
{
    if (!immobileCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    TClientDataSet righe;
    // The rows are counted on a clone with a range of its own, so the range or position of the
    // visible list does not affect the answer.
    righe.CloneCursor(&pratica.ClientDataSetDETTAGLIOVALUTAZIONE, true);
    righe.SetIndexFieldNames(QStringLiteral("IDIMMOBILE"));
    const int id = campo(immobili, "IDUNICO")->AsInteger();
    righe.SetRange({id}, {id});
    // While one valuation row remains the estimate is not touched here. When the last one has been
    // deleted, the value that came from the rows is cleared together with its detail.
    if (!righe.IsEmpty())
        return;
    immobili.Edit();
    campo(immobili, "DETTAGLIOVALORESTIMATO")->Clear();
    campo(immobili, "VALORESTIMATO")->Clear();
    immobili.Post();
}

void eliminaArticolo(TPratica &pratica, TDataSet &documento)
{
    // Only nodes with TIPONODO 1 are articles. The other nodes of the document can be neither
    // deleted nor duplicated by these commands.
    if (documento.IsEmpty() || campo(documento, "TIPONODO")->AsInteger() != 1)
        return;
    if (!Conferma(QStringLiteral("Eliminare l'articolo selezionato?"), platform::Button::Cancel))
        return;
    documento.Delete();
    selezionaRigaCorrente(pratica, documento);
}

void eliminaFoto(TPratica &pratica)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    if (foto.IsEmpty() ||
        !DomandaSiNo(QStringLiteral("Eliminare la foto selezionata?"), platform::Button::No))
        return;
    // Only the file goes and the row with its data stays. The path comes from IDUNICO, so the
    // window has to load the photo again to notice the change.
    QFile::remove(FileFotografia(pratica.cArchivioPath, campo(foto, "IDUNICO")->AsInteger()));
    if (pratica.Vista.CaricaFotografia)
        pratica.Vista.CaricaFotografia();
}

void eliminaImmagineFrontespizio(TPratica &pratica)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    // The picture is held in the field and not in a file, so clearing the field is the whole
    // deletion. With no picture there is no question.
    if (opzioni.IsEmpty() || campo(opzioni, "IMMAGINEFSPZ")->IsNull() ||
        !DomandaSiNo(QStringLiteral("Eliminare l'immagine associata al frontespizio?"),
                     platform::Button::No))
        return;
    opzioni.Edit();
    campo(opzioni, "IMMAGINEFSPZ")->Clear();
    opzioni.Post();
}

// The focused attachment goes at once, without a question; no row is
// deleted.
void eliminaAllegato(TPratica &pratica, TDataSet &lista, const char *prefisso)
{
    const VistaPratica &vista = pratica.Vista;
    // Without the window's hook, or with no attachment selected, the path is empty and nothing is
    // removed.
    const QString file = vista.AllegatoSelezionato ? vista.AllegatoSelezionato() : QString();
    if (file.isEmpty())
        return;
    QFile::remove(file);
    RicaricaAllegati(pratica, lista, QLatin1String(prefisso));
}

// Gives the question for one row and the one for several. Two pages show different kinds of rows
// under one name, so their texts depend on the sub-page or on the focus; the others take theirs
// from kPagine.
std::pair<QString, QString> domande(const TPratica &pratica, const DescrizionePagina &p)
{
    if (p.pagina == Pagina::Ipocatastale)
        return {QLatin1String(tipoIpocatastale(pratica).domandaUna),
                QLatin1String(tipoIpocatastale(pratica).domandaPiu)};
    if (p.pagina == Pagina::DatiGenerali)
        return variabiliInFuoco(pratica)
                   ? std::pair{QStringLiteral("Eliminare la variabile selezionata?"),
                               QStringLiteral("Eliminare le variabili selezionate?")}
                   : std::pair{QStringLiteral("Eliminare l'acconto selezionato?"),
                               QStringLiteral("Eliminare gli acconti selezionati?")};
    return {QLatin1String(p.domandaUna), QLatin1String(p.domandaPiu)};
}

} // namespace

TClientDataSet *ListaAttiva(TPratica &pratica)
{
    const DescrizionePagina *p = paginaInVista(pratica);
    if (!p)
        return nullptr;
    TClientDataSet *lista = nullptr;
    // These two pages have a null member pointer in the table, so they must be settled before the
    // pointer is applied in the last branch.
    if (p->pagina == Pagina::Documento)
        lista = pratica.DataSourceDOCUMENTO;
    else if (p->pagina == Pagina::DatiGenerali)
        lista = variabiliInFuoco(pratica) ? &pratica.ClientDataSetVARIABILI
                                          : &pratica.ClientDataSetACCONTI;
    else
        lista = &(pratica.*p->lista);
    // Callers get an open dataset or null, so a single null test covers an unknown page, a missing
    // document and a closed list.
    return lista && lista->Active() ? lista : nullptr;
}

void ActionTagliaExecute(TPratica &pratica, int nCodice)
{
    // The text editor comes first, whatever the page, and receives all three codes. Elsewhere only
    // the parties page responds, to 2 for copy and 3 for paste.
    if (pratica.Vista.nFuoco == FuocoPratica::EditorTesto) {
        if (pratica.Vista.AppuntiEditor)
            pratica.Vista.AppuntiEditor(nCodice);
        return;
    }
    if (pagina(pratica) != Pagina::Soggetti)
        return;
    if (nCodice == 2)
        copiaSoggetti(pratica);
    else if (nCodice == 3)
        incollaSoggetti(pratica);
}

void ActionDuplicaExecute(TPratica &pratica)
{
    TDataSet *lista = ListaAttiva(pratica);
    if (!lista)
        return;
    switch (pagina(pratica)) {
    case Pagina::OpzioniStampa:
        return;
    case Pagina::Immobili:
        duplicaImmobile(pratica);
        break;
    case Pagina::Valutazione:
        duplicaDettaglio(pratica);
        break;
    case Pagina::Documento:
        // Checked before copying, so a node that is not an article stays single; the other pages
        // in the default case copy the current row without conditions.
        if (lista->IsEmpty() || campo(*lista, "TIPONODO")->AsInteger() != 1)
            return;
        CopiaDataSet(*lista);
        break;
    default:
        CopiaDataSet(*lista);
        break;
    }
    selezionaRigaCorrente(pratica, *lista);
}

void ActionAppendiExecute(TPratica &pratica)
{
    // This page is not in kPagine, so it is handled before the lookup, which would find nothing.
    // Only its document register takes additions.
    if (pratica.Vista.cPagina == QLatin1String("cxTabSheetALLEGATI")) {
        if (pratica.Vista.nFuoco == FuocoPratica::RegistroDocumenti)
            AllegaDocumentoScelto(pratica);
        return;
    }
    aggiungiRiga(pratica, Posto::Ultima);
}

void ActionInserisciExecute(TPratica &pratica)
{
    aggiungiRiga(pratica, Posto::Prima);
}

void ActionEliminaExecute(TPratica &pratica)
{
    const DescrizionePagina *p = paginaInVista(pratica);
    TDataSet *lista = ListaAttiva(pratica);
    if (!p || !lista)
        return;
    const FuocoPratica fuoco = pratica.Vista.nFuoco;
    // Tested before the cases of the single pages: with the attachments in focus the row is not
    // deleted, even when no attachment is selected.
    if (p->prefisso && fuoco == FuocoPratica::Allegati) {
        eliminaAllegato(pratica, *lista, p->prefisso);
        return;
    }
    switch (p->pagina) {
    case Pagina::Documento:
        eliminaArticolo(pratica, *lista);
        return;
    case Pagina::OpzioniStampa:
        eliminaImmagineFrontespizio(pratica);
        return;
    case Pagina::Foto:
        // With the photo in focus only the picture goes. Otherwise the general path below deletes
        // the row, and its photo with it.
        if (fuoco == FuocoPratica::Foto) {
            eliminaFoto(pratica);
            return;
        }
        break;
    case Pagina::DatiGenerali:
        if (variabiliInFuoco(pratica) && !lista->IsEmpty() &&
            campo(*lista, "SISTEMA")->AsBoolean()) {
            Messaggio(QStringLiteral(
                "Impossibile eliminare la variabile selezionata in quanto variabile di sistema"));
            return;
        }
        break;
    default:
        break;
    }
    if (lista->IsEmpty())
        return;
    // Paths and numbers are gathered while the rows still exist, since each is worked out from the
    // row's IDUNICO. Nothing is removed yet, as the user can still say no.
    const QList<TBookmark> righe = righeSelezionate(pratica, *lista);
    const QStringList file = fileDelleRighe(pratica, *lista, righe, p->prefisso);
    const QList<int> immobili =
        p->pagina == Pagina::Immobili ? identitaDelleRighe(*lista, righe) : QList<int>();
    const auto [una, piu] = domande(pratica, *p);
    // On false the files and the valuation rows must stay, because the rows they belong to are
    // still there.
    if (!EliminaSelezionati(*lista, righe, una, piu))
        return;
    eliminaFile(file);
    // The list of properties is empty on every other page, which makes this call do nothing there.
    eliminaDettagliImmobili(pratica, immobili);
    if (p->pagina == Pagina::Valutazione)
        azzeraValoreDaDettaglio(pratica);
    selezionaRigaCorrente(pratica, *lista);
}

void ActionSpostaSuExecute(TPratica &pratica, bool lSu)
{
    const Pagina corrente = pagina(pratica);
    // On the general data page the variables move whatever has the focus, as the other list gets
    // no ORDINE. This choice does not pass through ListaAttiva, so Active has to be tested below.
    TClientDataSet *lista =
        corrente == Pagina::DatiGenerali ? &pratica.ClientDataSetVARIABILI : ListaAttiva(pratica);
    if (!lista || !lista->Active())
        return;
    switch (corrente) {
    case Pagina::Soggetti:
    case Pagina::OpzioniStampa:
    case Pagina::Nessuna:
        return;
    default:
        break;
    }
    {
        // Only moving a property suspends the update; for other lists the optional stays empty.
        // The inner block ends the suspension as soon as the two places are swapped.
        const std::optional<AggiornamentoSospeso> sospeso =
            corrente == Pagina::Immobili ? std::make_optional<AggiornamentoSospeso>(pratica)
                                         : std::nullopt;
        ScambiaOrdine(*lista, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"),
                      QStringLiteral("PADRE"));
    }
    // A move is not undone: undo goes back to the last change of the data.
    lista->MergeChangeLog();
    selezionaRigaCorrente(pratica, *lista);
}

void ActionUNDOExecute(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!immobili.Active())
        return;
    // Works on the properties whatever page is in view. The false argument leaves the cursor where
    // it is instead of following the restored row.
    immobili.UndoLastChange(false);
    selezionaRigaCorrente(pratica, immobili);
}

void RegistraOperazioniRighe()
{
    struct Operazione {
        int codice;
        const char *nome;
        const char *caption;
        QKeySequence scorciatoia;
        std::function<void(TPratica &)> esegui;
    };
    // Codes 1 to 3 share one function and codes 8 and 9 another, told apart by the argument in the
    // lambda. An empty key sequence means that the command has no shortcut.
    const Operazione operazioni[] = {
        {1, "ActionTaglia", "Taglia", {}, [](TPratica &p) { ActionTagliaExecute(p, 1); }},
        {2, "ActionCopia", "Copia", QKeySequence(Qt::CTRL | Qt::Key_C),
         [](TPratica &p) { ActionTagliaExecute(p, 2); }},
        {3, "ActionIncolla", "Incolla", QKeySequence(Qt::CTRL | Qt::Key_V),
         [](TPratica &p) { ActionTagliaExecute(p, 3); }},
        {4, "ActionDuplica", "Duplica", QKeySequence(Qt::Key_F7), ActionDuplicaExecute},
        {5, "ActionAppendi", "Appendi", QKeySequence(Qt::CTRL | Qt::Key_Insert),
         ActionAppendiExecute},
        {6, "ActionInserisci", "Inserisci", QKeySequence(Qt::SHIFT | Qt::Key_Insert),
         ActionInserisciExecute},
        {7, "ActionElimina", "Elimina", QKeySequence(Qt::CTRL | Qt::Key_Delete),
         ActionEliminaExecute},
        {8,
         "ActionSpostaSu",
         "Sposta in Alto",
         {},
         [](TPratica &p) { ActionSpostaSuExecute(p, true); }},
        {9,
         "ActionSpostaGiu",
         "Sposta in Basso",
         {},
         [](TPratica &p) { ActionSpostaSuExecute(p, false); }},
        {10, "ActionUNDO", "Annulla", {}, ActionUNDOExecute},
    };
    for (const Operazione &o : operazioni) {
        TAzionePratica azione;
        azione.Name = QLatin1String(o.nome);
        azione.Caption = QLatin1String(o.caption);
        azione.ShortCut = o.scorciatoia;
        // The lambda keeps its own copy of the function, because the table is local and is gone
        // when the registration returns. It also drops the action argument, which the row commands
        // do not need.
        azione.OnExecute = [esegui = o.esegui](TPratica &p, TAzionePratica &) { esegui(p); };
        RegistraAzionePratica(o.codice, azione);
    }
}
