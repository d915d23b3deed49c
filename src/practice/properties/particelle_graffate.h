#pragma once
// The joined parcels of a property ("Particella graffate"): the text of
// IMMOBILI.GRAFFATI, one parcel a line (sheet, tab, parcel, tab, sub-unit,
// lines joined by CR LF), edited as the rows of a small grid.

#include "platform/data/client_dataset.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QAction;
class QPushButton;

// What the dialog does, without a window.
class TParticelleGraffate
{
public:
    QString cGraffati;
    bool lResult = false;

    // FOGLIO (7), MAPPALE (8), SUB (5), or as long as the longest piece of
    // the text.
    TClientDataSet ClientDataSetGRAFFATI;

    // Creates the rows from the text: empty lines and lines whose three
    // pieces are all empty are left out, a missing piece is empty.
    void FormShow();
    void FormDestroy();
    // An empty row at the end, in insertion until it is left.
    void Appendinuovaparticella1Click();
    // After the question, answered OK, deletes the current row.
    void Eliminaparticella1Click();
    // Writes every row back into the text.
    void ButtonOKClick();
};

class TParticelleGraffateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TParticelleGraffateForm(QWidget *parent = nullptr);
    ~TParticelleGraffateForm() override;

    TParticelleGraffate logica;
    DataGrid *cxGridGRAFFATI;
    QAction *Appendinuovaparticella1;
    QAction *Eliminaparticella1;
    QPushButton *ButtonOK;
    QPushButton *ButtonANNULLA;

protected:
    void showEvent(QShowEvent *event) override;
};

// Edits the joined-parcels text; true when confirmed. The text comes back
// in any case, unchanged when cancelled.
bool EseguiParticelleGraffate(QString &cGraffati);
