/*
 * Runs a modal dialog that turns typed cadastral data into the value of a share. Every input
 * signal ends in one slot, which first adapts the visible rows to the cadastre and the right, then
 * recomputes the read-only value through ValoreCatastaleQuota. OK copies the shown value into
 * nResult and the entry function returns it after exec; any other way of closing leaves the 0 set
 * beforehand. The entry function sets lPrimaCasa and nTipoContratto between construction and exec,
 * in time for the recomputation and the age button that read them.
 */
#include "calc/calcolo_valore_catastale.h"

#include "calc/calcola_eta.h"
#include "calc/editore_importo.h"
#include "calc/valore_catastale.h"

#include "base/database_error.h"
#include "common/messaggi.h"
#include "practice/fields/gestori_form.h"
#include "practice/window/pulsanti_dialogo.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

// Numbers each group from 1 to its last category: A runs from A/1 to A/11, B stops at B/8, and the
// five groups give 11 + 8 + 7 + 12 + 12 = 50 entries.
QStringList categorieCatastali()
{
    QStringList categorie;
    for (const auto &[gruppo, ultima] :
         {std::pair{'A', 11}, {'B', 8}, {'C', 7}, {'D', 12}, {'E', 12}}) {
        for (int n = 1; n <= ultima; ++n)
            categorie << QStringLiteral("%1/%2").arg(QLatin1Char(gruppo)).arg(n);
    }
    return categorie;
}

// The lower bound of 1 keeps the divisor of the share from being zero, and an untouched share
// reads 1/1, the whole.
QSpinBox *editorQuota(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(1, 999999999);
    spin->setValue(1);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

// The age typed as a whole number; 0 for a text that is none.
int etaDelTesto(const QString &testo)
{
    return testo.trimmed().toInt();
}

} // namespace

// Fills the widgets first and connects their signals last, so that setting up the combos starts no
// computation. The first one comes with the user's first change.
TCalcoloValoreCatastaleForm::TCalcoloValoreCatastaleForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calcolo valore catastale"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    cxComboBoxCATASTO = new QComboBox(this);
    cxComboBoxCATASTO->addItems({QStringLiteral("FABBRICATI"), QStringLiteral("TERRENI")});
    cxComboBoxCATEGORIA = new QComboBox(this);
    cxComboBoxCATEGORIA->addItems(categorieCatastali());
    // A combo box selects its first item when it is filled; -1 leaves the category blank until one
    // is chosen.
    cxComboBoxCATEGORIA->setCurrentIndex(-1);
    cxComboBoxDIRITTO = new QComboBox(this);
    cxComboBoxDIRITTO->addItems({QStringLiteral("PIENA PROPRIETA'"),
                                 QStringLiteral("NUDA PROPRIETA'"), QStringLiteral("USUFRUTTO")});

    cxButtonEditETA = new QLineEdit(this);
    cxButtonEditETAButton = new QToolButton(this);
    cxButtonEditETAButton->setText(QStringLiteral("..."));
    cxButtonEditETAButton->setToolTip(QStringLiteral("Calcola età usufruttuario"));
    // The layout makes this container the parent of the age editor and its button, so hiding the
    // editor's parent hides both.
    auto *eta = new QWidget(this);
    auto *etaLayout = new QHBoxLayout(eta);
    etaLayout->setContentsMargins(0, 0, 0, 0);
    etaLayout->addWidget(cxButtonEditETA);
    etaLayout->addWidget(cxButtonEditETAButton);

    cxSpinEditRENDITA = EditoreImporto(this);
    cxSpinEditDIVENDO = editorQuota(this);
    cxSpinEditDIVORE = editorQuota(this);
    auto *quota = new QWidget(this);
    auto *quotaLayout = new QHBoxLayout(quota);
    quotaLayout->setContentsMargins(0, 0, 0, 0);
    quotaLayout->addWidget(cxSpinEditDIVENDO);
    quotaLayout->addWidget(new QLabel(QStringLiteral("/"), this));
    quotaLayout->addWidget(cxSpinEditDIVORE);

    cxSpinEditVALORE = EditoreImporto(this);
    cxSpinEditVALORE->setReadOnly(true);
    cxSpinEditVALORE->setFocusPolicy(Qt::NoFocus);

    auto *form = new QFormLayout;
    // The focus target is passed apart from the editor because in a composite row the editor is a
    // bare container. The caption is returned for the rows that are hidden later.
    const auto riga = [&](const QString &testo, QWidget *editor, QWidget *fuoco) {
        auto *label = new QLabel(testo, this);
        label->setBuddy(fuoco);
        form->addRow(label, editor);
        return label;
    };
    riga(QStringLiteral("Catasto:"), cxComboBoxCATASTO, cxComboBoxCATASTO);
    cxLabelCATEGORIA = riga(QStringLiteral("Categoria:"), cxComboBoxCATEGORIA, cxComboBoxCATEGORIA);
    riga(QStringLiteral("Diritto trasferito:"), cxComboBoxDIRITTO, cxComboBoxDIRITTO);
    cxLabelETA = riga(QStringLiteral("Età usufruttuario:"), eta, cxButtonEditETA);
    riga(QStringLiteral("Rendita catastale:"), cxSpinEditRENDITA, cxSpinEditRENDITA);
    riga(QStringLiteral("Quota trasferita:"), quota, cxSpinEditDIVENDO);
    riga(QStringLiteral("Valore:"), cxSpinEditVALORE, cxSpinEditVALORE);

    QDialogButtonBox *buttons = PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Lets the dialog shrink and grow with the rows as they are hidden and shown, and keeps the
    // user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Matches the initial right, full ownership, since no recomputation has run yet to hide the
    // age row.
    cxLabelETA->hide();
    eta->hide();

    InstallaGestoriForm(this);
    const auto ricalcola = [this] { cxDBComboBoxCATASTOPropertiesEditValueChanged(); };
    for (QComboBox *combo : {cxComboBoxCATASTO, cxComboBoxCATEGORIA, cxComboBoxDIRITTO})
        connect(combo, &QComboBox::currentIndexChanged, this, ricalcola);
    connect(cxButtonEditETA, &QLineEdit::textChanged, this, ricalcola);
    connect(cxSpinEditRENDITA, &QDoubleSpinBox::valueChanged, this, ricalcola);
    for (QSpinBox *spin : {cxSpinEditDIVENDO, cxSpinEditDIVORE})
        connect(spin, &QSpinBox::valueChanged, this, ricalcola);
    connect(cxButtonEditETAButton, &QToolButton::clicked, this,
            &TCalcoloValoreCatastaleForm::cxButtonEditETAPropertiesButtonClick);
    // Takes the value from the editor, hence already rounded to the two decimals the user saw.
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        nResult = cxSpinEditVALORE->value();
        accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

void TCalcoloValoreCatastaleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cxComboBoxCATASTO->setFocus();
}

// Empties the input of a row it hides, so that no stale category or age reaches the formula. For
// land the cadastre's own name takes the place of the category.
void TCalcoloValoreCatastaleForm::cxDBComboBoxCATASTOPropertiesEditValueChanged()
{
    // Clearing the category or the age below changes an input again.
    if (m_aggiornando)
        return;
    const QScopedValueRollback guardia(m_aggiornando, true);
    const bool terreni = cxComboBoxCATASTO->currentText() == QStringLiteral("TERRENI");
    cxLabelCATEGORIA->setVisible(!terreni);
    cxComboBoxCATEGORIA->setVisible(!terreni);
    if (terreni)
        cxComboBoxCATEGORIA->setCurrentIndex(-1);
    const QString categoria =
        terreni ? QStringLiteral("TERRENI") : cxComboBoxCATEGORIA->currentText();

    // Depends on the order of the combo's items, with full ownership at index 0, while the
    // computation below receives the right by its text.
    const bool pienaProprieta = cxComboBoxDIRITTO->currentIndex() == 0;
    cxLabelETA->setVisible(!pienaProprieta);
    cxButtonEditETA->parentWidget()->setVisible(!pienaProprieta);
    if (pienaProprieta)
        cxButtonEditETA->clear();

    double valore = 0;
    try {
        valore =
            ValoreCatastaleQuota(categoria, cxSpinEditDIVENDO->value(), cxSpinEditRENDITA->value(),
                                 cxSpinEditDIVORE->value(), cxComboBoxDIRITTO->currentText(),
                                 etaDelTesto(cxButtonEditETA->text()), lPrimaCasa);
    } catch (const EDatabaseError &e) {
        // A settings table that cannot be read: the value stays 0 and the
        // user is told which file is at fault, once per change.
        MessaggioErrore(QString::fromStdString(e.what()));
    }
    // Outside the try, so that after a failed reading the 0 replaces the previous result.
    cxSpinEditVALORE->setValue(valore);
}

// An age of 0 or less leaves the typed one as it is. Setting the text fires textChanged, which
// recomputes the value, so no call is needed here.
void TCalcoloValoreCatastaleForm::cxButtonEditETAPropertiesButtonClick()
{
    const int eta = EseguiCalcolaEta(nTipoContratto);
    if (eta > 0)
        cxButtonEditETA->setText(QString::number(eta));
}

double EseguiCalcoloValoreCatastale(bool lPrimaCasa, int nTipoContratto)
{
    auto form = std::make_unique<TCalcoloValoreCatastaleForm>();
    form->nResult = 0;
    form->lPrimaCasa = lPrimaCasa;
    form->nTipoContratto = nTipoContratto;
    form->exec();
    return form->nResult;
}
