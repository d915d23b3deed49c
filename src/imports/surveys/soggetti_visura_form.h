#pragma once
// "Inserimento soggetti da visura": the people read from a survey, with
// their tick and side, "Seleziona tutto" and "Deseleziona tutto" on the
// grid's menu, OK and Annulla.

#include <QDialog>

class DataGrid;
class QPushButton;
class TDataSet;
class TImportaSoggettiVisure;

class TImportaSoggettiVisureForm : public QDialog
{
    Q_OBJECT
public:
    // The grid is bound to the list only by Collega, once it is read.
    TImportaSoggettiVisureForm(TImportaSoggettiVisure &importa, bool lDivisione,
                               QWidget *parent = nullptr);
    void Collega();

    DataGrid *cxGridSOGGETTIVISURE = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mostraMenu(const QPoint &pos);

    TImportaSoggettiVisure &fImporta;
    bool fDivisione;
};

// The parties of the survey PDF cFile, offered to be appended to `soggetti`
// when there are any; with lDivisione the side cannot be chosen.
void EseguiImportaSoggettiVisure(const QString &cFile, TDataSet &soggetti, bool lDivisione);
