#pragma once
// The typology and the relief given at once to several properties
// ("Modifica tipologia e agevolazioni"): the relief list follows the
// typology, and a relief the new typology does not allow is cleared.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;

// What the dialog decides, without a window.
class TModificaTipoAge
{
public:
    // Inputs, and the results once confirmed.
    QString cTipologia;
    QString cAgevolazioni;
    bool lResult = false;

    // What the editors show.
    QString Tipologia() const { return fTipologia; }
    QString Agevolazione() const { return fAgevolazione; }
    const QStringList &Agevolazioni() const { return fAgevolazioni; }
    // Only with something to choose between.
    bool AgevolazioniAbilitate() const { return fAgevolazioni.size() > 1; }

    // Shows the inputs and the reliefs of their typology.
    void FormShow();
    // The typology chosen: its reliefs replace the list.
    void cxComboBoxTIPOLOGIAPropertiesEditValueChanged(const QString &tipologia);
    void SetAgevolazione(const QString &agevolazione) { fAgevolazione = agevolazione; }
    void cxButtonOKClick();

private:
    void ricostruisciAgevolazioni();

    QString fTipologia;
    QString fAgevolazione;
    QStringList fAgevolazioni;
};

class TModificaTipoAgeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TModificaTipoAgeForm(QWidget *parent = nullptr);

    TModificaTipoAge logica;
    QComboBox *cxComboBoxTIPOLOGIA;
    QComboBox *cxComboBoxAGEVOLAZIONI;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mostraAgevolazioni();
};

// Shows the dialog on the two texts; true when confirmed. Both texts come
// back in every case (unchanged when cancelled).
bool EseguiModificaTipoAge(QString &cTipologia, QString &cAgevolazioni);
