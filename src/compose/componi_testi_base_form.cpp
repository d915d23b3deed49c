/*
 * Gives the composition logic held in logica its dialog. Prepara runs the logic's FormShow and
 * copies caption, date and parties into the widgets; ticks go back to the logic as they change,
 * the date only when Stampa is pressed. List rows and the logic's entries are matched by position,
 * so both must keep the same order and length. The file name and the practice have to be set in
 * logica before Prepara, as EseguiComponiTestiBase does.
 */
#include "compose/componi_testi_base_form.h"

#include "platform/data/field_editors.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Members are initialised in the order the class declares them: logica has to come before the
// group, whose title it supplies, and the group before the list it is parent of.
TComponiTestiBaseForm::TComponiTestiBaseForm(QWidget *parent)
    : QDialog(parent),
      dxLayoutControlTESTIBASEGroupSOGGETTI(new QGroupBox(logica.cCaptionSoggetti, this)),
      cxCheckListBoxSOGGETTI(new QListWidget(dxLayoutControlTESTIBASEGroupSOGGETTI)),
      cxDateEditDATASTAMPA(new NullableDateEdit(this)),
      cxButtonSTAMPA(new QPushButton(QStringLiteral("Stampa"), this)),
      cxButtonANNULLA(new QPushButton(QStringLiteral("Annulla"), this))
{
    setObjectName(QStringLiteral("ComponiTestiBaseForm"));
    setWindowTitle(QStringLiteral("Composizione testi base"));
    dxLayoutControlTESTIBASEGroupSOGGETTI->setObjectName(
        QStringLiteral("dxLayoutControlTESTIBASEGroupSOGGETTI"));
    cxCheckListBoxSOGGETTI->setObjectName(QStringLiteral("cxCheckListBoxSOGGETTI"));
    cxDateEditDATASTAMPA->setObjectName(QStringLiteral("cxDateEditDATASTAMPA"));
    cxButtonSTAMPA->setObjectName(QStringLiteral("cxButtonSTAMPA"));
    cxButtonANNULLA->setObjectName(QStringLiteral("cxButtonANNULLA"));
    auto *gruppo = new QVBoxLayout(dxLayoutControlTESTIBASEGroupSOGGETTI);
    gruppo->addWidget(cxCheckListBoxSOGGETTI);
    auto *data = new QFormLayout;
    data->addRow(QStringLiteral("Data stampa:"), cxDateEditDATASTAMPA);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonSTAMPA);
    pulsanti->addWidget(cxButtonANNULLA);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dxLayoutControlTESTIBASEGroupSOGGETTI, 1);
    layout->addLayout(data);
    layout->addLayout(pulsanti);
    cxButtonSTAMPA->setDefault(true);
    resize(420, 320);
    connect(cxCheckListBoxSOGGETTI, &QListWidget::itemChanged, this,
            &TComponiTestiBaseForm::spuntaCambiata);
    connect(cxButtonSTAMPA, &QPushButton::clicked, this,
            &TComponiTestiBaseForm::cxButtonSTAMPAClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

bool TComponiTestiBaseForm::Prepara()
{
    // Set before the outcome is known, so that showEvent does not repeat a preparation that failed
    // and its messages.
    fPreparata = true;
    logica.lVisibile = true;
    if (!logica.FormShow())
        return false;
    dxLayoutControlTESTIBASEGroupSOGGETTI->setTitle(logica.cCaptionSoggetti);
    dxLayoutControlTESTIBASEGroupSOGGETTI->setVisible(logica.lSoggettiVisibili);
    cxDateEditDATASTAMPA->setDate(logica.cxDateEditDATASTAMPA);
    mostraSoggetti();
    return true;
}

void TComponiTestiBaseForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Serves a form that is shown without a call to Prepara. The rejection is queued because the
    // dialog is still being shown here; it runs once control is back in the event loop.
    if (!fPreparata && !Prepara())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TComponiTestiBaseForm::mostraSoggetti()
{
    // Setting flags, ticks and data on an item emits itemChanged, which would run spuntaCambiata
    // while the list is only partly filled.
    const QSignalBlocker blocco(cxCheckListBoxSOGGETTI);
    cxCheckListBoxSOGGETTI->clear();
    for (const VoceSoggetto &voce : logica.cxCheckListBoxSOGGETTI) {
        auto *item = new QListWidgetItem(voce.cTesto, cxCheckListBoxSOGGETTI);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(voce.lSpuntato ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, voce.nTag);
    }
    cxButtonSTAMPA->setEnabled(logica.lStampaAbilitata);
}

void TComponiTestiBaseForm::spuntaCambiata(QListWidgetItem *item)
{
    // The logic decides first and the widgets are then redrawn from it. With single choice,
    // ticking the third row while the first is ticked clears the first in the logic, and the loop
    // below shows that.
    logica.Spunta(cxCheckListBoxSOGGETTI->row(item), item->checkState() == Qt::Checked);
    // The ticks follow the logic's (single choice clears the others); the
    // items stay, as one of them is sending this signal.
    const QSignalBlocker blocco(cxCheckListBoxSOGGETTI);
    // Without the blocker above, each of these changes would call this slot again.
    for (int i = 0; i < cxCheckListBoxSOGGETTI->count(); ++i)
        cxCheckListBoxSOGGETTI->item(i)->setCheckState(
            logica.cxCheckListBoxSOGGETTI[size_t(i)].lSpuntato ? Qt::Checked : Qt::Unchecked);
}

void TComponiTestiBaseForm::cxButtonSTAMPAClick()
{
    // The editor is committed before its date is read, and the date reaches the logic before the
    // composition that uses it.
    cxDateEditDATASTAMPA->commit();
    logica.cxDateEditDATASTAMPA = cxDateEditDATASTAMPA->date();
    // Off while the composition runs. If the logic refuses for want of a ticked party, its own
    // flag is still true and the button comes back.
    cxButtonSTAMPA->setEnabled(false);
    if (logica.cxButtonSTAMPAClick())
        accept();
    else
        cxButtonSTAMPA->setEnabled(logica.lStampaAbilitata);
}

void EseguiComponiTestiBase(TPratica &pratica, const QString &cFileName)
{
    // The form and its logic live only for this call, so each composition starts from fresh ticks
    // and today's date.
    TComponiTestiBaseForm form;
    form.logica.cFileName = cFileName;
    form.logica.fPraticaForm = &pratica;
    // What stops the composition (no party, no studio heading) was told:
    // the dialog does not open.
    if (form.Prepara())
        form.exec();
}
