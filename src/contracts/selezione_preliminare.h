#pragma once
// The choice of a contract model of one kind. In apply mode the chosen model
// replaces the practice's tree of that kind; in new-model mode it is the
// reference that a new model of the library copies, and a model can be
// deleted from the list's context menu.

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class TPratica;

// What the dialog decides, without a window.
class TSelezionePreliminare
{
public:
    TSelezionePreliminare(TPratica *pratica, int nTipo, int nDefault, bool lNuovoPreliminare);

    TPratica *fPraticaForm;
    // The applied or created model; empty while nothing was done.
    QString cResult;
    bool lNuovoPreliminare;
    int nTipo;
    int nDefault;

    // Reads the library; the first model is chosen.
    void FormShow();
    QString Caption() const;
    const QStringList &Modelli() const { return fModelli; }
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int index);

    // Confirm, or a double click on the list: true when the dialog closes.
    bool cxButtonOKClick();
    // "Elimina" of the context menu (new-model mode only).
    void Elimina1Click();

private:
    QString fileModello(const QString &cNome) const;
    bool applica();
    bool creaModello();

    QStringList fModelli;
    int fItemIndex = -1;
};

class TSelezionePreliminareForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelezionePreliminareForm(TSelezionePreliminare &selezione, QWidget *parent = nullptr);

    QListWidget *cxListBox1;

private:
    void mostraElenco();
    void conferma();

    TSelezionePreliminare &fSelezione;
};

// Shows the choice modally; cResult gets the dialog's result, empty when
// it was closed without one.
void EseguiSelezionePreliminare(TPratica *pratica, int nTipo, int nDefault, QString &cResult,
                                bool lNuovoPreliminare);
