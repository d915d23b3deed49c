/*
 * Shows the calculator in a dialog and carries the user's choices into its records. Amounts,
 * municipality, category and the new-building box are tied to their fields by binders, while the
 * remaining combo boxes write through scrivi. A write sets off the calculator's field handlers,
 * which report back through OnAggiorna, and aggiorna then redraws lists, flags and values from the
 * records. Inizializza must run before the dialog is shown; EseguiCalcoloValoreOMI takes care of
 * that order and returns the confirmed value.
 */
#include "imports/omi/omi_calcolo_form.h"

#include "imports/omi/omi_stampe.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/gestori_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The background of a municipality or category that can no longer change,
// the colour 0xA6CAF0 of the Windows palette (blue, green, red bytes).
const QColor kColoreBloccato(240, 202, 166);

// An editor that can no longer change loses its drop-down button and its
// tab stop and takes that background.
void bloccaEditor(QComboBox *combo, bool modificabile)
{
    combo->setFocusPolicy(modificabile ? Qt::StrongFocus : Qt::NoFocus);
    // Without focus the keyboard cannot reach the editor, and with this attribute clicks pass it
    // by, so the list cannot be opened either way.
    combo->setAttribute(Qt::WA_TransparentForMouseEvents, !modificabile);
    combo->setProperty("ReadOnly", !modificabile);
    // An empty style sheet gives the editor its normal look back.
    combo->setStyleSheet(modificabile ? QString()
                                      : QStringLiteral("QComboBox { background-color: %1; "
                                                       "border: 1px solid #a0a0a0; "
                                                       "padding: 1px 4px; }"
                                                       "QComboBox::drop-down { width: 0px; "
                                                       "border: none; }")
                                            .arg(kColoreBloccato.name()));
}

} // namespace

void ComboBoxOmi::showPopup()
{
    // Runs before the list appears, so the items can be rebuilt for the current zone and category.
    if (OnInitPopup)
        OnInitPopup();
    QComboBox::showPopup();
}

void ComboBoxOmi::hidePopup()
{
    // The list is closed first, so the hook works on a combo box that is no longer open.
    QComboBox::hidePopup();
    if (OnCloseUp)
        OnCloseUp();
}

