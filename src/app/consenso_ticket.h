#pragma once
// "Consenso al trattamento dati": the consent asked before personal data
// leave the machine, in the variant of a ticket (two declarations) or of a
// remote assistance (three).

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QPushButton;

// The declarations of the variant, in their order.
QStringList DichiarazioniConsenso(bool lTeamViewer);

class TConsensoTicketForm : public QDialog
{
    Q_OBJECT

public:
    explicit TConsensoTicketForm(bool lTeamViewer, QWidget *parent = nullptr);

    bool lTeamViewer;
    bool lResult = false;
    QList<QCheckBox *> caselle; // the variant's, visible
    QPushButton *btnOK, *btnAnnulla, *btnCondizioni;

private:
    void conferma();
};

// True when the user ticked every declaration of the variant and confirmed.
bool EseguiConsensoTicket(bool lTeamViewer);
