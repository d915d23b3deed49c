#pragma once
// "Copia dati da altra pratica di Lantica": the dialog's logic. The twenty
// choice boxes in four groups, what a division project hides and renames,
// and its two handlers between properties, valuation, transferors and lots.

#include "imports/copies/copia_pratica.h"
#include "imports/copies/dialogo_documento.h"

class TPratica;

class TCopyDatidaDocQV1 : public DialogoDocumento
{
public:
    // The state FormShow leaves: defaults, and the boxes of the practice's
    // kind.
    explicit TCopyDatidaDocQV1(TPratica &pratica);

    void SceltaCambiata(const QString &cNome, int nIndice) override;
    ScelteCopiaPratica Scelte() const;

protected:
    platform::FileRequest richiestaFile() const override;
    bool esegui(QString &cErrore) override;

private:
    void cxComboBoxIMMOBILIPropertiesEditValueChanged();
    void cxComboBoxVALUTAZIONEPropertiesEditValueChanged();

    bool fDivisione;
};

// Shows the dialog modally over the practice.
void EseguiCopyDatidaDocQV1(TPratica &pratica);
