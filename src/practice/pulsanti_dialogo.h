#pragma once
// The OK and Annulla buttons of the program's small dialogs, OK the default
// one, at the bottom right in that order.

#include <QDialogButtonBox>
#include <QPushButton>

inline QDialogButtonBox *PulsantiOkAnnulla(QWidget *form, QPushButton *&ok, QPushButton *&annulla)
{
    auto *box = new QDialogButtonBox(form);
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    annulla = box->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    return box;
}