TCalcoloValoreOMIForm::TCalcoloValoreOMIForm(TPratica *pratica, QWidget *parent)
    : QDialog(parent), calcolo(pratica)
{
    setWindowTitle(QStringLiteral("Calcolo valore normale"));
    cxDBLookupComboBoxCOMUNE = new LookupComboBox(this);
    cxDBLookupComboBoxCOMUNE->setEditable(true);
    cxDBComboBoxCATEGORIA = new QComboBox(this);
    cxDBComboBoxCATEGORIA->setEditable(true);
    cxDBComboBoxCATEGORIA->addItems(CategorieCatastaliOmi());

    cxGroupBoxZONA = new QGroupBox(QStringLiteral("Zona OMI"), this);
    cxDBComboBoxSEMESTRE = new QComboBox(cxGroupBoxZONA);
    cxDBLookupComboBoxZONA = new QComboBox(cxGroupBoxZONA);
    cxDBLookupComboBoxZONA->setMinimumWidth(360);
    cxButtonPRELEVA = new QPushButton(QStringLiteral("Preleva valori OMI"), cxGroupBoxZONA);
    cxButtonPRELEVAZONE = new QPushButton(QStringLiteral("Carica zone"), this);
    auto *zona = new QFormLayout(cxGroupBoxZONA);
    zona->addRow(QStringLiteral("Semestre:"), cxDBComboBoxSEMESTRE);
    zona->addRow(QStringLiteral("Zona:"), cxDBLookupComboBoxZONA);
    zona->addRow(QString(), cxButtonPRELEVA);

    cxGroupBoxCALCOLO = new QGroupBox(QStringLiteral("Calcolo"), this);
    cxDBComboBoxOMITIPOLOGIA = new ComboBoxOmi(cxGroupBoxCALCOLO);
    cxDBCheckBoxNUOVACOSTRUZIONE =
        new QCheckBox(QStringLiteral("Nuova costruzione"), cxGroupBoxCALCOLO);
    cxDBComboBoxOMISTATO = new ComboBoxOmi(cxGroupBoxCALCOLO);
    cxDBSpinEditVALMIN = new AmountEdit(cxGroupBoxCALCOLO);
    cxDBSpinEditVALMAX = new AmountEdit(cxGroupBoxCALCOLO);
    cxDBSpinEditSUPMQ = new AmountEdit(cxGroupBoxCALCOLO);
    cxDBComboBoxOMIPIANO = new QComboBox(cxGroupBoxCALCOLO);
    cxDBSpinEditVALORE = new AmountEdit(cxGroupBoxCALCOLO);
    // The amount is the result of the calculation, so it can be read but neither typed nor reached
    // with the tab key.
    cxDBSpinEditVALORE->setReadOnly(true);
    cxDBSpinEditVALORE->setFocusPolicy(Qt::NoFocus);
    // The description is what the user sees; the floor itself is kept as item data, which is what
    // gets stored and later looked up.
    for (const QString &piano : PianiOmiInElenco())
        cxDBComboBoxOMIPIANO->addItem(DescrizionePianoOmi(piano), piano);
    auto *calcoloLayout = new QFormLayout(cxGroupBoxCALCOLO);
    calcoloLayout->addRow(QStringLiteral("Tipologia:"), cxDBComboBoxOMITIPOLOGIA);
    calcoloLayout->addRow(QString(), cxDBCheckBoxNUOVACOSTRUZIONE);
    calcoloLayout->addRow(QStringLiteral("Stato conservativo:"), cxDBComboBoxOMISTATO);
    calcoloLayout->addRow(QStringLiteral("Valore minimo:"), cxDBSpinEditVALMIN);
    calcoloLayout->addRow(QStringLiteral("Valore massimo:"), cxDBSpinEditVALMAX);
    calcoloLayout->addRow(QStringLiteral("Superficie:"), cxDBSpinEditSUPMQ);
    calcoloLayout->addRow(QStringLiteral("Piano:"), cxDBComboBoxOMIPIANO);
    calcoloLayout->addRow(QStringLiteral("Valore OMI:"), cxDBSpinEditVALORE);
    cxLabelAVVISO = new QLabel(cxGroupBoxCALCOLO);
    cxLabelAVVISO->setWordWrap(true);
    cxLabelAVVISO->setVisible(false);
    calcoloLayout->addRow(cxLabelAVVISO);

    cxButtonSTAMPA = new QToolButton(this);
    cxButtonSTAMPA->setText(QStringLiteral("Stampa"));
    cxButtonSTAMPA->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(cxButtonSTAMPA);
    // The description of the semester is read when the entry is chosen, so the printout names the
    // one selected at that moment.
    menu->addAction(QStringLiteral("Calcolo OMI (formato PDF)"), this,
                    [this] { cxButtonSTAMPAClick(calcolo, DescrizioneSemestre()); });
    menu->addAction(QStringLiteral("Calcolo OMI (formato XLS)"), this,
                    [this] { cxButtonESPORTAClick(calcolo, DescrizioneSemestre()); });
    menu->addAction(QStringLiteral("Quotazioni OMI (formato PDF)"), this,
                    [this] { QuotazioniOMI1Click(calcolo); });
    cxButtonSTAMPA->setMenu(menu);
    cxButtonOK = new QPushButton(QStringLiteral("OK"), this);
    // Stays hidden unless MostraConferma is called; a dialog opened just for consultation can be
    // closed but not confirmed.
    cxButtonOK->hide();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);

    auto *testa = new QFormLayout;
    testa->addRow(QStringLiteral("Comune:"), cxDBLookupComboBoxCOMUNE);
    testa->addRow(QStringLiteral("Categoria:"), cxDBComboBoxCATEGORIA);
    testa->addRow(QString(), cxButtonPRELEVAZONE);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cxButtonSTAMPA);
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(cxGroupBoxZONA);
    layout->addWidget(cxGroupBoxCALCOLO);
    layout->addLayout(pulsanti);
    // The layout keeps the dialog at its preferred size, so it grows and shrinks by itself when
    // the notice appears or goes away.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Set before Inizializza, whose own events already call it; aggiorna ignores calls made while
    // there is no property record.
    calcolo.OnAggiorna = [this] { aggiorna(); };
    connect(cxButtonPRELEVA, &QPushButton::clicked, this,
            [this] { calcolo.cxButtonPRELEVAClick(); });
    connect(cxButtonPRELEVAZONE, &QPushButton::clicked, this,
            [this] { calcolo.cxButtonPRELEVAZONEClick(); });
    // The activated signal comes from a choice of the user and not from a change made in code, so
    // the selections set by aggiorna are not written back to the record.
    connect(cxDBComboBoxSEMESTRE, &QComboBox::activated, this,
            [this] { leggiSelezione(cxDBComboBoxSEMESTRE, "OMISEMESTRE"); });
    connect(cxDBLookupComboBoxZONA, &QComboBox::activated, this,
            [this] { leggiSelezione(cxDBLookupComboBoxZONA, "OMICODICEZONA"); });
    connect(cxDBComboBoxOMIPIANO, &QComboBox::activated, this,
            [this] { leggiSelezione(cxDBComboBoxOMIPIANO, "OMIPIANO"); });
    // These items have no data attached, so the text itself is stored.
    connect(cxDBComboBoxOMISTATO, &QComboBox::activated, this,
            [this] { scrivi("OMISTATO", cxDBComboBoxOMISTATO->currentText()); });
    cxDBComboBoxOMISTATO->OnInitPopup = [this] {
        calcolo.cxDBComboBoxOMISTATOPropertiesInitPopup();
        // Clearing and refilling would otherwise send change signals for selections that the user
        // did not make.
        const QSignalBlocker blocker(cxDBComboBoxOMISTATO);
        const QString stato =
            calcolo.DataSourceIMMOBILE->FieldByName(QStringLiteral("OMISTATO"))->AsString();
        cxDBComboBoxOMISTATO->clear();
        cxDBComboBoxOMISTATO->addItems(calcolo.ElencoStati);
        cxDBComboBoxOMISTATO->setCurrentText(stato);
    };
    connect(cxDBComboBoxOMITIPOLOGIA, &QComboBox::activated, this, [this] {
        const QString scelta = cxDBComboBoxOMITIPOLOGIA->currentText();
        // Choosing the typology that was already there writes nothing; the close-up hook starts
        // the calculation again in that case.
        if (scelta != fTipologiaAperta)
            scrivi("OMITIPOLOGIA", scelta);
    });
    cxDBComboBoxOMITIPOLOGIA->OnInitPopup = [this] {
        // Remembered before the list is rebuilt, since both the choice and the closing compare
        // against the value held at opening.
        fTipologiaAperta =
            calcolo.DataSourceIMMOBILE->FieldByName(QStringLiteral("OMITIPOLOGIA"))->AsString();
        calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesInitPopup();
        const QSignalBlocker blocker(cxDBComboBoxOMITIPOLOGIA);
        cxDBComboBoxOMITIPOLOGIA->clear();
        cxDBComboBoxOMITIPOLOGIA->addItems(calcolo.ElencoTipologie);
        cxDBComboBoxOMITIPOLOGIA->setCurrentText(fTipologiaAperta);
    };
    cxDBComboBoxOMITIPOLOGIA->OnCloseUp = [this] {
        calcolo.cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp(fTipologiaAperta);
    };
    connect(cxButtonOK, &QPushButton::clicked, this, [this] {
        // The value must be taken before accept ends the dialog, because it is what the caller
        // gets back.
        calcolo.Conferma();
        accept();
    });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::reject);
}

