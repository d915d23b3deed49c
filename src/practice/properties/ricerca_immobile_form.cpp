/*
 * Builds a modal dialog with three text fields and lets the caller run a search on its own
 * dataset. An edit in one of the fields copies their texts into the shared logica object, which
 * then decides whether OK is enabled. A click on OK goes to the same object, and the dialog closes
 * as accepted only when that call returns true.
 */
#include "practice/properties/ricerca_immobile_form.h"

#include "practice/fields/gestori_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRicercaImmobileForm::TRicercaImmobileForm(QWidget *parent)
    : QDialog(parent), cxTextEditFOGLIO(new QLineEdit(this)), cxTextEditNUMERO(new QLineEdit(this)),
      cxTextEditSUB(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Ricerca immobile"));
    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Foglio:"), cxTextEditFOGLIO);
    campi->addRow(QStringLiteral("Numero:"), cxTextEditNUMERO);
    campi->addRow(QStringLiteral("Sub:"), cxTextEditSUB);
    auto *box = new QDialogButtonBox(this);
    // The box's accepted and rejected signals stay unconnected: the buttons' own clicks drive the
    // dialog, so OK cannot close it without asking logica.
    cxButtonOK = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cxButtonANNULLA = box->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cxButtonOK->setDefault(true);
    // OK starts disabled because textChanged fires only at the first edit, which then computes the
    // real state.
    cxButtonOK->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(box);

    for (QLineEdit *edit : {cxTextEditFOGLIO, cxTextEditNUMERO, cxTextEditSUB}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            logica.cFoglio = cxTextEditFOGLIO->text();
            logica.cNumero = cxTextEditNUMERO->text();
            logica.cSub = cxTextEditSUB->text();
            cxButtonOK->setEnabled(logica.OKAbilitato());
        });
    }
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        if (logica.cxButtonOKClick())
            accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(280);
    InstallaGestoriForm(this);
}

bool EseguiRicercaImmobile(TDataSet &immobili)
{
    TRicercaImmobileForm form;
    // The form borrows the caller's dataset through a pointer, which has to be set before exec()
    // lets the user press OK.
    form.logica.ClientDataSetTEMP = &immobili;
    form.exec();
    return form.logica.lResult && form.result() == QDialog::Accepted;
}
