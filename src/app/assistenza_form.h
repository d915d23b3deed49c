/*
 * Declares a dialog whose data lives outside it: the constructor takes an AssistenzaDati, the
 * widgets are public pointers, and done and the two drag-and-drop handlers are overridden.
 * EseguiAssistenza is a free function, so a caller needs no instance of its own.
 */
#pragma once
// The window of "Creazione ticket di assistenza tecnica": four pages over
// AssistenzaDati.

#include "app/assistenza.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class TAssistenzaForm : public QDialog
{
    Q_OBJECT

public:
    TAssistenzaForm(AssistenzaDati &dati, const QString &cSitoWeb, QWidget *parent = nullptr);

    // A reference, not a copy: the object given to the constructor must outlive the window.
    AssistenzaDati &dati;
    QLabel *lblTitolo, *lblDescrizione, *lblConnessione;
    QStackedWidget *pagine, *fileOArea;
    QLineEdit *edtEmail, *edtPassword;
    QPlainTextEdit *memoProblema;
    QTreeWidget *cxGridFILE;
    QLabel *lblTrascina;
    QPushButton *btnAggiungi, *btnElimina;
    QLabel *lblProgresso;
    QProgressBar *barProgresso;
    QPushButton *btnIndietro, *btnAvanti, *btnInvia, *btnAnnulla;

    void done(int result) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void aggiorna();
    void elimina();

    QStringList fTitoli, fDescrizioni;
    int fPaginaMostrata = 0;
};

void EseguiAssistenza();
