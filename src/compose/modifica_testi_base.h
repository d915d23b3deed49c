#pragma once
// "Modifica testi base": a base text in the rich-text panel, saved back to
// its file with "Salva" or when "Chiudi" is answered yes.

#include <QDialog>
#include <QString>

class QPushButton;
class TPannelloTesto;

class TModificaTestiBaseForm : public QDialog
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
    void cxButtonCHIUDIClick();
};

void EseguiModificaTestiBase(const QString &cFileName);
