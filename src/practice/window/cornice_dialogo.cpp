/*
 * Builds the common frame of a dialog: PulsanteChiudi makes a one-button box, which ComponiDialogo
 * can then take and set under the content.
 */
#include "practice/window/cornice_dialogo.h"

#include "practice/fields/gestori_form.h"

#include <QDialog>
#include <QVBoxLayout>

void ComponiDialogo(QDialog &form, const QString &caption, QLayout *content,
                    QDialogButtonBox *buttons, DimensioneDialogo dimensione)
{
    form.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(content, 1);
    layout->addWidget(buttons);
    if (dimensione == DimensioneDialogo::Fissa) {
        form.setWindowFlags(form.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    // Runs last, once the layouts have made the content and the buttons children of the form, so
    // that the handlers find them.
    InstallaGestoriForm(&form);
}

QDialogButtonBox *PulsanteChiudi(QDialog &form, QPushButton *&chiudi)
{
    auto *box = new QDialogButtonBox(&form);
    chiudi = box->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    chiudi->setAutoDefault(false);
    return box;
}
