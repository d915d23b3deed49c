#pragma once
// The dialogs the practice's editor buttons open. Those of the practice
// itself are set from the start; the others belong to the libraries that
// build them, which fill theirs in when the program starts. A dialog not
// filled in leaves its button doing nothing.

#include <QString>

#include <functional>

class TClientDataSet;
class TDataSet;
class TPratica;

struct DialoghiPratica {
    // The shares editors, of a sale and of a division project: true when
    // confirmed, with both texts given back.
    std::function<bool(TClientDataSet &soggetti, QString &cQuote, QString &cQuoteTesto,
                       const QString &cDiritto)>
        EseguiModificaQuote, EseguiModificaQuoteDivisione;
    // "Particella graffate" on the list of joined parcels; true when
    // confirmed.
    std::function<bool(QString &cGraffati)> EseguiParticelleGraffate;
    // "Estremi documento identificativo" on the current party.
    std::function<void(TDataSet &soggetti)> EseguiEstremiDocumento;
    // The long-text editor with its caption, offering OK only when the text
    // is editable; true when the text changed.
    std::function<bool(const QString &cCaption, QString &cTesto, bool lEditabile)>
        EseguiMorvelEditor;
    // The urban zones of a municipality: "identity§name" of the chosen zone,
    // or empty.
    std::function<QString(int nIdComune, const QString &cTitolo, int nIdZona)>
        EseguiTabellaZoneUrbanistiche;
    // The OMI calculator, without its confirmation button.
    std::function<void(TPratica &pratica)> EseguiCalcoloValoreOMI;
    // The full-window editor of the practice's current document text.
    std::function<void(TPratica &pratica)> EseguiEditor;
};

// Fills in the dialogs `dialoghi` gives; the empty ones stay as they were.
void RegistraDialoghiPratica(const DialoghiPratica &dialoghi);
const DialoghiPratica &DialoghiPraticaRegistrati();
// Back to the practice's own dialogs only (tests).
void AzzeraDialoghiPratica();
