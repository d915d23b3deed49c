#include "calc/calcola_eta.h"

#include "common/messaggi.h"
#include "platform/system/clock.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

// The birth-date editor shows its minimum as an empty field.
const QDate kNessunaData(1800, 1, 1);

QDateEdit *editorData(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNessunaData);
    return edit;
}

} // namespace

int EtaAllaData(const QDate &nascita, const QDate &data)
{
    int eta = data.year() - nascita.year();
    if (nascita.month() > data.month() ||
        (nascita.month() == data.month() && nascita.day() > data.day()))
        --eta;
    return eta;
}

TCalcolaEtaForm::TCalcolaEtaForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calcola età usufruttuario"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    cxDateEditDATA = editorData(this);
    cxDateEditDATA->setSpecialValueText(QStringLiteral(" "));
    cxDateEditDATA->setDate(kNessunaData);
    cxDateEditROGITO = editorData(this);
    cxLabelTIPOCONTRATTO = new QLabel(QStringLiteral("Data del rogito:"), this);
    cxLabelTIPOCONTRATTO->setBuddy(cxDateEditROGITO);

    auto *form = new QFormLayout;
    auto *labelNascita = new QLabel(QStringLiteral("Data di nascita usufruttuario:"), this);
    labelNascita->setBuddy(cxDateEditDATA);
    form->addRow(labelNascita, cxDateEditDATA);
    form->addRow(cxLabelTIPOCONTRATTO, cxDateEditROGITO);

    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    cxButtonOK->setDefault(true);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButtonOK);
    buttons->addWidget(cxButtonANNULLA);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cxButtonOK, &QPushButton::clicked, this, &TCalcolaEtaForm::cxButtonOKClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &TCalcolaEtaForm::cxButtonANNULLAClick);
}

QDate TCalcolaEtaForm::DataNascita() const
{
    return cxDateEditDATA->date() == kNessunaData ? QDate() : cxDateEditDATA->date();
}

void TCalcolaEtaForm::SetDataNascita(const QDate &data)
{
    cxDateEditDATA->setDate(data.isValid() ? data : kNessunaData);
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
        Messaggio(QStringLiteral("Inserire la data di nascita dell'usufruttuario"));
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
    return confermato ? form->nResult : 0;
}
