#pragma once
// The OK and Annulla buttons of the program's small dialogs, OK the default
// one, at the bottom right in that order.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <functional>

inline QDialogButtonBox *PulsantiOkAnnulla(QWidget *form, QPushButton *&ok, QPushButton *&annulla)
{
    auto *box = new QDialogButtonBox(form);
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    annulla = box->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    return box;
}

// Runs the dialog's work and closes the dialog whatever the work meets: a
// failure has told the user already, and the dialog's data go with it.
inline void EseguiEChiudi(QDialog &form, const std::function<void()> &lavoro)
{
    struct Chiusura {
        QDialog &d;
        ~Chiusura() { d.accept(); }
    } chiusura{form};
    lavoro();
}

// OK and Annulla of a dialog whose OK runs a work and then closes.
inline QDialogButtonBox *PulsantiOkAnnulla(QDialog *form, QPushButton *&ok, QPushButton *&annulla,
                                           std::function<void()> lavoro)
{
    QDialogButtonBox *box = PulsantiOkAnnulla(static_cast<QWidget *>(form), ok, annulla);
    QObject::connect(ok, &QPushButton::clicked, form,
                     [form, lavoro = std::move(lavoro)] { EseguiEChiudi(*form, lavoro); });
    QObject::connect(annulla, &QPushButton::clicked, form, &QDialog::reject);
    return box;
}
