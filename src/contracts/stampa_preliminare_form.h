#pragma once
// "Stampa del contratto": the print settings of the kind (ruled lines, font,
// page numbers) and the PDF/A choice of this print, then the contract in the
// dialog's format.

#include <QDialog>

#include <exception>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class TField;
class TStampaPreliminare;

class TStampaPreliminareForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStampaPreliminareForm(TStampaPreliminare &stampa, QWidget *parent = nullptr);

    QGroupBox *GroupFINCATURE, *GroupCARATTERE, *GroupALTREOPZIONI;
    QCheckBox *cxDBCheckBoxFINCATURE, *cxDBCheckBoxFINCATUREDISPARI;
    QComboBox *cxDBColorComboBoxFINCATURECOLORE;
    QFontComboBox *cxDBFontNameComboBox1;
    QSpinBox *cxDBSpinEdit1;
    QCheckBox *cxDBCheckBoxSTAMPANUMEROPAGINE, *cxDBCheckBoxSTAMPAPDFA;
    QPushButton *cxButtonSTAMPA, *cxButtonANNULLA;

    // What went wrong while printing, raised again by the entry routine
    // once the dialog is closed.
    std::exception_ptr Errore;

private:
    void cxButtonSTAMPAClick();
    void aggiornaAbilitazione();
    // Every bound control posts its value at once.
    void scrivi(const char *campo, const QVariant &valore);

    TStampaPreliminare &fStampa;
};
