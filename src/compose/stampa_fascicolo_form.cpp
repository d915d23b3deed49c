/*
 * Builds the dialog over TStampaFascicolo, which holds the options and does the printing. The
 * check boxes and the font list post their changes straight to the options dataset, while FormShow
 * goes the other way and copies the loaded options into the controls. abilita then keeps the
 * dependent controls in step with the boxes they depend on. The print date is held back until OK,
 * which copies it over before starting the run. Only OK writes the options file, so changes made
 * before "Annulla" are lost with the dialog.
 */
#include "compose/stampa_fascicolo_form.h"

#include "compose/modifica_testi_base.h"
#include "practice/document/pratica.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The name has an accented letter, so it must be decoded as UTF-8; reading it as Latin-1 would
// give a name that matches no file.
const char *const kAttestazione = "Attestazione di conformità.rtf";

// The label is created without a parent; the layout it is added to gives it one, and with it an
// owner.
QLabel *informazione(const QString &cTesto)
{
    auto *label = new QLabel(cTesto);
    label->setWordWrap(true);
    return label;
}

} // namespace

TStampaFascicoloForm::TStampaFascicoloForm(TPratica &pratica, int nFormatoStampa, QWidget *parent)
    : QDialog(parent), fascicolo(pratica, nFormatoStampa)
{
    setWindowTitle(QStringLiteral("Stampa relazione tecnica (fascicolo della pratica)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(informazione(QStringLiteral(
        "Questa funzione crea un documento PDF riepilogativo di tutti i dati inseriti nella "
        "pratica (parti, immobili, situazione ipotecaria e catastale, atti di provenienza e "
        "certificazioni).")));
    auto *campi = new QFormLayout;
    cxDBFontNameComboBox1 = new QFontComboBox;
    cxDBFontNameComboBox1->setFontFilters(QFontComboBox::ScalableFonts);
    campi->addRow(QStringLiteral("Tipo di carattere:"), cxDBFontNameComboBox1);
    cxDateEditDATASTAMPA = new QDateEdit(fascicolo.dDataStampa);
    cxDateEditDATASTAMPA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEditDATASTAMPA->setCalendarPopup(true);
    campi->addRow(QStringLiteral("Data di stampa:"), cxDateEditDATASTAMPA);
    layout->addLayout(campi);
    cxDBCheckBoxSTAMPAFIRMAFSPZ =
        casella(QStringLiteral("Stampa data e sezione firma sul frontespizio"), "STAMPAFIRMAFSPZ");
    layout->addWidget(cxDBCheckBoxSTAMPAFIRMAFSPZ);
    auto *attestazione = new QHBoxLayout;
    cxDBCheckBoxSTAMPAATTESTAZIONE =
        casella(QStringLiteral("Stampa attestazione di conformità"), "STAMPAATTESTAZIONE");
    cxButtonMODIFICA = new QPushButton(QStringLiteral("Modifica"));
    cxButtonMODIFICA->setEnabled(false);
    attestazione->addWidget(cxDBCheckBoxSTAMPAATTESTAZIONE);
    attestazione->addWidget(cxButtonMODIFICA);
    layout->addLayout(attestazione);
    auto *allegati = new QGroupBox(QStringLiteral("Allegati"));
    auto *la = new QVBoxLayout(allegati);
    cxDBCheckBoxALLEGATI = casella(fascicolo.CaptionAllegati(), "FASCICOLOALLEGATI");
    cxDBCheckBoxDIVISORIO =
        casella(QStringLiteral("Inserisci divisorio fra allegati"), "FASCICOLODIVISORI");
    cxDBCheckBoxSTAMPAFIRMAFSPZALLEGATI =
        casella(QStringLiteral("Stampa data e sezione firma sul frontespizio degli allegati"),
                "STAMPAFIRMAFSPZALLEGATI");
    for (QWidget *w : {static_cast<QWidget *>(cxDBCheckBoxALLEGATI),
                       static_cast<QWidget *>(cxDBCheckBoxDIVISORIO),
                       static_cast<QWidget *>(cxDBCheckBoxSTAMPAFIRMAFSPZALLEGATI)})
        la->addWidget(w);
    la->addWidget(informazione(QStringLiteral(
        "Il documento PDF mantiene gli allegati nel loro formato originale: per stampare gli "
        "allegati che non sono in formato A4 usare l'opzione del visualizzatore PDF "
        "\"Ridimensionamento pagina: Riduci all'area di stampa\".")));
    layout->addWidget(allegati);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonOK = new QPushButton(QStringLiteral("OK"));
    cxButtonOK->setDefault(true);
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"));
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonANNULLA);
    layout->addLayout(pulsanti);

    // The contract type is read once, when the dialog is built. Hiding the box leaves its stored
    // option unchanged.
    const bool lAttestazione = fascicolo.AttestazioneVisibile();
    cxDBCheckBoxSTAMPAATTESTAZIONE->setVisible(lAttestazione);
    cxButtonMODIFICA->setVisible(lAttestazione);
    connect(cxButtonOK, &QPushButton::clicked, this, [this] { cxButtonOKClick(); });
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButtonMODIFICA, &QPushButton::clicked, this, [this] { cxButtonMODIFICAClick(); });
    // This also runs when FormShow sets the stored font. A change that arrives before the options
    // are loaded is dropped, because there is no record to edit.
    connect(cxDBFontNameComboBox1, &QFontComboBox::currentFontChanged, this,
            [this](const QFont &f) {
                TClientDataSet &o = fascicolo.ClientDataSetOPZIONI;
                if (!o.Active())
                    return;
                o.Edit();
                o.FieldByName(QStringLiteral("FASCICOLOFONTNAME"))->SetAsString(f.family());
                o.Post();
            });
    // Comes last because it sets the controls created above and needs their handlers connected.
    FormShow();
}

