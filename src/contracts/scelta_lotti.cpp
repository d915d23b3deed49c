#include "contracts/scelta_lotti.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The drop-down shows every item up to this many.
constexpr int kRigheElenco = 15;

int dialogoQt(const SceltaLotti &scelta)
{
    QDialog dialogo;
    dialogo.setWindowTitle(scelta.cCaption);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *campi = new QFormLayout;
    auto *lotti = new QComboBox;
    lotti->addItems(scelta.voci);
    lotti->setMaxVisibleItems(std::min(kRigheElenco, std::max(1, int(scelta.voci.size()))));
    campi->addRow(QStringLiteral("Lotto:"), lotti);
    layout->addLayout(campi);
    auto *bottoni = new QDialogButtonBox;
    bottoni->addButton(scelta.cBottone, QDialogButtonBox::AcceptRole)->setDefault(true);
    bottoni->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    QObject::connect(bottoni, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(bottoni, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(bottoni);
    return dialogo.exec() == QDialog::Accepted ? lotti->currentIndex() : -1;
}

DialogoSceltaLotti &dialogoInstallato()
{
    static DialogoSceltaLotti dialogo;
    return dialogo;
}

} // namespace

void RegistraDialogoSceltaLotti(const DialogoSceltaLotti &dialogo)
{
    dialogoInstallato() = dialogo;
}

int MostraSceltaLotti(const SceltaLotti &scelta)
{
    const DialogoSceltaLotti &dialogo = dialogoInstallato();
    return dialogo ? dialogo(scelta) : dialogoQt(scelta);
}
