#pragma once
// "Dettaglio immobile": the data of one property of a division project,
// edited from the lots chart on a cursor of its own. The joined parcels,
// the shares and the urban zone are posted by their buttons at once; the
// rest is taken over by the caller only after OK.

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class TClientDataSet;
class TPratica;

class TDettaglioImmobileDivisioneForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDettaglioImmobileDivisioneForm(QWidget *parent = nullptr);
    ~TDettaglioImmobileDivisioneForm() override;

    // The cursor the caller gives, on the property edited.
    TClientDataSet *ClientDataSetIMMOBILI = nullptr;
    TPratica *fPraticaForm = nullptr;
    bool lResult = false;

    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

    // The editor of a field, and the label of a caption's row.
    QWidget *editore(const QString &campo) const { return fEditori.value(campo); }
    QLabel *etichetta(const QString &campo) const { return fEtichette.value(campo); }

    void FormShow();
    void FieldCATASTOChange();
    void FieldCALVALORECATASTALEChange();
    void cxDBButtonEditGRAFFATIPropertiesButtonClick();
    void cxDBButtonEditQUOTEPropertiesButtonClick();
    void cxDBButtonEditZONAURBANISTICAPropertiesButtonClick();

private:
    void mostraRiga(const QString &campo, bool visibile);

    QHash<QString, QWidget *> fEditori;
    QHash<QString, QLabel *> fEtichette;
    QList<QObject *> fLegami;
};

// Shows the dialog on the cursor's current property; returns lResult.
bool EseguiDettaglioImmobileDivisione(TClientDataSet &cursore, TPratica &pratica);

// "Visualizza/modifica dati immobile ..." for the property of the lots
// node nNodo: edited on a cursor of its own and, on OK, copied into the
// practice's property and the lots tree rebuilt. Nothing for a node that
// is no property node or whose property is gone.
void MenuItemMODIFICAIMMOBILEClick(TPratica &pratica, int nNodo);
