#pragma once
// The cadastral value of a share computed from typed data, outside any
// practice: cadastre, category, transferred right and share, income and,
// for usufruct and bare ownership, the usufructuary's age.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TCalcoloValoreCatastaleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCalcoloValoreCatastaleForm(QWidget *parent = nullptr);

    bool lPrimaCasa = false;
    int nTipoContratto = 0;
    // The confirmed value; 0 until OK.
    double nResult = 0;

    QComboBox *cxComboBoxCATASTO;
    QComboBox *cxComboBoxCATEGORIA;
    QComboBox *cxComboBoxDIRITTO;
    QLineEdit *cxButtonEditETA;
    QToolButton *cxButtonEditETAButton;
    QDoubleSpinBox *cxSpinEditRENDITA;
    QSpinBox *cxSpinEditDIVENDO;
    QSpinBox *cxSpinEditDIVORE;
    QDoubleSpinBox *cxSpinEditVALORE;
    QPushButton *cxButtonANNULLA;
    QPushButton *cxButtonOK;

    // The captions of the category and age items, hidden with them.
    QLabel *cxLabelCATEGORIA;
    QLabel *cxLabelETA;

    // Recomputes the shown value from the inputs.
    void cxDBComboBoxCATASTOPropertiesEditValueChanged();
    void cxButtonEditETAPropertiesButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_aggiornando = false;
};

// Shows the dialog; the value confirmed with OK, 0 when cancelled or when
// nothing was typed.
double EseguiCalcoloValoreCatastale(bool lPrimaCasa, int nTipoContratto);
