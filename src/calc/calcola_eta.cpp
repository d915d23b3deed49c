/*
 * Asks for a birth date and a deed date and turns them into an age in completed years.
 * EseguiCalcolaEta builds the dialog, presets the deed date and runs it modally. Confirming checks
 * the birth date, stores the age from EtaAllaData in nResult and accepts; the result is read from
 * there once the dialog has closed.
 */
#include "calc/calcola_eta.h"

#include "common/formato_italiano.h"
#include "common/messaggi.h"
#include "platform/system/clock.h"
#include "practice/fields/gestori_form.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

int EtaAllaData(const QDate &nascita, const QDate &data)
{
    int eta = data.year() - nascita.year();
    // The year difference is one too many until the birthday is reached. Born on 29/02/1960, on
    // 28/02/2023 the difference is 63 and 29 > 28 makes it 62; on 01/03/2023 the month has passed
    // and it stays 63.
    if (nascita.month() > data.month() ||
        (nascita.month() == data.month() && nascita.day() > data.day()))
        --eta;
    return eta;
}

TCalcolaEtaForm::TCalcolaEtaForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calcola età usufruttuario"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    cxDateEditDATA = new QLineEdit(this);
    cxDateEditDATA->setInputMask(QStringLiteral("99/99/9999"));
    cxDateEditROGITO = new QDateEdit(this);
    cxDateEditROGITO->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEditROGITO->setCalendarPopup(true);
    cxLabelTIPOCONTRATTO = new QLabel(QStringLiteral("Data del rogito:"), this);
    cxLabelTIPOCONTRATTO->setBuddy(cxDateEditROGITO);

    auto *form = new QFormLayout;
    auto *labelNascita = new QLabel(QStringLiteral("Data di nascita usufruttuario:"), this);
    labelNascita->setBuddy(cxDateEditDATA);
    form->addRow(labelNascita, cxDateEditDATA);
    form->addRow(cxLabelTIPOCONTRATTO, cxDateEditROGITO);

    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    InstallaGestoriForm(this);
    connect(cxButtonOK, &QPushButton::clicked, this, &TCalcolaEtaForm::cxButtonOKClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &TCalcolaEtaForm::cxButtonANNULLAClick);
}

QDate TCalcolaEtaForm::DataNascita() const
{
    QDate data;
    // Text the parser refuses gives a null date, so callers must test isValid.
    return textToDateItalian(cxDateEditDATA->text(), data) ? data : QDate();
}

void TCalcolaEtaForm::SetDataNascita(const QDate &data)
{
    cxDateEditDATA->setText(dateToTextItalian(data));
}

void TCalcolaEtaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cxDateEditDATA->setFocus();
}

void TCalcolaEtaForm::cxButtonOKClick()
{
    const QDate nascita = DataNascita();
    if (!nascita.isValid()) {
        // The input mask leaves its slashes in the text even with nothing typed, so a digit, not a
        // non-empty text, tells a wrong date from a missing one. Either way the dialog stays open.
        Messaggio(cxDateEditDATA->text().contains(QRegularExpression(QStringLiteral("\\d")))
                      ? QStringLiteral("La data di nascita dell'usufruttuario non è valida")
                      : QStringLiteral("Inserire la data di nascita dell'usufruttuario"));
        cxDateEditDATA->setFocus();
        return;
    }
    nResult = EtaAllaData(nascita, cxDateEditROGITO->date());
    accept();
}

void TCalcolaEtaForm::cxButtonANNULLAClick()
{
    nResult = 0;
    reject();
}

int EseguiCalcolaEta(int nTipoContratto, bool *lConfermato)
{
    auto form = std::make_unique<TCalcolaEtaForm>();
    form->cxDateEditROGITO->setDate(platform::Clock::today());
    if (nTipoContratto == 4)
        form->cxLabelTIPOCONTRATTO->setText(QStringLiteral("Data divisione:"));
    const bool confermato = form->exec() == QDialog::Accepted;
    if (lConfermato)
        *lConfermato = confermato;
    // The dialog can also be rejected with Escape, without passing through cxButtonANNULLAClick,
    // so the 0 depends on the exec result and not on nResult.
    return confermato ? form->nResult : 0;
}
