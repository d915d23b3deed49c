#pragma once
// What the dialogs that import from another document share in their logic:
// the choice boxes and their groups, the document chosen with the file
// dialog (OK only for a document other than the practice's own), and OK,
// which runs the import and tells how it went.

#include "imports/copies/scelte_dialogo.h"
#include "platform/ui/dialog_service.h"

#include <QString>
#include <QStringList>

#include <vector>

class TPratica;

class DialogoDocumento
{
public:
    explicit DialogoDocumento(TPratica &pratica) : fPraticaForm(pratica) {}
    virtual ~DialogoDocumento() = default;
    DialogoDocumento(const DialogoDocumento &) = delete;
    DialogoDocumento &operator=(const DialogoDocumento &) = delete;

    TPratica &fPraticaForm;
    std::vector<CasellaScelta> Caselle;
    QStringList aGruppi;
    std::vector<bool> aGruppiVisibili;
    QString cPathDocumento;
    bool lOKAbilitato = false;

    // The ellipsis of the path editor.
    void cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
    void ImpostaDocumento(const QString &cFile);
    // A box's index changed.
    virtual void SceltaCambiata(const QString &cNome, int nIndice);
    // The import, then "Operazione completata" or why it did not run; false
    // when the dialog is to stay open.
    virtual bool cxButtonOKClick();

protected:
    int indice(const char *cNome) const;
    virtual platform::FileRequest richiestaFile() const = 0;
    // False with the reason when the document was refused before anything
    // was written.
    virtual bool esegui(QString &cErrore) = 0;
    // Runs esegui and shows why it failed; true when it ran to the end.
    bool eseguiMostrandoErrori();
};
