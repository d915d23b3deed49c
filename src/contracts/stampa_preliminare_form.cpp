/*
 * Shows a modal dialog over a TStampaPreliminare, which holds the print parameters, and starts the
 * print from it. The constructor fills the controls from the parameters before it connects any
 * signal, so loading writes nothing back. After that a change goes through scrivi into
 * ClientDataSetPARAMETRI and is posted at once, except the PDF/A choice, which sets a member of
 * the print object. The "Annulla" button undoes none of these posts. An exception thrown while
 * printing waits in Errore until EseguiStampaPreliminare rethrows it after exec has returned, so
 * it does not cross Qt's event loop.
 */
#include "contracts/stampa_preliminare_form.h"

#include "contracts/stampa_preliminare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// 0x00BBGGRR values of the colour box.
struct Colore {
    int nValore;
    const char *cNome;
};
constexpr Colore kColori[] = {
    {0xC0C0C0, "Argento"}, {0x808080, "Grigio"}, {0x000000, "Nero"},      {0x0000FF, "Rosso"},
    {0x008000, "Verde"},   {0xFF0000, "Blu"},    {0x800000, "Blu scuro"}, {0x808000, "Verde acqua"},
};

QColor daValore(int nValore)
{
    // The lowest byte is red: 0x800000 gives red 0, green 0, blue 128, the "Blu scuro" of the
    // table.
    return QColor(nValore & 0xFF, (nValore >> 8) & 0xFF, (nValore >> 16) & 0xFF);
}

QIcon campione(int nValore)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(daValore(nValore));
    return QIcon(pixmap);
}

} // namespace

TStampaPreliminareForm::TStampaPreliminareForm(TStampaPreliminare &stampa, QWidget *parent)
    : QDialog(parent), fStampa(stampa)
{
    fStampa.FormShow();
    setWindowTitle(fStampa.Caption());
    const TDataSet &parametri = fStampa.ClientDataSetPARAMETRI;
    const auto valore = [&parametri](const char *campo) {
        return parametri.FieldByName(QLatin1String(campo));
    };

    GroupFINCATURE = new QGroupBox(QStringLiteral("Fincature"), this);
    // The controls of the groups are created without a parent. Adding them to the layout of their
    // group box gives them one, and the box then deletes them.
    cxDBCheckBoxFINCATURE = new QCheckBox(QStringLiteral("Stampa fincature protocollo"));
    cxDBCheckBoxFINCATUREDISPARI = new QCheckBox(QStringLiteral("Stampa fincature alternate"));
    cxDBColorComboBoxFINCATURECOLORE = new QComboBox;
    const int nColore = valore("FINCATURECOLORE")->AsInteger();
    for (const Colore &c : kColori)
        cxDBColorComboBoxFINCATURECOLORE->addItem(campione(c.nValore), QString::fromUtf8(c.cNome),
                                                  c.nValore);
    // A stored colour that is not in kColori gets an entry of its own. Without it findData would
    // return -1 below and the box would show no selection.
    if (cxDBColorComboBoxFINCATURECOLORE->findData(nColore) < 0)
        cxDBColorComboBoxFINCATURECOLORE->addItem(campione(nColore), QStringLiteral("Personale"),
                                                  nColore);
    cxDBColorComboBoxFINCATURECOLORE->setCurrentIndex(
        cxDBColorComboBoxFINCATURECOLORE->findData(nColore));
    auto *etichettaColore = new QLabel(QStringLiteral("Colore:"));
    auto *fincature = new QGridLayout(GroupFINCATURE);
    fincature->addWidget(cxDBCheckBoxFINCATURE, 0, 0, 1, 2);
    fincature->addWidget(cxDBCheckBoxFINCATUREDISPARI, 1, 0, 1, 2);
    fincature->addWidget(etichettaColore, 2, 0);
    fincature->addWidget(cxDBColorComboBoxFINCATURECOLORE, 2, 1);

    GroupCARATTERE = new QGroupBox(QStringLiteral("Carattere"), this);
    cxDBFontNameComboBox1 = new QFontComboBox;
    cxDBFontNameComboBox1->setFontFilters(QFontComboBox::ScalableFonts);
    cxDBFontNameComboBox1->setCurrentFont(QFont(fStampa.FontName()));
    // The stored name, also when the system draws it with a substitute.
    cxDBFontNameComboBox1->setEditText(fStampa.FontName());
    cxDBSpinEdit1 = new QSpinBox;
    // The range comes before the value, because QSpinBox clamps what it is given: a stored 80
    // shows as 72. The parameter itself stays as stored until the user changes the box.
    cxDBSpinEdit1->setRange(4, 72);
    cxDBSpinEdit1->setValue(fStampa.FontSize());
    auto *carattere = new QFormLayout(GroupCARATTERE);
    carattere->addRow(QStringLiteral("Nome:"), cxDBFontNameComboBox1);
    carattere->addRow(QStringLiteral("Dimensione:"), cxDBSpinEdit1);

    GroupALTREOPZIONI = new QGroupBox(QStringLiteral("Altre opzioni"), this);
    cxDBCheckBoxSTAMPANUMEROPAGINE = new QCheckBox(QStringLiteral("Stampa numero di pagina"));
    cxDBCheckBoxSTAMPAPDFA = new QCheckBox(QStringLiteral("Salva file in formato PDF/A"));
    auto *altre = new QVBoxLayout(GroupALTREOPZIONI);
    altre->addWidget(cxDBCheckBoxSTAMPANUMEROPAGINE);
    altre->addWidget(cxDBCheckBoxSTAMPAPDFA);

    // An empty value shows as unchecked.
    cxDBCheckBoxFINCATURE->setChecked(fStampa.Parametro("FINCATURE"));
    cxDBCheckBoxFINCATUREDISPARI->setChecked(fStampa.Parametro("FINCATUREDISPARI"));
    cxDBCheckBoxSTAMPANUMEROPAGINE->setChecked(fStampa.Parametro("STAMPANUMEROPAGINE"));
    cxDBCheckBoxSTAMPAPDFA->setChecked(fStampa.lStampaPDFA);

    cxButtonSTAMPA = new QPushButton(fStampa.CaptionPulsante());
    cxButtonANNULLA = new QPushButton(QStringLiteral("Annulla"));
    cxButtonSTAMPA->setDefault(true);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonSTAMPA);
    pulsanti->addWidget(cxButtonANNULLA);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupFINCATURE);
    layout->addWidget(GroupCARATTERE);
    layout->addWidget(GroupALTREOPZIONI);
    layout->addStretch();
    layout->addLayout(pulsanti);

    // Formats 3 and 5 keep only the first box of the ruled lines group, formats 2 and 4 hide the
    // whole group, and the other options appear for format 1 alone. Hidden controls have still
    // been loaded, and hiding them writes nothing to the parameters.
    const int nFormato = fStampa.nFormatoStampa;
    if (nFormato == 3 || nFormato == 5) {
        cxDBCheckBoxFINCATUREDISPARI->hide();
        cxDBColorComboBoxFINCATURECOLORE->hide();
        etichettaColore->hide();
    }
    GroupFINCATURE->setVisible(nFormato != 2 && nFormato != 4);
    GroupALTREOPZIONI->setVisible(nFormato == 1);
    // Called by hand, because the setChecked calls above ran before toggled was connected.
    aggiornaAbilitazione();

    connect(cxDBCheckBoxFINCATURE, &QCheckBox::toggled, this, [this](bool on) {
        scrivi("FINCATURE", on);
        aggiornaAbilitazione();
    });
    connect(cxDBCheckBoxFINCATUREDISPARI, &QCheckBox::toggled, this,
            [this](bool on) { scrivi("FINCATUREDISPARI", on); });
    // The item's data, the colour value, is written and not its index, so the order of kColori can
    // change without altering the meaning of stored parameters.
    connect(cxDBColorComboBoxFINCATURECOLORE, &QComboBox::currentIndexChanged, this,
            [this] { scrivi("FINCATURECOLORE", cxDBColorComboBoxFINCATURECOLORE->currentData()); });
    connect(cxDBFontNameComboBox1, &QFontComboBox::currentFontChanged, this,
            [this](const QFont &font) { scrivi("FONTNAME", font.family()); });
    connect(cxDBSpinEdit1, &QSpinBox::valueChanged, this,
            [this](int size) { scrivi("FONTSIZE", size); });
    connect(cxDBCheckBoxSTAMPANUMEROPAGINE, &QCheckBox::toggled, this,
            [this](bool on) { scrivi("STAMPANUMEROPAGINE", on); });
    connect(cxDBCheckBoxSTAMPAPDFA, &QCheckBox::toggled, this,
            [this](bool on) { fStampa.lStampaPDFA = on; });
    connect(cxButtonSTAMPA, &QPushButton::clicked, this,
            &TStampaPreliminareForm::cxButtonSTAMPAClick);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

