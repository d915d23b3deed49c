#pragma once
// "Importa dati da visura (formato PDF)": the survey's rows with their
// import ticks, "Dividi particelle in porzioni", OK and Annulla.

#include <QDialog>

class DataGrid;
class QCheckBox;
class QPushButton;
class TImportaVisure;

class TImportaVisureForm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportaVisureForm(TImportaVisure &importa, QWidget *parent = nullptr);

    DataGrid *cxGridDATICATASTALI = nullptr;
    QCheckBox *cxCheckBoxDIVIDIINPORZIONI = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

private:
    void mostraMenu(const QPoint &pos);

    TImportaVisure &fImporta;
};

// Shows the dialog modally over the import's work table.
void EseguiImportaVisureForm(TImportaVisure &importa);