// Makes a check box tied to the option field cCampo. The name is copied into a QString captured by
// value, because the handler outlives this call.
QCheckBox *TStampaFascicoloForm::casella(const QString &cCaption, const char *cCampo)
{
    auto *box = new QCheckBox(cCaption);
    const QString cNome = QLatin1String(cCampo);
    // The option is posted at once: the dialog holds no pending edit.
    connect(box, &QCheckBox::toggled, this, [this, cNome](bool lValore) {
        // When FormShow ticks a box from its option the two already agree, so nothing is posted.
        // Only a real change reaches the dataset and refreshes the dependent controls.
        TClientDataSet &o = fascicolo.ClientDataSetOPZIONI;
        if (!o.Active() || o.FieldByName(cNome)->AsBoolean() == lValore)
            return;
        o.Edit();
        o.FieldByName(cNome)->SetAsBoolean(lValore);
        o.Post();
        abilita();
    });
    return box;
}

void TStampaFascicoloForm::FormShow()
{
    fascicolo.FormShow();
    const TClientDataSet &o = fascicolo.ClientDataSetOPZIONI;
    // The same pairs of box and field are given to casella in the constructor, so a new option
    // needs an entry in both places.
    const std::pair<QCheckBox *, const char *> caselle[] = {
        {cxDBCheckBoxSTAMPAFIRMAFSPZ, "STAMPAFIRMAFSPZ"},
        {cxDBCheckBoxSTAMPAATTESTAZIONE, "STAMPAATTESTAZIONE"},
        {cxDBCheckBoxALLEGATI, "FASCICOLOALLEGATI"},
        {cxDBCheckBoxDIVISORIO, "FASCICOLODIVISORI"},
        {cxDBCheckBoxSTAMPAFIRMAFSPZALLEGATI, "STAMPAFIRMAFSPZALLEGATI"}};
    for (const auto &[box, cCampo] : caselle) {
        const TField *f = o.FindField(QLatin1String(cCampo));
        // A field missing from the options file leaves its box unticked.
        box->setChecked(f && f->AsBoolean());
    }
    // With no font stored, the list keeps its own starting choice.
    const TField *font = o.FindField(QStringLiteral("FASCICOLOFONTNAME"));
    if (font && !font->AsString().isEmpty())
        cxDBFontNameComboBox1->setCurrentFont(QFont(font->AsString()));
    // Called directly, because the handlers above may have found nothing to change and so not have
    // called it.
    abilita();
}

// The controls form a chain: attachments enable the dividers, and dividers enable the signature
// box of the attachments. The last test reads the state set just before it, so the order matters.
// In format 2 the dividers are disabled even with attachments ticked, and the signature box with
// them. Disabling a box neither unticks it nor changes its option.
void TStampaFascicoloForm::abilita()
{
    cxButtonMODIFICA->setEnabled(cxDBCheckBoxSTAMPAATTESTAZIONE->isChecked());
    cxDBCheckBoxDIVISORIO->setEnabled(fascicolo.nFormatoStampa == 1 &&
                                      cxDBCheckBoxALLEGATI->isChecked());
    cxDBCheckBoxSTAMPAFIRMAFSPZALLEGATI->setEnabled(cxDBCheckBoxDIVISORIO->isEnabled() &&
                                                    cxDBCheckBoxDIVISORIO->isChecked());
}

void TStampaFascicoloForm::cxButtonOKClick()
{
    fascicolo.dDataStampa = cxDateEditDATASTAMPA->date();
    // After a failure only "Annulla" remains.
    cxButtonOK->setEnabled(false);
    // An exception skips accept and leaves the dialog open. The returned list is not looked at, so
    // the dialog also closes when the letterhead could not be read and no file was made.
    fascicolo.ButtonOKClick();
    accept();
}

void TStampaFascicoloForm::cxButtonMODIFICAClick()
{
    const QString cFile =
        QDir(fascicolo.fPraticaForm->cArchivioPath).filePath(QString::fromUtf8(kAttestazione));
    // Without an attestation file in the practice folder the button does nothing.
    if (!QFileInfo::exists(cFile))
        return;
    EseguiModificaTestiBase(cFile);
    // Set after the editor returns, whether or not the text was changed.
    fascicolo.fPraticaForm->lPraticaModificata = true;
}

// Blocks until the dialog closes. The dialog keeps a pointer to pratica, which must stay alive
// until then.
void EseguiStampaFascicolo(TPratica &pratica, int nFormatoStampa)
{
    TStampaFascicoloForm form(pratica, nFormatoStampa);
    form.exec();
}
