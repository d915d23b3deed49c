/*
 * Builds the tax wizard's two pages and carries data between their controls and one WizardCalcolo,
 * which holds the answers and works out the amounts. A choice in a combo box goes to the wizard,
 * and then the lists, answers and row visibility of all the questions are read back, because one
 * answer can change others. AvantiClick has the wizard evaluate the answers, shapes the result
 * rows and only then shows the second page. There a change of the taxable value, typed or proposed
 * by a calculator, goes to the wizard and the amounts come back. The flag fAggiornando separates
 * the window's own refilling from the user's choices.
 */
#include "calc/wizard_calcolo_form.h"

#include "calc/calcolo_valore_catastale.h"
#include "calc/editore_importo.h"
#include "calc/stampa_wizard_calcolo.h"
#include "common/messaggi.h"
#include "practice/fields/gestori_form.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

// The summary grid has the caption in column 0, the rate in 1, the percent sign in 2, the euro
// sign in 3 and the amount in 4. A wide caption spans columns 0 to 2 and so stops just before the
// euro sign.
constexpr int kColonnaAliquota = 1, kColonnaImporto = 4, kColonneDidascaliaLarga = 3;

// The title and description a wizard page shows above its controls.
QWidget *intestazionePagina(QWidget *parent, const QString &titolo, const QString &descrizione)
{
    auto *intestazione = new QFrame(parent);
    intestazione->setFrameShape(QFrame::StyledPanel);
    // The background role is painted only with auto-fill on; without it the panel would keep the
    // colour of the page.
    intestazione->setAutoFillBackground(true);
    intestazione->setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(intestazione);
    auto *t = new QLabel(titolo, intestazione);
    QFont grassetto = t->font();
    grassetto.setBold(true);
    t->setFont(grassetto);
    auto *d = new QLabel(descrizione, intestazione);
    d->setWordWrap(true);
    layout->addWidget(t);
    layout->addWidget(d);
    return intestazione;
}

// A rate is shown, not typed: read-only stops the user's edits, while setValue from
// mostraRiepilogo still works. Without focus, Tab and Enter pass over it.
QDoubleSpinBox *editoreAliquota(QWidget *parent)
{
    QDoubleSpinBox *spin = EditoreImporto(parent);
    // The spin box clamps to its range, so a rate above 100 would be displayed as 100.
    spin->setRange(0, 100);
    spin->setReadOnly(true);
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setMaximumWidth(60);
    return spin;
}

// Shares the read-only, unfocusable behaviour of the rate editor, but keeps the range and width
// that EditoreImporto gives, since amounts may exceed 100.
QDoubleSpinBox *editoreRisultato(QWidget *parent)
{
    QDoubleSpinBox *spin = EditoreImporto(parent);
    spin->setReadOnly(true);
    spin->setFocusPolicy(Qt::NoFocus);
    return spin;
}

QPushButton *pulsante(QWidget *parent, const QString &testo)
{
    auto *button = new QPushButton(testo, parent);
    // Enter moves to the next control here; no button takes it.
    button->setAutoDefault(false);
    // A focused auto-default or default button clicks itself on Enter, before the key can reach
    // the form's keyPressEvent.
    button->setDefault(false);
    return button;
}

// Gives the item texts in list order, so that comparing them with the wizard's list also notices a
// changed order. An empty combo box gives an empty list.
QStringList vociCombo(const QComboBox *combo)
{
    QStringList voci;
    for (int i = 0; i < combo->count(); ++i)
        voci << combo->itemText(i);
    return voci;
}

} // namespace