TCalcoloValoreOMIForm::~TCalcoloValoreOMIForm()
{
    // The callback captures the dialog, which is being taken apart from here on.
    calcolo.OnAggiorna = nullptr;
    // The calculator is a member and goes before the base class deletes the child objects. The
    // binders must therefore let go of its temporary fields now.
    for (FieldBinder *binder : fBinders)
        binder->unbind();
}

void TCalcoloValoreOMIForm::MostraConferma()
{
    cxButtonOK->show();
    cxButtonCHIUDI->setText(QStringLiteral("Annulla"));
}

void TCalcoloValoreOMIForm::bindEditor(QWidget *editor, TDataSet *dataSet, const char *campo)
{
    // Kept in the list so that aggiorna can refresh the binder and the destructor can unbind it.
    fBinders.push_back(new FieldBinder(editor, dataSet->FieldByName(QLatin1String(campo)), this));
}

void TCalcoloValoreOMIForm::Inizializza()
{
    // Comes first because it chooses the records, or creates the temporary ones, whose fields the
    // binders attach to.
    calcolo.Inizializza();
    {
        const QSignalBlocker blocker(cxDBComboBoxSEMESTRE);
        // The file name is the item's data and matches what OMISEMESTRE holds, so aggiorna can
        // find the entry from the record.
        for (const VoceSemestreOmi &s : calcolo.Semestri)
            cxDBComboBoxSEMESTRE->addItem(s.descrizione, s.valore);
    }
    bindEditor(cxDBLookupComboBoxCOMUNE, calcolo.DataSourceCOMUNE, "COMUNE");
    bindEditor(cxDBComboBoxCATEGORIA, calcolo.DataSourceIMMOBILE, "CATEGORIA");
    bindEditor(cxDBCheckBoxNUOVACOSTRUZIONE, calcolo.DataSourceIMMOBILE, "OMINUOVACOSTRUZIONE");
    bindEditor(cxDBSpinEditVALMIN, calcolo.DataSourceIMMOBILE, "OMIVALMIN");
    bindEditor(cxDBSpinEditVALMAX, calcolo.DataSourceIMMOBILE, "OMIVALMAX");
    bindEditor(cxDBSpinEditSUPMQ, calcolo.DataSourceIMMOBILE, "OMISUPMQ");
    bindEditor(cxDBSpinEditVALORE, calcolo.DataSourceIMMOBILE, "OMIVALORE");
    cxButtonPRELEVAZONE->setVisible(calcolo.CaricaZoneVisibile);
    // The refreshes made during the calculator's start found the semester list empty, so the
    // selection is set again now that it is filled.
    aggiorna();
}

void TCalcoloValoreOMIForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog receives this event each time it is shown, but the setup in FormShow must happen
    // once.
    if (!fMostrato) {
        fMostrato = true;
        FormShow();
    }
}

void TCalcoloValoreOMIForm::FormShow()
{
    InstallaGestoriForm(this);
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP;
    // When the archive is not open the editor stays without a table, and the name can still be
    // typed because the combo box is editable.
    if (comuni.Active())
        cxDBLookupComboBoxCOMUNE->setLookupTable(comuni, QStringLiteral("COMUNE"));
}

QString TCalcoloValoreOMIForm::DescrizioneSemestre() const
{
    return cxDBComboBoxSEMESTRE->currentText();
}

void TCalcoloValoreOMIForm::scrivi(const char *campo, const QVariant &valore)
{
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    immobile.Edit();
    immobile.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    // The field's handler may already have posted the record while storing its results, so it is
    // posted here just when it is still being edited.
    if (immobile.State() == dsEdit || immobile.State() == dsInsert)
        immobile.Post();
    aggiorna();
}

void TCalcoloValoreOMIForm::leggiSelezione(QComboBox *combo, const char *campo)
{
    // Stores the item's data, the code or file name, and not the description shown.
    scrivi(campo, combo->currentData());
}

void TCalcoloValoreOMIForm::riempiZone()
{
    const QSignalBlocker blocker(cxDBLookupComboBoxZONA);
    cxDBLookupComboBoxZONA->clear();
    TClientDataSet &zone = calcolo.omi.ClientDataSetZONE;
    // With no semester loaded the list stays empty, so zones of an earlier semester cannot be
    // chosen.
    if (!zone.Active())
        return;
    // The range set by the calculator limits the scan to the zones of the municipality.
    for (zone.First(); !zone.Eof(); zone.Next())
        cxDBLookupComboBoxZONA->addItem(zone.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString(),
                                        zone.FieldByName(QStringLiteral("CODICE"))->AsString());
}

