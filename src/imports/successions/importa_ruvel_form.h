#pragma once
// "Importazione dati da RUVEL II": the parties of the file on the first
// page, its properties on the second, each with the selected row's details;
// "<< Indietro", "Avanti >>" (on the last page "Fine") and "Annulla".

#include <QDialog>

class DataGrid;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class QWidget;
class TImportaRuvel;

class TImportaRuvelForm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportaRuvelForm(TImportaRuvel &importa, QWidget *parent = nullptr);

    QStackedWidget *cxPageControlRUVEL = nullptr;
    QWidget *cxTabSheetSOGGETTI = nullptr;
    QWidget *cxTabSheetIMMOBILI = nullptr;
    DataGrid *cxGridSOGGETTI = nullptr;
    DataGrid *cxGridIMMOBILI = nullptr;
    QCheckBox *cxCheckBoxNORINUNCIATARI = nullptr;
    QPushButton *cxButtonINDIETRO = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

private:
    QWidget *paginaSoggetti();
    QWidget *paginaImmobili();
    void cxButtonOKClick();
    void cxPageControlRUVELChange(int nPagina);

    TImportaRuvel &fImporta;
};

// Shows the wizard modally over the import's datasets.
void EseguiImportaRuvelForm(TImportaRuvel &importa);
