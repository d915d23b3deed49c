#pragma once
// The identity document of a party ("Estremi documento identificativo"):
// type, number, issuer and dates of SOGGETTI's current row, edited in place.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

class FieldBinder;
class NullableDateEdit;
class QComboBox;
class QPushButton;
class TDataSet;
class TField;

// What the dialog does, without a window.
class TDettaglioDoc
{
public:
    explicit TDettaglioDoc(TDataSet &soggetti) : fSoggetti(soggetti) {}

    // The types the type editor offers; any other text is allowed.
    static const QStringList &TipiDocumento();

    TDataSet &Soggetti() const { return fSoggetti; }
    // Posts the edit the editors left pending.
    void FormClose();

private:
    TDataSet &fSoggetti;
};

class TDettaglioDocForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDettaglioDocForm(TDataSet &soggetti, QWidget *parent = nullptr);

    TDettaglioDoc logica;
    QComboBox *cxDBComboBoxTIPODOCCCF;
    QLineEdit *cxDBTextEditNUMDOCCCF;
    QLineEdit *cxDBTextEditAUTDOCCCF;
    NullableDateEdit *cxDBDateEditDATADOCCCF;
    NullableDateEdit *cxDBDateEditDATASCADENZACCF;
    QPushButton *cxButtonCHIUDI;

    void cxButtonCHIUDIClick();
    // Chiudi and Escape; a date typed that is no date keeps the dialog open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

// Edits the current party's document fields; afterwards a pending edit of
// the parties is posted (a refused post is shown, and the party stays in
// edit). The document type shows its own text meanwhile, not the
// document's description.
void EseguiDettaglioDoc(TDataSet &soggetti);
