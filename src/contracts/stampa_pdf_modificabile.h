#pragma once
// The options asked before an official form is filled: printable or
// editable PDF and, by form, the cadastral data, the transactions table and
// its deposit code (modello 69) or the stamp duty (F23, F24).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TStampaPDFModificabileForm : public QDialog
{
    Q_OBJECT

public:
    explicit TStampaPDFModificabileForm(QWidget *parent = nullptr);

    // The form: 1 modello 69, 2 F23, 3 F24; set before showing.
    int nTipo = 1;
    // 0 cancelled, 1 printable PDF, 2 editable PDF.
    int nResult = 0;
    // Who pays the F24 and how to change it; shown for the F24 only.
    QString cPagante;

    QCheckBox *cxCheckBoxPDFMOD;
    QCheckBox *cxCheckBoxBOLLO;
    QCheckBox *cxCheckBoxPDFQUADROC;
    QLabel *cxLabelCODICECAPARRA;
    QSpinBox *cxSpinEditCODICECAPARRA;
    QCheckBox *cxCheckBoxPDFDATICATASTALI;
    QLabel *cxLabelPAGANTE;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

    // The rows of the layout, from the top.
    QWidget *dxLayoutItemPDFMOD;
    QWidget *dxLayoutItemBOLLO;
    QWidget *dxLayoutItemPDFQUADROC;
    QWidget *dxLayoutItemCODICECAPARRA;
    QWidget *dxLayoutItemPDFDATICATASTALI;
    QWidget *dxLayoutItemPAGANTE;

    // Shows the items of the form nTipo and its caption.
    void FormShow();
    void cxCheckBoxPDFQUADROCPropertiesChange();
    void cxButtonOKClick();
    void cxButtonANNULLAClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the dialog for form nTipo and returns its result; the choices are
// copied out whatever the result. cPagante is the F24's payer as the dialog
// tells it.
int EseguiStampaPDFModificabile(bool &lDatiCatastali, bool &lQuadroC, bool &lBollo,
                                QString &cCodiceCaparra, int nTipo,
                                const QString &cPagante = QString());