// The registered market-value calculator is fetched once, here. Both calculators are kept in
// members that can be replaced before their buttons are used.
TWizardCalcoloForm::TWizardCalcoloForm(QWidget *parent)
    : QDialog(parent), CalcoloValoreCatastale(&::EseguiCalcoloValoreCatastale),
      EseguiCalcoloValoreOMI(CalcoloValoreOMIRegistrato())
{
    setWindowTitle(QStringLiteral("Calcolo rapido imposte"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    dxWizardControlCALCOLO = new QStackedWidget(this);
    PaginaPARAMETRI = creaParametri();
    PaginaRIEPILOGO = creaRiepilogo();
    // The order of insertion sets the page numbers mostraPagina works with: 0 for the questions, 1
    // for the summary.
    dxWizardControlCALCOLO->addWidget(PaginaPARAMETRI);
    dxWizardControlCALCOLO->addWidget(PaginaRIEPILOGO);

    // Created after the pages, because the default tab order follows creation: Enter and Tab go
    // through the fields before they reach the buttons.
    btnIndietro = pulsante(this, QStringLiteral("&Indietro"));
    btnAvanti = pulsante(this, QStringLiteral("&Avanti"));
    btnChiudi = pulsante(this, QStringLiteral("&Chiudi"));
    btnStampa = pulsante(this, QStringLiteral("&Stampa"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton *b : {btnIndietro, btnAvanti, btnChiudi, btnStampa})
        pulsanti->addWidget(b);

    auto *separatore = new QFrame(this);
    separatore->setFrameShape(QFrame::HLine);
    separatore->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dxWizardControlCALCOLO);
    layout->addWidget(separatore);
    layout->addLayout(pulsanti);
    // The window follows its size hint, so it grows and shrinks as rows appear and vanish, and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PopupMenuSTAMPA = new QMenu(this);
    FormatoPDF1 = PopupMenuSTAMPA->addAction(QStringLiteral("Formato PDF"));
    FormatoXLS1 = PopupMenuSTAMPA->addAction(QStringLiteral("Formato XLS"));
    Chiudi1 = new QAction(QStringLiteral("Chiudi"), this);
    addAction(Chiudi1);
    // With this policy a right click on the window lists the actions added to it, here Chiudi1.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(btnIndietro, &QPushButton::clicked, this, &TWizardCalcoloForm::IndietroClick);
    connect(btnAvanti, &QPushButton::clicked, this, &TWizardCalcoloForm::AvantiClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnStampa, &QPushButton::clicked, this, &TWizardCalcoloForm::StampaClick);
    connect(FormatoPDF1, &QAction::triggered, this, &TWizardCalcoloForm::FormatoPDF1Click);
    connect(FormatoXLS1, &QAction::triggered, this, &TWizardCalcoloForm::FormatoXLS1Click);
    connect(Chiudi1, &QAction::triggered, this, &QDialog::reject);
    // This signal also fires when proponiValore sets the value, so typed and proposed values take
    // the same path to the wizard.
    connect(cxSpinEditIMPONIBILE, &QDoubleSpinBox::valueChanged, this,
            &TWizardCalcoloForm::cxSpinEditIMPONIBILEPropertiesEditValueChanged);
    connect(cxButtonVALORECATASTALE, &QPushButton::clicked, this,
            &TWizardCalcoloForm::cxButtonVALORECATASTALEClick);
    connect(cxButtonVALORENORMALE, &QPushButton::clicked, this,
            &TWizardCalcoloForm::cxButtonVALORENORMALEClick);

    InstallaGestoriForm(this);
    // The combo boxes are still empty at this point; this call gives them the wizard's opening
    // lists and answers.
    mostraDomande();
    mostraPagina(0);
}

QWidget *TWizardCalcoloForm::creaParametri()
{
    auto *pagina = new QWidget(this);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(intestazionePagina(
        pagina, QStringLiteral("Parametri atto"),
        QStringLiteral("Inserire i parametri necessari all'individuazione della tipologia di "
                       "imposte da versare e delle relative aliquote")));

    fFormDomande = new QFormLayout;
    // The order must match the enum Domanda, since the index is cast to it: index 2 is
    // Domanda::Cedente and must fill cxComboBoxTIPOCEDENTE. Double pointers let the loop assign
    // the named members.
    QComboBox **combo[kNumeroDomande] = {&cxComboBoxTIPOATTO,       &cxComboBoxTIPOBENE,
                                         &cxComboBoxTIPOCEDENTE,    &cxComboBoxULTIMAZIONE,
                                         &cxComboBoxREGIME,         &cxComboBoxTIPOCESSIONARIO,
                                         &cxImageComboBoxPARENTELA, &cxComboBoxAGEVOLAZIONI};
    for (int i = 0; i < kNumeroDomande; ++i) {
        const auto d = Domanda(i);
        auto *c = new QComboBox(pagina);
        c->setMinimumWidth(520);
        // The width does not depend on the items, so refilling a list with longer texts leaves the
        // page as wide as before.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto *didascalia = new QLabel(WizardCalcolo::Didascalia(d), pagina);
        didascalia->setBuddy(c);
        fFormDomande->addRow(didascalia, c);
        *combo[i] = fCombo[i] = c;
        // The question and the combo box are captured by value, because both are locals of the
        // loop and the slot runs long after it ends.
        connect(c, &QComboBox::currentIndexChanged, this, [this, d, c] { rispondi(d, c); });
    }
    layout->addLayout(fFormDomande);
    layout->addStretch();
    return pagina;
}

QWidget *TWizardCalcoloForm::creaRiepilogo()
{
    auto *pagina = new QWidget(this);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(intestazionePagina(
        pagina, QStringLiteral("Riepilogo imposte"),
        QStringLiteral("Inserire il valore imponibile sulla cui base calcolare le imposte da "
                       "versare")));

    fGrigliaRighe = new QGridLayout;
    // Each call makes a new label, since a widget can occupy only one place in a layout.
    const auto euro = [pagina] { return new QLabel(QStringLiteral("€"), pagina); };
    const auto percento = [pagina] { return new QLabel(QStringLiteral("%"), pagina); };

    cxSpinEditIMPONIBILE = EditoreImporto(pagina);
    fGrigliaRighe->addWidget(new QLabel(QStringLiteral("Valore imponibile:"), pagina), 0, 0, 1,
                             kColonneDidascaliaLarga);
    fGrigliaRighe->addWidget(euro(), 0, 3);
    fGrigliaRighe->addWidget(cxSpinEditIMPONIBILE, 0, kColonnaImporto);

    struct Editori {
        QDoubleSpinBox **aliquota, **importo;
    };
    // The order must match RigaImposta, whose values index this table, fRighe and the grid rows
    // alike.
    const Editori editori[kNumeroRighe] = {
        {&cxSpinEditALIQUOTADONAZIONE, &cxSpinEditIMPORTODONAZIONE},
        {&cxSpinEditALIQUOTAIVA, &cxSpinEditIMPORTOIVA},
        {&cxSpinEditALIQUOTAREGISTRO, &cxSpinEditIMPORTOREGISTRO},
        {&cxSpinEditALIQUOTAIPOTECARIA, &cxSpinEditIMPORTOIPOTECARIA},
        {&cxSpinEditALIQUOTACATASTALE, &cxSpinEditIMPORTOCATASTALE},
        {nullptr, &cxSpinEditIMPORTOBOLLO},
        {nullptr, &cxSpinEditTRIBUTI},
    };
    for (int i = 0; i < kNumeroRighe; ++i) {
        // Row 0 holds the taxable value, so result i sits on row i + 1: Donazione on 1,
        // Trascrizione on 7. The line follows on row 8 and the total on 9. mostraRiepilogo relies
        // on the same offset.
        const int riga = i + 1;
        RigaPagina &r = fRighe[i];
        r.didascalia = new QLabel(WizardCalcolo::Didascalia(RigaImposta(i)), pagina);
        // The new editor is stored both in its named member and in the row, so either one reaches
        // the same widget.
        r.aliquota =
            editori[i].aliquota ? (*editori[i].aliquota = editoreAliquota(pagina)) : nullptr;
        r.percento = r.aliquota ? percento() : nullptr;
        r.euro = euro();
        r.importo = *editori[i].importo = editoreRisultato(pagina);
        fGrigliaRighe->addWidget(r.didascalia, riga, 0, 1,
                                 r.aliquota ? 1 : kColonneDidascaliaLarga);
        if (r.aliquota) {
            fGrigliaRighe->addWidget(r.aliquota, riga, kColonnaAliquota);
            fGrigliaRighe->addWidget(r.percento, riga, 2);
        }
        fGrigliaRighe->addWidget(r.euro, riga, 3);
        fGrigliaRighe->addWidget(r.importo, riga, kColonnaImporto);
    }
    auto *linea = new QFrame(pagina);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    fGrigliaRighe->addWidget(linea, kNumeroRighe + 1, 0, 1, kColonnaImporto + 1);
    cxSpinEditTOTALE = editoreRisultato(pagina);
    auto *totale = new QLabel(QStringLiteral("Totale imposte:"), pagina);
    QFont grassetto = totale->font();
    grassetto.setBold(true);
    totale->setFont(grassetto);
    cxSpinEditTOTALE->setFont(grassetto);
    fGrigliaRighe->addWidget(totale, kNumeroRighe + 2, 0, 1, kColonneDidascaliaLarga);
    fGrigliaRighe->addWidget(euro(), kNumeroRighe + 2, 3);
    fGrigliaRighe->addWidget(cxSpinEditTOTALE, kNumeroRighe + 2, kColonnaImporto);
    fGrigliaRighe->setColumnMinimumWidth(kColonnaImporto, 140);
    // The empty row 10 takes the spare height, which keeps the rows above it together when the
    // help box is taller.
    fGrigliaRighe->setRowStretch(kNumeroRighe + 3, 1);

    auto *gruppo = new QGroupBox(QStringLiteral("Valore imponibile"), pagina);
    auto *gruppoLayout = new QVBoxLayout(gruppo);
    cxLabelAIUTO1 = new QLabel(gruppo);
    cxLabelAIUTO2 = new QLabel(gruppo);
    for (QLabel *aiuto : {cxLabelAIUTO1, cxLabelAIUTO2}) {
        aiuto->setWordWrap(true);
        gruppoLayout->addWidget(aiuto);
    }
    gruppoLayout->addStretch();
    cxButtonVALORECATASTALE = pulsante(gruppo, QStringLiteral("Calcolo valore catastale"));
    cxButtonVALORENORMALE = pulsante(gruppo, QStringLiteral("Calcolo valore normale"));
    gruppoLayout->addWidget(cxButtonVALORECATASTALE);
    gruppoLayout->addWidget(cxButtonVALORENORMALE);
    gruppo->setFixedWidth(300);

    auto *corpo = new QHBoxLayout;
    corpo->addLayout(fGrigliaRighe, 1);
    corpo->addWidget(gruppo);
    layout->addLayout(corpo);
    return pagina;
}

void TWizardCalcoloForm::rispondi(Domanda d, QComboBox *combo)
{
    // Filling a combo box changes its index, and Qt selects the first item added to an empty one.
    // Without this check that item would be recorded as an answer nobody gave.
    if (fAggiornando)
        return;
    // The text comes from the list the wizard supplied, so the result is not examined. With no
    // item selected the text is empty, which clears the answer.
    wizard.Rispondi(d, combo->currentText());
    mostraDomande();
}

void TWizardCalcoloForm::mostraDomande()
{
    // The flag returns to its former value on every way out of the function, an exception
    // included.
    const QScopedValueRollback guardia(fAggiornando, true);
    for (int i = 0; i < kNumeroDomande; ++i) {
        const auto d = Domanda(i);
        QComboBox *c = fCombo[i];
        // Refilled only when the list changed, so that an open list stays.
        if (vociCombo(c) != wizard.Voci(d)) {
            c->clear();
            c->addItems(wizard.Voci(d));
        }
        // Done even for an unchanged list, as the answer alone may differ. An answer not found
        // gives index -1, which leaves the box blank and undoes Qt's own choice of the first item.
        c->setCurrentIndex(c->findText(wizard.Risposta(d), Qt::MatchExactly));
        // Hides the caption together with the combo box and gives up the row's space.
        fFormDomande->setRowVisible(c, wizard.Visibile(d));
    }
}

// Printing is enabled only on the summary, which AvantiClick opens after a successful evaluation.
// Focus is set last, so it ends on the page's first field even if the button just clicked was
// disabled.
void TWizardCalcoloForm::mostraPagina(int pagina)
{
    dxWizardControlCALCOLO->setCurrentIndex(pagina);
    btnIndietro->setEnabled(pagina == 1);
    btnAvanti->setEnabled(pagina == 0);
    btnStampa->setEnabled(pagina == 1);
    if (pagina == 1)
        cxSpinEditIMPONIBILE->setFocus();
    else
        cxComboBoxTIPOATTO->setFocus();
}

void TWizardCalcoloForm::AvantiClick()
{
    const bool avanti = wizard.Avanti();
    // Comes before the test because Avanti can itself fill in the reliefs, and the combo boxes
    // must show that when the user goes back.
    mostraDomande();
    if (!avanti)
        return;
    // The rows are shaped while the first page is still in front, so the summary does not appear
    // with the previous deed's rates.
    mostraRiepilogo();
    mostraPagina(1);
}

void TWizardCalcoloForm::IndietroClick()
{
    // Only the page changes: answers and taxable value stay, and the next AvantiClick evaluates
    // them again.
    mostraPagina(0);
}

int TWizardCalcoloForm::ColonneDidascalia(RigaImposta r) const
{
    int riga = 0, colonna = 0, righe = 0, colonne = 0;
    // Reads the span from the grid itself, so it reports the layout in force. Bollo gives 3,
    // having been created without a rate; Registro gives 1 while its rate is shown.
    fGrigliaRighe->getItemPosition(fGrigliaRighe->indexOf(Riga(r).didascalia), &riga, &colonna,
                                   &righe, &colonne);
    return colonne;
}

void TWizardCalcoloForm::mostraRiepilogo()
{
    for (int i = 0; i < kNumeroRighe; ++i) {
        const auto r = RigaImposta(i);
        const RigaPagina &riga = fRighe[i];
        const bool visibile = wizard.RigaVisibile(r);
        // A hidden row must hide its rate too, whatever AliquotaVisibile says.
        const bool aliquota = visibile && wizard.AliquotaVisibile(r);
        for (QWidget *w :
             std::initializer_list<QWidget *>{riga.didascalia, riga.euro, riga.importo})
            w->setVisible(visibile);
        if (!riga.aliquota)
            continue;
        riga.aliquota->setValue(wizard.Aliquota(r));
        riga.aliquota->setVisible(aliquota);
        riga.percento->setVisible(aliquota);
        // A fixed amount: the caption takes the place of the rate.
        fGrigliaRighe->removeWidget(riga.didascalia);
        // The span is given when a widget is added, so changing it means taking the caption out
        // and adding it again.
        fGrigliaRighe->addWidget(riga.didascalia, i + 1, 0, 1,
                                 aliquota ? 1 : kColonneDidascaliaLarga);
    }
    const QStringList aiuti = wizard.TestiAiuto();
    // value() gives an empty string past the end of the list, so fewer than two texts leave a
    // label blank.
    cxLabelAIUTO1->setText(aiuti.value(0));
    cxLabelAIUTO2->setText(aiuti.value(1));
    cxButtonVALORENORMALE->setVisible(wizard.ValoreNormaleVisibile());
    cxButtonVALORENORMALE->setEnabled(bool(EseguiCalcoloValoreOMI));
    // Needed even when the taxable value is unchanged, since new answers can change the rates and
    // with them the amounts.
    mostraImporti();
}

void TWizardCalcoloForm::mostraImporti()
{
    // Setting these editors starts no further calculation, as their change signals are not
    // connected here. The total is taken from the wizard, not added up from the boxes.
    for (int i = 0; i < kNumeroRighe; ++i)
        fRighe[i].importo->setValue(wizard.Importo(RigaImposta(i)));
    cxSpinEditTOTALE->setValue(wizard.Totale());
}

void TWizardCalcoloForm::cxSpinEditIMPONIBILEPropertiesEditValueChanged()
{
    wizard.SetImponibile(cxSpinEditIMPONIBILE->value());
    mostraImporti();
}

void TWizardCalcoloForm::proponiValore(double valore, const QString &domanda)
{
    // A value of 0 or less ends here without a question. For 150000 the user is asked, and a yes
    // sets the box, whose change signal recomputes the rows.
    if (valore > 0 && DomandaSiNo(domanda, platform::Button::Yes))
        cxSpinEditIMPONIBILE->setValue(valore);
}

void TWizardCalcoloForm::cxButtonVALORECATASTALEClick()
{
    // The first-home flag is read at the click, so it reflects the answers of the deed now on
    // show. The member must hold a function, since calling an empty std::function throws.
    proponiValore(CalcoloValoreCatastale(wizard.PrimaCasa(), 1),
                  QStringLiteral("Inserire il valore imponibile risultante dal calcolo del valore "
                                 "catastale?"));
}

void TWizardCalcoloForm::cxButtonVALORENORMALEClick()
{
    // The button is disabled without a calculator, but this method is public and can be called
    // directly.
    if (!EseguiCalcoloValoreOMI)
        return;
    proponiValore(EseguiCalcoloValoreOMI(nullptr, true),
                  QStringLiteral("Inserire il valore imponibile risultante dal calcolo del valore "
                                 "normale?"));
}

QPoint TWizardCalcoloForm::PosizioneMenuStampa() const
{
    // Measured from the bottom right corner of the client area: at 900 by 500 the point is (730,
    // 489), then converted to screen coordinates. It follows the window as its size changes.
    return mapToGlobal(QPoint(width() - 170, height() - 11));
}

void TWizardCalcoloForm::StampaClick()
{
    // popup returns at once; the chosen format arrives later through the action's triggered
    // signal.
    PopupMenuSTAMPA->popup(PosizioneMenuStampa());
}

void TWizardCalcoloForm::FormatoPDF1Click()
{
    StampaWizardCalcoloPDF(wizard);
}

void TWizardCalcoloForm::FormatoXLS1Click()
{
    EsportaCalcoloXLS(wizard);
}

void TWizardCalcoloForm::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main key and Key_Enter the keypad's. Both are consumed here, because
    // QDialog would use them to press a default button. Other keys go on to QDialog, so Escape
    // still closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EseguiWizardCalcolo()
{
    // The window has no parent, so this pointer is its only owner. exec blocks until the window
    // closes, and then the form and its wizard are destroyed together.
    auto form = std::make_unique<TWizardCalcoloForm>();
    form->exec();
}
