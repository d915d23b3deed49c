/*
 * Lets the user pick one lot report item, or all of them, and runs the report on the choice.
 * EseguiStampaLotti has the form build its work list, passes the texts to MostraSceltaLotti and
 * hands the returned row to cxButtonSTAMPAClick, which opens the report and calls the derived
 * form's StampaRiga. Row numbers are the link between the steps: dialog position and work list
 * position must agree, with row 0 for all. The replaceable dialog is shared by the whole program.
 */
#include "contracts/scelta_lotti.h"

#include "base/database_error.h"
#include "common/messaggi.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The texts of one lot report's dialog: the caption of the print, the
// format of the report (whose composition caption is that of the dialog
// composing it) and the title of the report on one item or on all.
struct TestiStampaLotti {
    QString cCaptionStampa;
    FormatoReportLotti formato;
    QString cTitolo, cTitoloTutti;
};

namespace
{

// The drop-down shows every item up to this many.
constexpr int kRigheElenco = 15;

// The items are added in list order, so the combo box index is the work list row; cancelling gives
// -1.
int dialogoQt(const SceltaLotti &scelta)
{
    QDialog dialogo;
    dialogo.setWindowTitle(scelta.cCaption);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *campi = new QFormLayout;
    auto *lotti = new QComboBox;
    lotti->addItems(scelta.voci);
    // Keeps the count between 1 and 15: no items give 1, 8 give 8, 40 give 15.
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

// Lot details, lot assignment.
const TestiStampaLotti kTesti[] = {
    {QStringLiteral("Stampa dettaglio lotti"),
     {QStringLiteral("DETTAGLIO LOTTI"), 0, 3, QStringLiteral("Composizione dettaglio lotti")},
     QStringLiteral("Dettaglio lotto - "),
     QStringLiteral("Dettaglio lotti")},
    {QStringLiteral("Stampa assegnazione lotti"),
     {QStringLiteral("ASSEGNAZIONE LOTTI"), 3, 7,
      QStringLiteral("Composizione assegnazione lotti")},
     QStringLiteral("Assegnazione lotto - "),
     QStringLiteral("Assegnazione lotti")},
};

// Being local to the function, the dialog is created on first use, so it can be installed at any
// time, even during start-up. It begins empty.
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

// The enum value is the index into kTesti, so both must keep the same order. fTesti refers to the
// table entry itself.
TStampaLottiForm::TStampaLottiForm(TPratica &pratica, int nFormato, ReportLotti report)
    : fPraticaForm(pratica), nFormatoStampa(nFormato), fTesti(kTesti[int(report)])
{
}

QString TStampaLottiForm::Titolo(int nRiga) const
{
    return Scelto(nRiga) ? fTesti.cTitolo + Voce(nRiga) : fTesti.cTitoloTutti;
}

QString TStampaLottiForm::Caption() const
{
    return nFormatoStampa == 1 ? fTesti.cCaptionStampa : fTesti.formato.cLavoro;
}

QString TStampaLottiForm::CaptionBottone() const
{
    return nFormatoStampa == 1 ? QStringLiteral("Stampa") : QStringLiteral("Componi");
}

// If item 1 is skipped without calling this, item 2 still starts on the first page and item 3
// opens a new one.
void TStampaLottiForm::InizioRiga(ResaLotti &resa, bool lTutti)
{
    if (lTutti && fStampato)
        resa.NuovaPagina();
    fStampato = true;
}

void TStampaLottiForm::cxButtonSTAMPAClick(int nScelta)
{
    // Stops a cancelled dialog (-1) and a row past the end of the list before any report is
    // started.
    if (nScelta < 0 || nScelta >= Righe())
        return;
    EseguiReportLotti(fPraticaForm, nFormatoStampa, Titolo(nScelta), fTesti.formato,
                      [this, nScelta](ResaLotti &resa) {
                          // Reset for each run, since the form may be used again.
                          fStampato = false;
                          if (nScelta > 0) {
                              StampaRiga(resa, nScelta, false);
                              return;
                          }
                          // Starts at 1 because row 0 is the entry for all, not an item.
                          for (int r = 1; r < Righe(); ++r)
                              StampaRiga(resa, r, true);
                      });
}

void EseguiStampaLotti(TStampaLottiForm &form)
{
    try {
        // Must come first: Righe and Voce read the list it builds.
        form.FormShow();
        QStringList voci;
        for (int r = 0; r < form.Righe(); ++r)
            voci << form.Voce(r);
        form.cxButtonSTAMPAClick(MostraSceltaLotti({form.Caption(), form.CaptionBottone(), voci}));
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
