#pragma once
// The identity document of a party ("Estremi documento identificativo"):
// type, number, issuer and dates of SOGGETTI's current row, edited in place.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

class FieldBinder;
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
    // The date of a date field as it is typed, dd/MM/yyyy or empty.
    QString TestoData(const QString &cCampo) const;
    // Writes a typed date: a text without digits clears the field. A text
    // that is no date leaves the field as it was and gives false.
    bool ScriviData(const QString &cCampo, const QString &cTesto);
    // Posts the edit the editors left pending.
    void FormClose();

private:
    TDataSet &fSoggetti;
};

// A date typed as dd/mm/yyyy that may be left empty; written into its field
// when the editor is left, a text that is no date refused with a message.
class EditorDataDoc : public QLineEdit
{
    Q_OBJECT
public:
    EditorDataDoc(TDettaglioDoc &logica, QString cCampo, QWidget *parent);
    void mostra();
    bool scrivi();

private:
    TDettaglioDoc &fLogica;
    QString fCampo;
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
    EditorDataDoc *cxDBDateEditDATADOCCCF;
    EditorDataDoc *cxDBDateEditDATASCADENZACCF;
    QPushButton *cxButtonCHIUDI;

    void cxButtonCHIUDIClick();
    // Chiudi and Escape.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

// Edits the current party's document fields; afterwards a pending edit of
// the parties is posted (a refused post is shown, and the party stays in
// edit). The document type shows its own text meanwhile, not the
// document's description.
void EseguiDettaglioDoc(TDataSet &soggetti);
