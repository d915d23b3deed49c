#pragma once
// "Importazione dati da Telmor": the dialog's logic. The valuation's
// properties tree (ticks in a division project, else the focused property),
// the choices of "Dati generali", "Dati immobile" and "Relazione tecnica",
// and OK, which imports.

#include "imports/copies/dialogo_documento.h"
#include "imports/copies/importa_qv3.h"

class TPratica;

class TImportaDaQV3 : public DialogoDocumento
{
public:
    explicit TImportaDaQV3(TPratica &pratica);

    DocumentoQV3 Valutazione;
    // The focused node: its top node and child (-1: the top node itself).
    int nFocusCima = -1;
    int nFocusFiglio = -1;
    bool lColonnaCheck = false;

    // Unpacks the document and fills the tree (FormShow's state follows).
    bool CaricaAlberoImmobili(const QString &cFile);
    // A click on the check box of a node: flips it; a top node's children
    // follow it.
    void cxTreeListIMMOBILIClick(int nCima, int nFiglio);
    void cxTreeListIMMOBILIFocusedNodeChanged(int nCima, int nFiglio);
    ScelteImportaQV3 Scelte() const;
    bool cxButtonOKClick() override;

protected:
    platform::FileRequest richiestaFile() const override { return {}; }
    bool esegui(QString &cErrore) override;

private:
    std::vector<int> immobiliDaImportare() const;

    bool fDivisione;
};

// Reads the valuation document and shows the dialog, or "Impossibile
// importare dati dal file selezionato".
void EseguiImportaDaQV3(TPratica &pratica, const QString &cFile);
