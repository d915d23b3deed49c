/*
 * Shows a list of declarations with a check box each and lets the user go on only when all are
 * ticked. The flag given to EseguiConsensoTicket selects the texts, the form builds one row for
 * each, and conferma is the gate behind OK. The answer travels in lResult rather than in the
 * dialog's return code.
 */
#include "app/consenso_ticket.h"

#include "app/servizi_produttore.h"
#include "common/messaggi.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Gives two declarations for sending data and three for remote access, where consent to reach the
// PC comes first. The form builds its boxes from this list, so a text added here becomes a further
// required tick.
QStringList DichiarazioniConsenso(bool lTeamViewer)
{
    if (!lTeamViewer)
        return {
            QStringLiteral("Dichiaro di essere stato autorizzato dall'interessato alla "
                           "trasmissione dei suoi dati personali a Morvel, in qualità di "
                           "responsabile del trattamento, per le finalità di assistenza "
                           "tecnica."),
            QStringLiteral("Dichiaro di aver letto le condizioni del conferimento dell'incarico "
                           "a Morvel quale responsabile del trattamento, che confermo e "
                           "sottoscrivo telematicamente e, pertanto, nomino Morvel responsabile "
                           "del trattamento, autorizzandolo espressamente al trattamento dei "
                           "dati personali contenuti nella documentazione trasmessa.")};
    return {
        QStringLiteral("Dichiaro di autorizzare Morvel all'accesso in remoto sul mio PC, nonché "
                       "a visionare ed eventualmente acquisire i documenti ivi contenuti, anche "
                       "comprensivi di dati personali di terzi interessati, qualora necessario "
                       "per l'espletamento del servizio di assistenza tecnica."),
        QStringLiteral("Dichiaro di essere stato autorizzato dall'interessato alla "
                       "condivisione/trasmissione dei suoi dati personali a Morvel, in qualità "
                       "di responsabile del trattamento, per le finalità di assistenza "
                       "tecnica."),
        QStringLiteral("Dichiaro di aver letto le condizioni del conferimento dell'incarico a "
                       "Morvel quale responsabile del trattamento, che confermo e sottoscrivo "
                       "telematicamente e, pertanto, nomino Morvel responsabile del "
                       "trattamento, autorizzandola espressamente al trattamento dei dati "
                       "personali contenuti nella documentazione acquisita.")};
}

// The flag is stored before the body runs, as the loop below uses it to choose the declarations.
TConsensoTicketForm::TConsensoTicketForm(bool lTV, QWidget *parent)
    : QDialog(parent), lTeamViewer(lTV)
{
    setWindowTitle(QStringLiteral("Consenso al trattamento dati"));
    auto *layout = new QVBoxLayout(this);
    for (const QString &testo : DichiarazioniConsenso(lTeamViewer)) {
        // A check box does not wrap its text: the text is a label beside it.
        auto *riga = new QHBoxLayout;
        auto *casella = new QCheckBox(this);
        auto *label = new QLabel(testo, this);
        label->setWordWrap(true);
        label->setBuddy(casella);
        // Keeps the box level with the first line when the text wraps over several.
        riga->addWidget(casella, 0, Qt::AlignTop);
        riga->addWidget(label, 1);
        layout->addLayout(riga);
        // Collected so that conferma can test them all, however many declarations there are.
        caselle << casella;
    }
    btnCondizioni = new QPushButton(QStringLiteral("Visualizza condizioni"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    // Enter therefore triggers OK, which still passes through the check in conferma.
    btnOK->setDefault(true);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(btnCondizioni);
    pulsanti->addStretch();
    pulsanti->addWidget(btnOK);
    pulsanti->addWidget(btnAnnulla);
    layout->addLayout(pulsanti);
    setMinimumWidth(560);

    connect(btnOK, &QPushButton::clicked, this, &TConsensoTicketForm::conferma);
    // Cancelling goes straight to reject and never sets lResult.
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCondizioni, &QPushButton::clicked, this,
            [] { ApriPaginaProduttore(LeggiServiziProduttore().cPaginaCondizioni); });
}

void TConsensoTicketForm::conferma()
{
    // Stops at the first empty box, so a single message appears however many are missing, and the
    // dialog stays open for another try.
    for (QCheckBox *casella : caselle)
        if (!casella->isChecked()) {
            Messaggio(QStringLiteral("Per proseguire è necessario acconsentire alle condizioni per "
                                     "il trattamento dei dati"));
            return;
        }
    // Set before accept, which ends exec, so that the caller finds the answer ready.
    lResult = true;
    accept();
}

bool EseguiConsensoTicket(bool lTeamViewer)
{
    TConsensoTicketForm form(lTeamViewer, QApplication::activeWindow());
    form.exec();
    // Closing the window by any way other than a confirmed OK does not set this.
    return form.lResult;
}
