#pragma once
// "Calcolo valore normale": the window of the OMI calculator. It binds its
// editors to the calculator's records and forwards its events; what they do
// is TCalcoloValoreOMI's.

#include "imports/omi/omi_calcolo.h"

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <memory>

class FieldBinder;
class LookupComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPratica;

// A combo box that tells before its list opens and after it closes.
class ComboBoxOmi : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnInitPopup, OnCloseUp;
    void showPopup() override;
    void hidePopup() override;
};

class TCalcoloValoreOMIForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalcoloValoreOMIForm(TPratica *pratica, QWidget *parent = nullptr);
    ~TCalcoloValoreOMIForm() override;

    TCalcoloValoreOMI calcolo;

    LookupComboBox *cxDBLookupComboBoxCOMUNE;
    QComboBox *cxDBComboBoxCATEGORIA;
    QGroupBox *cxGroupBoxZONA, *cxGroupBoxCALCOLO;
    QComboBox *cxDBComboBoxSEMESTRE, *cxDBLookupComboBoxZONA;
    QPushButton *cxButtonPRELEVA, *cxButtonPRELEVAZONE;
    ComboBoxOmi *cxDBComboBoxOMITIPOLOGIA, *cxDBComboBoxOMISTATO;
    QCheckBox *cxDBCheckBoxNUOVACOSTRUZIONE;
    QLineEdit *cxDBSpinEditVALMIN, *cxDBSpinEditVALMAX, *cxDBSpinEditSUPMQ;
    // The result, shown read-only.
    QLineEdit *cxDBSpinEditVALORE;
    // Why no value was calculated, when none was.
    QLabel *cxLabelAVVISO;
    QComboBox *cxDBComboBoxOMIPIANO;
    QToolButton *cxButtonSTAMPA;
    QPushButton *cxButtonOK, *cxButtonCHIUDI;

    // Shows OK and calls the close button "Annulla".
    void MostraConferma();
    void Inizializza();
    // The semester editor's text, as the reports print it.
    QString DescrizioneSemestre() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void aggiorna();
    void riempiZone();
    void scrivi(const char *campo, const QVariant &valore);
    void leggiSelezione(QComboBox *combo, const char *campo);
    void bindEditor(QWidget *editor, TDataSet *dataSet, const char *campo);

    std::vector<FieldBinder *> fBinders;
    bool fMostrato = false;
    bool fAggiornando = false;
    QString fTipologiaAperta;
};

// Shows the calculator modally on the practice's current property, or on
// temporary records; with lConferma it offers OK. The value confirmed with
// OK, else 0.
double EseguiCalcoloValoreOMI(TPratica *pratica, bool lConferma);
