#pragma once
// The document data of one open practice: its datasets, its working folder
// and document file, the modified flag, loading and saving of every table,
// the practice commands and the freeze around long operations. The practice
// window shows it; everything here works without a window.

#include "platform/data/client_dataset.h"
#include "platform/system/process_lock.h"
#include "practice/document/tabelle_modificate.h"
#include "practice/window/vista_pratica.h"

#include <QKeySequence>

#include <QString>

#include <array>
#include <functional>
#include <vector>

class TPratica;

// The registration page's two boxes that no field holds, as the
// registration-tax computation of document nTipo last filled them.
struct TTotaliRegistrazione {
    int nTipo = 0;
    QString cxTextEditBOLLO;  // the stamp duty on the sheets of one copy
    QString cxTextEditTOTALE; // every tax the registration pays
};

// A practice command: the 1-based position in the action list is its code.
// The action reads its parameter from its own hint.
struct TAzionePratica {
    QString Name;
    QString Caption;
    QString Hint;
    std::function<void(TPratica &pratica, TAzionePratica &azione)> OnExecute;
    QKeySequence ShortCut = {};
    // False while something the action calls is not there (another part of
    // the program has not filled its slot); empty means always there.
    std::function<bool()> Disponibile = {};

    // Whether the action can run: it has steps and what they call is there.
    bool Enabled() const { return OnExecute && (!Disponibile || Disponibile()); }
};

class TPratica
{
public:
    TPratica();
    ~TPratica();
    TPratica(const TPratica &) = delete;
    TPratica &operator=(const TPratica &) = delete;

    QString cArchivioPath;
    QString cNomeFilePraticaQV;
    bool lPraticaModificata = false;
    // Held while the practice is open from its document file, so that no
    // other running copy of the program opens the same document.
    platform::ProcessLock documentLock;
    bool lCongelato = false;
    std::array<TBookmark, 17> aTbPos;
    int nOrdinePrivate = 0;
    // The estimated values of a division project's properties added up.
    double nTotaleValoreStimato = 0;
    // The lots node being moved (IDUNICO), between a drag's start or an
    // assignment and the move.
    int FDragNode = 0;

    // Saved with the practice.
    TClientDataSet ClientDataSetDATI, ClientDataSetSOGGETTI, ClientDataSetIMMOBILI,
        ClientDataSetPRELIMINARE, ClientDataSetPROPOSTA, ClientDataSetVARIABILI,
        ClientDataSetIPOCATASTALE, ClientDataSetURBANISTICA, ClientDataSetACCONTI,
        ClientDataSetATTI, ClientDataSetCERTIFICAZIONI, ClientDataSetALTRO,
        ClientDataSetDICHIARAZIONEPARTI, ClientDataSetSERVITU, ClientDataSetVINCOLI,
        ClientDataSetDOCFOTO, ClientDataSetSOPRALLUOGHI, ClientDataSetOPZIONISTAMPA,
        ClientDataSetDETTAGLIOVALUTAZIONE, ClientDataSetLOTTI;
    // Built in memory by the tax engine, never saved.
    TClientDataSet ClientDataSetNEGOZI, ClientDataSetQUOTE, ClientDataSetRIEPILOGO;

    // The article tree the document pages work on (PROPOSTA or PRELIMINARE),
    // null until a document page was shown.
    TClientDataSet *DataSourceDOCUMENTO = nullptr;
    // The shared reference datasets of the program, set by
    // InizializzaDocumento.
    TClientDataSet *DataSourceCOMUNI = nullptr;
    TClientDataSet *DataSourceUFFICI = nullptr;
    TClientDataSet *DataSourceQUALITATERRENI = nullptr;

    // The kind of rows each ranged list page shows, as its grid's Tag: the
    // range is TIPO = Tag + 1.
    int TagSOGGETTI = 0;
    int TagVARIABILI = 0;
    int TagIPOCATASTALE = 0;
    int TagACCONTI = 0;
    // The document the registration page shows is Tag + 1 (its payments
    // summary grid's Tag).
    int TagRIEPILOGOACCONTI = 0;

    // The action list; the program's subsystems fill it at start-up.
    std::vector<TAzionePratica> ActionList1;

    // The window's state and hooks as the handlers see them.
    VistaPratica Vista;

    // The view's part: a page's detail group is shown only when its dataset
    // has a row.
    std::function<void(TDataSet &dataSet)> AggiornaDettaglio;
    // The view's editors put what they hold into the record; called first
    // by SalvaDataSetForm.
    std::function<void()> OnScriviEditor;
    // Called around long operations, for the hourglass and the disabled
    // editors of a window.
    std::function<void(bool frozen)> OnCongela;
    // Rebuilds the lots tree (the flag first clears the assign-to submenus).
    std::function<void(bool lAzzeraMenu)> AggiornaLotti;
    // The registration page shows its totals.
    std::function<void(const TTotaliRegistrazione &totali)> MostraTotaliRegistrazione;

    // The saved datasets in the order of a save, with their table names.
    const std::vector<std::pair<const char *, TClientDataSet *>> &dataSetSalvati() const
    {
        return fSalvati;
    }
    TClientDataSet *DataSet(const QString &cTabella) const;

    void InizializzaDocumento();
    // Upgrades the files of the working folder, then loads every dataset
    // that is not open; open ones keep their rows and positions.
    void ApriTutto();
    // Posts pending edits and writes the saved datasets of
    // tabelleDaScrivere into the working folder as binary packets. Stops at
    // the first failure (raises).
    void SalvaTutto();
    // The saved datasets a save writes, in the order of a save: every one
    // that is loaded. A table whose file already holds what it holds could
    // be left out here.
    std::vector<std::pair<const char *, TClientDataSet *>> tabelleDaScrivere() const;
    void Trafficator(int nAction, const QString &cFileName);
    void CongelaTutto(bool lParziale);
    void ScongelaTutto(bool lParziale);
    // The shared after-post and after-delete handler.
    void ClientDataSetAfterPost(TDataSet &dataSet);
    // The tables posted since their file in the working folder was last
    // written; the save asks here what is behind.
    TabelleModificate tabelleModificate{
        [this](const QString &cTabella) { return ScriviTabella(cTabella); }};
    // Writes one saved dataset into the working folder in one step (a part
    // file renamed over the table's file), for a recovery after a crash;
    // false when it cannot be written now.
    bool ScriviTabella(const QString &cTabella);
    // Posts the pending edit of every dataset.
    void SalvaDataSetForm();

private:
    struct Congelato {
        int slot;
        TClientDataSet *dataSet;
        int *tag; // the ranged lists: their grid's Tag
    };
    std::vector<Congelato> congelati(bool lParziale);
    void carica(const char *tabella, TClientDataSet &dataSet);

    std::vector<std::pair<const char *, TClientDataSet *>> fSalvati;
};

// The practice actions that the subsystems register at start-up, copied
// into every new practice's action list. Codes are 1-based positions.
void RegistraAzionePratica(int nCodice, const TAzionePratica &azione);
const std::vector<TAzionePratica> &AzioniPraticaRegistrate();
void AzzeraAzioniPratica();
