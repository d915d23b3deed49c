#pragma once
// The dialog "Ravvedimento operoso": the due date and the payment date of
// one document, and the days, sanctions and interest they give, computed at
// every change of either date.

#include "calc/ravvedimento_operoso.h"
#include "platform/data/dataset.h"

#include <QDialog>

#include <vector>

class QLayout;
class QLineEdit;
class QPushButton;

class TRavvedimentoOperosoForm : public QDialog, private DataSetObserver
{
    Q_OBJECT

public:
    TRavvedimentoOperosoForm(TPratica &pratica, int nTipo, QWidget *parent = nullptr);
    ~TRavvedimentoOperosoForm() override;

    TRavvedimentoOperoso ravvedimento;

    QLineEdit *cxDBDateEditRAVVOPEDDISCA;
    QLineEdit *cxDBDateEditRAVVOPEDDIVER;
    QLineEdit *cxDBTextEditRAVVOPEGG;
    QLineEdit *cxDBTextEditRAVVOPESANZIONI;
    QLineEdit *cxDBTextEditRAVVOPEINTERESSI;
    QLineEdit *cxDBTextEditRAVVOPESANZIONIBOLLO;
    QLineEdit *cxDBTextEditRAVVOPEINTERESSIBOLLO;
    QPushButton *cxButtonSVUOTA;
    QPushButton *cxButtonCHIUDI;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Formato { Data, Intero, Importo };
    struct Editor {
        QLineEdit *edit;
        const char *radice;
        Formato formato;
    };
    void dataSetEvent(DataEvent event, TField *field) override;
    // The date editor with the button of its calendar.
    QLayout *conCalendario(QLineEdit *edit, const char *radice);
    // The month of the editor's date (or of today), with "Oggi" and
    // "Cancella"; the day chosen goes into the field.
    void apriCalendario(QLineEdit *edit, const char *radice);
    void mostraDati();
    // Writes a date editor into its field; false (with the reason shown)
    // when its text is no date.
    bool scriviData(QLineEdit *edit, const char *radice);
    void cxButtonSVUOTAClick();
    // Runs a step of the computation, showing its failure.
    void esegui(const std::function<void()> &passo);

    std::vector<Editor> fEditor;
    bool fMostrato = false;
};

// Creates the dialog for document nTipo (1 proposal, 2 preliminary); with
// lInterattivo shows it modally, otherwise only computes (a failure goes on
// to the caller); frees it in every case.
void EseguiRavvedimentoOperoso(TPratica &pratica, int nTipo, bool lInterattivo,
                               QWidget *parent = nullptr);
