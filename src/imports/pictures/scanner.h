#pragma once
// The choice of the scanner when more than one is installed: "Scansione
// documenti" lists them and gives back the position of the one chosen.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class TScannerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TScannerForm(QWidget *parent = nullptr);

    int nResult = -1;
    QComboBox *cxComboBoxSOURCE;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

protected:
    void showEvent(QShowEvent *event) override;
};

// -1 when the dialog is closed without OK.
int EseguiScanner(const QStringList &aNomi);
