/*
 * Asks the user to pick one name from a list and returns its position, or -1 when nothing was
 * chosen. EseguiScanner fills the combo box before running the dialog, and OK copies the current
 * index into nResult, which outlives the closing of the window.
 */
#include "imports/pictures/scanner.h"

#include "practice/window/pulsanti_dialogo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TScannerForm::TScannerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TScannerForm"));
    setWindowTitle(QStringLiteral("Scansione documenti"));
    auto *label = new QLabel(QStringLiteral("Selezione dispositivo:"), this);
    cxComboBoxSOURCE = new QComboBox(this);
    cxComboBoxSOURCE->setObjectName(QStringLiteral("cxComboBoxSOURCE"));
    cxComboBoxSOURCE->setMinimumWidth(320);
    label->setBuddy(cxComboBoxSOURCE);
    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(cxComboBoxSOURCE);
    layout->addWidget(buttons);
    // Annulla, Escape and the close button leave -1.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        // Read before accept(), and only here, so every other way out keeps the -1 set beforehand.
        nResult = cxComboBoxSOURCE->currentIndex();
        accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

void TScannerForm::showEvent(QShowEvent *event)
{
    // Each showing starts from the first name. With an empty list the index is -1, so even OK
    // returns the same value as a cancelled choice.
    cxComboBoxSOURCE->setCurrentIndex(cxComboBoxSOURCE->count() > 0 ? 0 : -1);
    QDialog::showEvent(event);
}

int EseguiScanner(const QStringList &aNomi)
{
    TScannerForm form;
    form.nResult = -1;
    form.cxComboBoxSOURCE->addItems(aNomi);
    form.exec();
    return form.nResult;
}
