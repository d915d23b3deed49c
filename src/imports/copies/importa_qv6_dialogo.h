#pragma once
// "Importazione dati da Basquen": the dialog's logic. The choice boxes
// ("Importa come:" hidden in a division project) and the document chosen in
// the due-diligence program's data folder.

#include "imports/copies/dialogo_documento.h"
#include "imports/copies/importa_qv6.h"

class TPratica;

class TImportaDaQV6 : public DialogoDocumento
{
public:
    explicit TImportaDaQV6(TPratica &pratica);

    // Where the file dialog starts: the program's DataPath, else the
    // user's documents.
    QString cPathQV1;

    ScelteImportaQV6 Scelte() const;

protected:
    platform::FileRequest richiestaFile() const override;
    bool esegui(QString &cErrore) override;

private:
    bool fDivisione;
};

void EseguiImportaDaQV6(TPratica &pratica);
