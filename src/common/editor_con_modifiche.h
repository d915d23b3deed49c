#pragma once
// An editor window that asks "Salvare le modifiche?" however it is closed:
// its "Chiudi" asks always; Esc and the title bar's button (which a dialog
// turns into reject) ask when there is something not yet saved.

#include <QDialog>

class EditorConModifiche : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // "Chiudi": on Yes the editor saves first, and stays open when it cannot.
    void chiudiChiedendo();
    void reject() override;

protected:
    virtual bool modificato() const = 0;
    // False (already shown) when the edits could not be written.
    virtual bool salvaModifiche() = 0;
};