void TCalcoloValoreOMIForm::aggiorna()
{
    // Refreshing the editors can lead back here through the calculator's events; the flag cuts
    // that circle.
    if (fAggiornando || !calcolo.DataSourceIMMOBILE)
        return;
    fAggiornando = true;
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    const auto valore = [&](const char *campo) {
        return immobile.FieldByName(QLatin1String(campo))->AsString();
    };
    const auto seleziona = [](QComboBox *combo, const QString &dato) {
        const QSignalBlocker blocker(combo);
        // A value missing from the list gives index -1, which shows an empty box instead of an
        // unrelated item.
        combo->setCurrentIndex(combo->findData(dato));
    };
    // Refilling loses the selected zone, so this has to precede the selection below.
    riempiZone();
    seleziona(cxDBComboBoxSEMESTRE, valore("OMISEMESTRE"));
    seleziona(cxDBLookupComboBoxZONA, valore("OMICODICEZONA"));
    seleziona(cxDBComboBoxOMIPIANO, valore("OMIPIANO"));
    for (ComboBoxOmi *combo : {cxDBComboBoxOMITIPOLOGIA, cxDBComboBoxOMISTATO}) {
        const QSignalBlocker blocker(combo);
        const QString testo = valore(combo == cxDBComboBoxOMISTATO ? "OMISTATO" : "OMITIPOLOGIA");
        // The lists are filled when they are opened, so the stored text may not be among the items
        // yet and is added to make it visible.
        if (combo->findText(testo) < 0)
            combo->addItem(testo);
        combo->setCurrentText(testo);
    }
    bloccaEditor(cxDBLookupComboBoxCOMUNE, calcolo.ComuneModificabile);
    bloccaEditor(cxDBComboBoxCATEGORIA, calcolo.ComuneModificabile);
    cxGroupBoxZONA->setEnabled(calcolo.GruppoZonaAbilitato);
    cxGroupBoxCALCOLO->setEnabled(calcolo.GruppoCalcoloAbilitato);
    cxButtonSTAMPA->setEnabled(calcolo.StampaAbilitata);
    cxButtonPRELEVAZONE->setEnabled(calcolo.CaricaZoneAbilitato);
    cxLabelAVVISO->setText(calcolo.Avviso);
    cxLabelAVVISO->setVisible(!calcolo.Avviso.isEmpty());
    // Done last, so the bound editors show what the calculation has just written.
    for (FieldBinder *binder : fBinders)
        binder->refresh();
    fAggiornando = false;
}

double EseguiCalcoloValoreOMI(TPratica *pratica, bool lConferma)
{
    auto form = std::make_unique<TCalcoloValoreOMIForm>(pratica);
    // Conferma is what sets this, so the result stays 0 when the dialog is closed in another way.
    form->calcolo.nResult = 0;
    if (lConferma)
        form->MostraConferma();
    try {
        form->Inizializza();
        form->exec();
    } catch (...) {
        // The practice's record lives on after the dialog, so the handlers are removed before the
        // exception leaves.
        form->calcolo.ScollegaEventiCampi();
        throw;
    }
    form->calcolo.ScollegaEventiCampi();
    return form->calcolo.nResult;
}
