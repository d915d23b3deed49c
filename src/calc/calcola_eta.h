#pragma once
// The age of a usufructuary in completed years at the date of the deed (or
// of the division, in a division project).

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

// The age at `data` of someone born on `nascita`: the new year counts from
// the birthday itself, and one born on 29 February turns a year older on
// 1 March in a year without that day. Negative when born after the date.
int EtaAllaData(const QDate &nascita, const QDate &data);

class TCalcolaEtaForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCalcolaEtaForm(QWidget *parent = nullptr);

    QDateEdit *cxDateEditDATA;
    QDateEdit *cxDateEditROGITO;
    QLabel *cxLabelTIPOCONTRATTO;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonANNULLA;

    // The age; 0 when cancelled.
    int nResult = 0;

    // The birth date; null while the editor is empty.
    QDate DataNascita() const;
    void SetDataNascita(const QDate &data);

    void cxButtonOKClick();
    void cxButtonANNULLAClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the age dialog with the deed date at today and, for a division
// project (kind 4), its label "Data divisione:". Returns the age in
// completed years, negative for a birth date after the deed date and 0 when
// the dialog is cancelled; lConfermato, when given, tells a confirmed age
// of 0 from a cancel.
int EseguiCalcolaEta(int nTipoContratto, bool *lConfermato = nullptr);
