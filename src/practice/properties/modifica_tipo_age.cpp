/*
 * Lets a typology and one of its reliefs be chosen, with the decisions in a class without widgets
 * and a dialog that mirrors it. Inputs are copied into working values when the dialog is shown,
 * edited there, and copied back only by OK, so cancelling leaves them as they were. Each change in
 * a combo box goes to the logic first, and the relief list is then redrawn from it. Signals are
 * blocked while the boxes are filled by code, so that only the user's choices reach the logic.
 */
#include "practice/properties/modifica_tipo_age.h"

#include "practice/properties/tipologie_immobile.h"
#include "practice/window/cornice_dialogo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

void TModificaTipoAge::FormShow()
{
    fTipologia = cTipologia;
    fAgevolazione = cAgevolazioni;
    ricostruisciAgevolazioni();
}

void TModificaTipoAge::cxComboBoxTIPOLOGIAPropertiesEditValueChanged(const QString &tipologia)
{
    fTipologia = tipologia;
    ricostruisciAgevolazioni();
}

// Must run after each change of fTipologia. A relief still allowed by the new typology survives
// the change; one that is not becomes empty.
void TModificaTipoAge::ricostruisciAgevolazioni()
{
    fAgevolazioni = AgevolazioniTipologia(fTipologia);
    // Without a typology the relief is left as it was.
    if (!fTipologia.isEmpty() && !AgevolazioneAmmessa(fAgevolazione, fAgevolazioni))
        fAgevolazione.clear();
}

// The only step that writes the results; until then cTipologia and cAgevolazioni still hold the
// inputs.
void TModificaTipoAge::cxButtonOKClick()
{
    cTipologia = fTipologia;
    cAgevolazioni = fAgevolazione;
    lResult = true;
}

TModificaTipoAgeForm::TModificaTipoAgeForm(QWidget *parent)
    : QDialog(parent), cxComboBoxTIPOLOGIA(new QComboBox(this)),
      cxComboBoxAGEVOLAZIONI(new QComboBox(this))
{
    // Filled before the signals are connected, so the entry selected by this does not count as a
    // choice.
    cxComboBoxTIPOLOGIA->addItems(TipologieImmobile());
    cxComboBoxTIPOLOGIA->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Wide enough for the longest relief of any typology.
    QStringList ogni;
    for (const QString &tipologia : TipologieImmobile())
        ogni << AgevolazioniTipologia(tipologia);
    // The box is filled with every relief just to measure it, then emptied; the minimum width
    // stays, and the dialog need not change size with the typology.
    cxComboBoxAGEVOLAZIONI->addItems(ogni);
    cxComboBoxAGEVOLAZIONI->setMinimumWidth(cxComboBoxAGEVOLAZIONI->sizeHint().width());
    cxComboBoxAGEVOLAZIONI->clear();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tipologia immobile:"), cxComboBoxTIPOLOGIA);
    form->addRow(QStringLiteral("Agevolazioni:"), cxComboBoxAGEVOLAZIONI);
    ComponiDialogo(*this, QStringLiteral("Modifica tipologia e agevolazioni"), form,
                   PulsantiOkAnnulla(this, cxButtonOK, cxButtonANNULLA), DimensioneDialogo::Fissa);

    connect(cxComboBoxTIPOLOGIA, &QComboBox::currentTextChanged, this,
            [this](const QString &tipologia) {
                // The logic must come first, as mostraAgevolazioni reads the list it has just
                // rebuilt.
                logica.cxComboBoxTIPOLOGIAPropertiesEditValueChanged(tipologia);
                mostraAgevolazioni();
            });
    connect(cxComboBoxAGEVOLAZIONI, &QComboBox::currentTextChanged, this,
            [this](const QString &agevolazione) { logica.SetAgevolazione(agevolazione); });
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        logica.cxButtonOKClick();
        accept();
    });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

// The inputs must be in logica before the dialog is shown, since FormShow reads them here.
void TModificaTipoAgeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    logica.FormShow();
    {
        // A typology that is not in the list gives index -1 and a blank box. With signals on, that
        // blank would replace the text kept in the logic.
        const QSignalBlocker blocker(cxComboBoxTIPOLOGIA);
        cxComboBoxTIPOLOGIA->setCurrentIndex(int(TipologieImmobile().indexOf(logica.Tipologia())));
    }
    mostraAgevolazioni();
    cxComboBoxTIPOLOGIA->setFocus();
}

// Redraws the relief box from the logic. Without the blocker, clear() would report an empty text,
// SetAgevolazione would store it, and the selection below would find nothing. A relief missing
// from the list shows as blank but stays in the logic.
void TModificaTipoAgeForm::mostraAgevolazioni()
{
    const QSignalBlocker blocker(cxComboBoxAGEVOLAZIONI);
    cxComboBoxAGEVOLAZIONI->clear();
    cxComboBoxAGEVOLAZIONI->addItems(logica.Agevolazioni());
    cxComboBoxAGEVOLAZIONI->setCurrentIndex(
        int(logica.Agevolazioni().indexOf(logica.Agevolazione())));
    cxComboBoxAGEVOLAZIONI->setEnabled(logica.AgevolazioniAbilitate());
}

// exec shows the dialog and so loads the inputs. The texts can be copied back without testing the
// result, because they differ from the inputs only after OK.
bool EseguiModificaTipoAge(QString &cTipologia, QString &cAgevolazioni)
{
    TModificaTipoAgeForm form;
    form.logica.cTipologia = cTipologia;
    form.logica.cAgevolazioni = cAgevolazioni;
    form.exec();
    cTipologia = form.logica.cTipologia;
    cAgevolazioni = form.logica.cAgevolazioni;
    return form.logica.lResult;
}
