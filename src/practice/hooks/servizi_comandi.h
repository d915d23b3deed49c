#pragma once
// What the practice's commands call in the parts of the program above the
// practice (imports, contracts and practice reports, compositions, tax
// forms, the exchange with the technical-office program) and in the parts of
// the practice window that come with its pages (lots, attachments, the
// documents page). Each part fills its own slots when the program starts; a
// command whose slot is empty is disabled.

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TPratica;

// The options of the official forms' dialog, as it gives them back, and
// what the dialog shows of the practice.
struct OpzioniModello {
    QString cPagante; // who pays the F24, shown before it is made
    bool lDatiCatastali = false;
    bool lQuadroC = false;
    bool lBollo = false;
    QString cCodiceDeposito;
};

struct ServiziComandi {
    using Stampa = std::function<void(TPratica &pratica, int nTipo)>;

    // Practice reports: nTipo 1 prints (PDF), 2 composes or exports.
    Stampa EseguiStampaBrogliaccioImmobili;
    Stampa EseguiStampaSchedeImmobili;
    Stampa EseguiStampaDettagliLotti;
    Stampa EseguiStampaAssegnazioneLotti;
    Stampa EseguiStampaImmobiliNonAssegnati;
    std::function<void(TPratica &pratica)> EseguiStampaQuote;

    // Contracts: the model choice of document nTipo (1 proposal, 2
    // preliminary) and the contract print in format nFormato (1 PDF, 2 RTF,
    // 3 DOC on A3, 4 ODT, 5 DOC on A4) of document nDocumento.
    // Without a practice (the main window's new models) the choice is made
    // for no practice.
    std::function<void(TPratica *pratica, int nTipo, int nIdModello, bool lCrea, QString &cResult)>
        EseguiSelezionePreliminare;
    std::function<void(TPratica &pratica, int nFormato, int nDocumento)> EseguiStampaPreliminare;

    // Official forms: the options dialog of form nTipo (1 modello 69, 2
    // F23, 3 F24) returns 0 when cancelled, 1 for a PDF, 2 for an editable
    // PDF, and fills the options; then the forms of document nDocumento.
    std::function<int(int nTipo, OpzioniModello &opzioni)> EseguiStampaPDFModificabile;
    std::function<void(TPratica &pratica, int nDocumento, bool lModificabile,
                       const OpzioniModello &opzioni)>
        StampaModello69, StampaModelloF23, StampaModelloF24;

    // Technical report: nTipo 1 prints, 2 composes.
    Stampa EseguiStampaFascicolo;
    // Composition of the base text at cFile.
    std::function<void(TPratica &pratica, const QString &cFile)> EseguiComponiTestiBase;

    // Imports. EseguiImportaVisure converts a survey into the practice's
    // properties (or, with lXLS, into a spreadsheet without a practice);
    // true when it succeeded.
    std::function<bool(const QString &cFile, TPratica *pratica, bool lXLS, bool lSilenzioso)>
        EseguiImportaVisure;
    std::function<void(const QString &cFile, TDataSet &soggetti, bool lDivisione)>
        EseguiImportaSoggettiVisure;
    // Asks the technical-office program for the transferees (lAventiCausa)
    // or the transferors.
    std::function<void(TPratica &pratica, bool lAventiCausa)> ImportaDaZepra;
    std::function<void(TPratica &pratica, const QString &cFile)> EseguiImportaRuvel;
    std::function<void(TPratica &pratica, const QString &cFile)> EseguiImportaDaQV3;
    std::function<void(TPratica &pratica)> EseguiImportaDaQV6;
    std::function<void(TPratica &pratica)> EseguiCopyDatidaDocQV1;
    // The choice among two or more scanners: the position chosen, -1 when
    // cancelled.
    std::function<int(const QStringList &aNomi)> EseguiScanner;

    // The practice window's own parts: the lots tree rebuilt from the
    // properties, the index of the attachments of the technical report, the
    // documents page read again.
    std::function<void(TPratica &pratica, bool lForza)> AggiornaLotti;
    std::function<void(TPratica &pratica)> CaricaIndiceAllegati;
    std::function<void(TPratica &pratica)> CaricaDocumentazione;
};

// Fills the slots that are set in `servizi`, keeping the others.
void RegistraServiziComandi(const ServiziComandi &servizi);
// Every slot back to empty.
void AzzeraServiziComandi();
const ServiziComandi &ServiziComandiRegistrati();