// The alternate lines and the colour depend on the ruled lines box. Disabling them leaves their
// values as they are, so they come back unchanged when the box is ticked again.
void TStampaPreliminareForm::aggiornaAbilitazione()
{
    const bool lFincature = cxDBCheckBoxFINCATURE->isChecked();
    cxDBCheckBoxFINCATUREDISPARI->setEnabled(lFincature);
    cxDBColorComboBoxFINCATURECOLORE->setEnabled(lFincature);
}

// An empty table first gets its row through Append, and a table in browse state is put in edit.
// One that is already being edited is left so, and the Post then saves its pending changes too.
void TStampaPreliminareForm::scrivi(const char *campo, const QVariant &valore)
{
    TDataSet &parametri = fStampa.ClientDataSetPARAMETRI;
    if (parametri.IsEmpty())
        parametri.Append();
    else if (parametri.State() == dsBrowse)
        parametri.Edit();
    parametri.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    parametri.Post();
}

// The dialog closes with accept even after an error: the caller looks at Errore only after an
// accepted dialog, so a reject here would lose the exception. The button is disabled meanwhile, so
// that it cannot start a second print during the first.
void TStampaPreliminareForm::cxButtonSTAMPAClick()
{
    cxButtonSTAMPA->setEnabled(false);
    try {
        fStampa.cxButtonSTAMPAClick();
    } catch (...) {
        Errore = std::current_exception();
    }
    cxButtonSTAMPA->setEnabled(true);
    accept();
}

// Returns the page count for format 1 only. The result is 0 for other formats and for a cancelled
// dialog, so 0 alone does not tell the two apart. The form is declared after the print object
// because it keeps a reference to it and must be destroyed first.
int EseguiStampaPreliminare(TPratica &pratica, int nFormatoStampa, int nTipo)
{
    TStampaPreliminare stampa(pratica, nFormatoStampa, nTipo);
    stampa.nTotalePaginePDF = 0;
    TStampaPreliminareForm form(stampa);
    if (form.exec() != QDialog::Accepted)
        return 0;
    if (form.Errore)
        std::rethrow_exception(form.Errore);
    return nFormatoStampa == 1 ? stampa.nTotalePaginePDF : 0;
}
