#pragma once
// "Modifica testi base": a base text in the rich-text panel, saved back to
// its file with "Salva" or when the question on closing is answered yes.

#include "common/editor_con_modifiche.h"

#include <QString>

class QPushButton;
class TPannelloTesto;

class TModificaTestiBaseForm : public EditorConModifiche
{
    Q_OBJECT
public:
    explicit TModificaTestiBaseForm(QWidget *parent = nullptr);

    QString cFileName;
    TPannelloTesto *PannelloTESTO;
    QPushButton *cxButtonSALVA;
    QPushButton *cxButtonCHIUDI;

    // Loads cFileName into the editor and the variables of base texts into
    // its list. False (shown, naming the file) when the file cannot be read:
    // the editor must not be shown then, or a save would replace the text.
    bool FormShow();
    // False (shown) when the file cannot be written.
    bool cxButtonSALVAClick();
    void cxButtonCHIUDIClick() { chiudiChiedendo(); }

protected:
    bool modificato() const override;
    bool salvaModifiche() override { return cxButtonSALVAClick(); }
};

void EseguiModificaTestiBase(const QString &cFileName);
