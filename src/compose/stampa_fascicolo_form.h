#pragma once
// The dialog "Stampa relazione tecnica (fascicolo della pratica)": the
// report's options bound to the program-wide options, the print date and
// the conformity attestation's editor, over TStampaFascicolo.

#include "compose/stampa_fascicolo.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QFontComboBox;
class QPushButton;

class TStampaFascicoloForm : public QDialog
{
public:
    TStampaFascicoloForm(TPratica &pratica, int nFormatoStampa, QWidget *parent = nullptr);

    TStampaFascicolo fascicolo;
    QPushButton *cxButtonOK, *cxButtonANNULLA, *cxButtonMODIFICA;
    QFontComboBox *cxDBFontNameComboBox1;
    QDateEdit *cxDateEditDATASTAMPA;
    QCheckBox *cxDBCheckBoxSTAMPAFIRMAFSPZ, *cxDBCheckBoxSTAMPAATTESTAZIONE, *cxDBCheckBoxALLEGATI,
        *cxDBCheckBoxDIVISORIO, *cxDBCheckBoxSTAMPAFIRMAFSPZALLEGATI;

    void FormShow();
    void cxButtonOKClick();
    void cxButtonMODIFICAClick();

private:
    QCheckBox *casella(const QString &cCaption, const char *cCampo);
    void abilita();
};

// Shows the dialog for the practice; format 1 PDF, 2 word processor.
void EseguiStampaFascicolo(TPratica &pratica, int nFormatoStampa);
