/*
 * Drives the wizard's window as a user would, choosing items, clicking buttons and sending keys,
 * then reads the widgets back. The first page gathers the answers, Avanti checks them and shows
 * the second page, where a taxable value typed or taken from a calculator updates the amounts at
 * once. Dialogs are answered from a script that must be filled before the click that raises them.
 * Calculators and main window commands are registered globally, so tests that register them also
 * clear them.
 */
#include "calc/wizard_calcolo_form.h"

#include "calc/calcolo_valore_catastale.h"
#include "calc/registra_calcoli.h"
#include "common/comandi_principali.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/hooks/calcoli_pratica.h"

#include "quando_modale.h"
#include "righe_pdf.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace
{

// These must equal the combo items exactly, since scegli looks them up by text.
const QString ABIT = QStringLiteral("IMMOBILI A DESTINAZIONE ABITATIVA E PERTINENZE");
const QString STRUM = QStringLiteral("IMMOBILI STRUMENTALI");
const QString PRIV = QStringLiteral("PRIVATO");
const QString ALTIMP = QStringLiteral("ALTRE IMPRESE");
const QString IMP = QStringLiteral("IMPRESA");
const QString OPZ = QStringLiteral("PRESENZA OPZIONE PER REGIME I.V.A.");
const QString PC = QStringLiteral("PRIMA CASA");
const QString NESSUNA = QStringLiteral("NESSUNA AGEVOLAZIONE");

class WizardFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window is shown and made active because keyboard focus, which one test follows from
        // control to control, needs an active window.
        form.show();
        QApplication::setActiveWindow(&form);
    }
    // The registered market value calculator is global: without this reset it would reach later
    // tests, and one of them expects its button disabled.
    void TearDown() override { RegistraCalcoloValoreOMI({}); }

    // Picks the item in the combo box, as the user does.
    void scegli(QComboBox *combo, const QString &testo)
    {
        // findText gives -1 for a text not in the list. Stopping there matters, since
        // setCurrentIndex(-1) would quietly clear the choice.
        const int indice = combo->findText(testo);
        ASSERT_GE(indice, 0) << testo.toStdString();
        combo->setCurrentIndex(indice);
    }
    // Follows the order of the questions, as an earlier answer can decide which later ones are
    // shown.
    void primaCasaDaPrivato()
    {
        scegli(form.cxComboBoxTIPOBENE, ABIT);
        scegli(form.cxComboBoxTIPOCEDENTE, PRIV);
        scegli(form.cxComboBoxTIPOCESSIONARIO, PRIV);
        scegli(form.cxComboBoxAGEVOLAZIONI, PC);
    }
    int pagina() const { return form.dxWizardControlCALCOLO->currentIndex(); }
    // Asks whether the widget would show within the form, so it also works on a form never shown.
    // Widgets on the page not current count as hidden, so a row can be checked only while its page
    // is open.
    bool mostrata(QWidget *w) const { return w->isVisibleTo(&form); }

    platform::ScriptedDialogService dialoghi;
    platform::ScopedDialogService guardia{dialoghi};
    // Declared after the scripted service, so the service is in place while the form is built and
    // is still there when it is destroyed.
    TWizardCalcoloForm form;
};

TEST_F(WizardFormTest, TwoPagesWithTheirButtonsAndNoHelp)
{
    QStringList pulsanti;
    for (const QPushButton *b : form.findChildren<QPushButton *>())
        if (b->parentWidget() == &form)
            pulsanti << b->text();
    EXPECT_EQ(pulsanti, QStringList({"&Indietro", "&Avanti", "&Chiudi", "&Stampa"}));
    EXPECT_EQ(form.dxWizardControlCALCOLO->count(), 2);
    EXPECT_EQ(pagina(), 0);
    EXPECT_FALSE(form.btnIndietro->isEnabled());
    EXPECT_FALSE(form.btnStampa->isEnabled());
    const auto testi = [](const QWidget *pagina) {
        QStringList t;
        for (const QLabel *l : pagina->findChildren<QLabel *>())
            t << l->text();
        return t;
    };
    // Requires at least these texts, so other labels may be added to the page without failing
    // here.
    EXPECT_THAT(testi(form.PaginaPARAMETRI),
                testing::IsSupersetOf({"Parametri atto",
                                       "Inserire i parametri necessari all'individuazione della "
                                       "tipologia di imposte da versare e delle relative "
                                       "aliquote"}));
    EXPECT_THAT(testi(form.PaginaRIEPILOGO),
                testing::IsSupersetOf({"Riepilogo imposte",
                                       "Inserire il valore imponibile sulla cui base calcolare "
                                       "le imposte da versare",
                                       "Valore imponibile:", "Totale imposte:"}));
    EXPECT_EQ(form.cxComboBoxTIPOATTO->currentText(), "COMPRAVENDITA");
    EXPECT_FALSE(mostrata(form.cxComboBoxULTIMAZIONE));
    EXPECT_FALSE(mostrata(form.cxImageComboBoxPARENTELA));
    EXPECT_TRUE(mostrata(form.cxComboBoxTIPOBENE));
    QStringList parentele;
    for (int i = 0; i < form.cxImageComboBoxPARENTELA->count(); ++i)
        parentele << form.cxImageComboBoxPARENTELA->itemText(i);
    // Row 0 is the kinship that the donation test picks by index, so the order of this list
    // matters.
    EXPECT_EQ(parentele.size(), 4);
    EXPECT_EQ(parentele.value(1), "FRATELLO O SORELLA");
}

TEST_F(WizardFormTest, AvantiStaysOnAMissingAnswerAndShowsTheTaxesOtherwise)
{
    // One OK for the message about the missing answer; a click that raised no message would leave
    // it unused.
    dialoghi.press(platform::Button::OK);
    form.btnAvanti->click();
    EXPECT_EQ(pagina(), 0);
    ASSERT_EQ(dialoghi.messages().size(), 1);
    EXPECT_EQ(dialoghi.messages()[0].message.text,
              "Indicare la tipologia del bene oggetto del trasferimento.");

    primaCasaDaPrivato();
    form.btnAvanti->click();
    ASSERT_EQ(pagina(), 1);
    EXPECT_TRUE(form.btnStampa->isEnabled());
    EXPECT_TRUE(form.btnIndietro->isEnabled());
    EXPECT_FALSE(form.btnAvanti->isEnabled());

    // Setting the value recalculates without another click. 2% of 40.000 is 800, raised to the
    // least amount of 1.000; with 50 and 50 the total is 1.100.
    form.cxSpinEditIMPONIBILE->setValue(40000);
    EXPECT_EQ(form.cxSpinEditIMPORTOREGISTRO->value(), 1000);
    EXPECT_EQ(form.cxSpinEditIMPORTOIPOTECARIA->value(), 50);
    EXPECT_EQ(form.cxSpinEditIMPORTOCATASTALE->value(), 50);
    EXPECT_EQ(form.cxSpinEditTOTALE->value(), 1100);
    EXPECT_EQ(form.cxSpinEditALIQUOTAREGISTRO->value(), 2);
    // The text shows the Italian format, which value() cannot tell.
    EXPECT_EQ(form.cxSpinEditTOTALE->text(), "1.100,00");

    // The rows shown, and a fixed amount's caption over its hidden rate.
    using R = RigaImposta;
    for (R r : {R::Donazione, R::IVA, R::Bollo, R::Trascrizione})
        EXPECT_FALSE(mostrata(form.Riga(r).importo)) << int(r);
    for (R r : {R::Registro, R::Ipotecaria, R::Catastale})
        EXPECT_TRUE(mostrata(form.Riga(r).importo)) << int(r);
    EXPECT_TRUE(mostrata(form.cxSpinEditALIQUOTAREGISTRO));
    // With its rate shown the caption takes one column; without it, it stretches to three, over
    // the places of the rate and the percent sign.
    EXPECT_EQ(form.ColonneDidascalia(R::Registro), 1);
    EXPECT_FALSE(mostrata(form.cxSpinEditALIQUOTAIPOTECARIA));
    EXPECT_FALSE(mostrata(form.Riga(R::Ipotecaria).percento));
    EXPECT_EQ(form.ColonneDidascalia(R::Ipotecaria), 3);
    EXPECT_TRUE(dialoghi.allAnswered());
}

TEST_F(WizardFormTest, IndietroKeepsTheAnswersAndAvantiEvaluatesThemAgain)
{
    primaCasaDaPrivato();
    form.btnAvanti->click();
    // 2% of 200.000 is 4.000, above the least amount, so the change of rate to 9% shows in full as
    // 18.000.
    form.cxSpinEditIMPONIBILE->setValue(200000);
    EXPECT_EQ(form.cxSpinEditIMPORTOREGISTRO->value(), 4000);

    form.btnIndietro->click();
    EXPECT_EQ(pagina(), 0);
    EXPECT_EQ(form.cxComboBoxTIPOBENE->currentText(), ABIT);
    EXPECT_EQ(form.cxComboBoxAGEVOLAZIONI->currentText(), PC);
    // Nothing is recalculated for this answer until Avanti is clicked again; the checks come after
    // that click.
    scegli(form.cxComboBoxAGEVOLAZIONI, NESSUNA);
    form.btnAvanti->click();
    EXPECT_EQ(form.cxSpinEditALIQUOTAREGISTRO->value(), 9);
    EXPECT_EQ(form.cxSpinEditIMPORTOREGISTRO->value(), 18000) << "the value typed is kept";

    // A sale to a company with VAT: its row shows again, its rate beside.
    form.btnIndietro->click();
    scegli(form.cxComboBoxTIPOBENE, STRUM);
    scegli(form.cxComboBoxTIPOCEDENTE, ALTIMP);
    EXPECT_TRUE(mostrata(form.cxComboBoxREGIME));
    scegli(form.cxComboBoxREGIME, OPZ);
    scegli(form.cxComboBoxTIPOCESSIONARIO, IMP);
    form.btnAvanti->click();
    EXPECT_EQ(form.cxComboBoxAGEVOLAZIONI->currentText(), NESSUNA) << "taken by default";
    // Checked after Avanti, when the second page is current again. VAT at 22% of 200.000 is
    // 44.000.
    EXPECT_TRUE(mostrata(form.cxSpinEditALIQUOTAIVA));
    EXPECT_EQ(form.cxSpinEditIMPORTOIVA->value(), 44000);
    EXPECT_TRUE(mostrata(form.cxSpinEditALIQUOTAIPOTECARIA));
    EXPECT_EQ(form.ColonneDidascalia(RigaImposta::Ipotecaria), 1);
    // The mortgage tax now has a rate and the registration tax a fixed amount, so the spans are
    // the reverse of those in the first home sale.
    EXPECT_EQ(form.ColonneDidascalia(RigaImposta::Registro), 3);
    EXPECT_TRUE(mostrata(form.cxSpinEditTRIBUTI));
}

TEST_F(WizardFormTest, ADonationShowsItsRowsAndTextsWithoutTheMarketValue)
{
    // With a calculator registered, the market value button can be hidden only because of the
    // donation, not for want of a calculator.
    RegistraCalcoloValoreOMI([](TPratica *, bool) { return 0.0; });
    // Built after the registration; the fixture's form already existed by then.
    TWizardCalcoloForm conOMI;
    scegli(conOMI.cxComboBoxTIPOATTO, QStringLiteral("DONAZIONE"));
    EXPECT_FALSE(conOMI.cxComboBoxTIPOBENE->isVisibleTo(&conOMI));
    EXPECT_TRUE(conOMI.cxImageComboBoxPARENTELA->isVisibleTo(&conOMI));
    conOMI.cxImageComboBoxPARENTELA->setCurrentIndex(0);
    conOMI.btnAvanti->click();
    // 4% applies to the 200.000 beyond 1.000.000, which gives 8.000.
    conOMI.cxSpinEditIMPONIBILE->setValue(1200000);
    EXPECT_EQ(conOMI.cxSpinEditALIQUOTADONAZIONE->value(), 4);
    EXPECT_EQ(conOMI.cxSpinEditIMPORTODONAZIONE->value(), 8000);
    EXPECT_EQ(conOMI.cxSpinEditTOTALE->value(), 44320);
    EXPECT_TRUE(conOMI.cxLabelAIUTO1->text().startsWith("Il valore imponibile è costituito"));
    EXPECT_FALSE(conOMI.cxButtonVALORENORMALE->isVisibleTo(&conOMI));
    EXPECT_TRUE(conOMI.cxButtonVALORECATASTALE->isVisibleTo(&conOMI));
}

TEST_F(WizardFormTest, EnterMovesToTheNextControlWithoutPressingAButton)
{
    form.cxComboBoxTIPOATTO->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.cxComboBoxTIPOATTO);
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once, so the focus can be read on the next line.
    QApplication::sendEvent(form.cxComboBoxTIPOATTO, &invio);
    EXPECT_EQ(QApplication::focusWidget(), form.cxComboBoxTIPOBENE);

    form.btnAvanti->setFocus();
    QKeyEvent invioPulsante(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.btnAvanti, &invioPulsante);
    // No question has been answered, so a real press of Avanti would have raised the missing
    // answer message. An empty record shows that Return only moved the focus.
    EXPECT_TRUE(dialoghi.asked().isEmpty()) << "\"&Avanti\" was not pressed";
    EXPECT_NE(QApplication::focusWidget(), form.btnAvanti);
    EXPECT_EQ(pagina(), 0);
}

TEST_F(WizardFormTest, ThePopupItemAndChiudiCloseTheWizard)
{
    // Under this policy the context menu is made of the widget's own actions, so Chiudi1 must be
    // among them to appear.
    EXPECT_EQ(form.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(form.actions().contains(form.Chiudi1));
    EXPECT_EQ(form.Chiudi1->text(), "Chiudi");
    form.Chiudi1->trigger();
    EXPECT_FALSE(form.isVisible());

    // A second window, because the first is already closed.
    TWizardCalcoloForm altro;
    altro.show();
    altro.btnChiudi->click();
    EXPECT_FALSE(altro.isVisible());
}

TEST_F(WizardFormTest, StampaOpensItsMenuNearTheLowerRightCorner)
{
    primaCasaDaPrivato();
    form.btnAvanti->click();
    // Moved before the expected point is worked out, since mapToGlobal depends on where the window
    // stands.
    form.move(20, 20);
    const QPoint atteso = form.mapToGlobal(QPoint(form.width() - 170, form.height() - 11));
    EXPECT_EQ(form.PosizioneMenuStampa(), atteso);
    form.btnStampa->click();
    // The click has returned with the menu still open, so the menu must not be run in a blocking
    // way; otherwise the test would hang here.
    ASSERT_TRUE(form.PopupMenuSTAMPA->isVisible());
    EXPECT_EQ(form.PopupMenuSTAMPA->pos(), atteso);
    QStringList voci;
    for (const QAction *a : form.PopupMenuSTAMPA->actions())
        voci << a->text();
    EXPECT_EQ(voci, QStringList({"Formato PDF", "Formato XLS"}));
    form.PopupMenuSTAMPA->hide();
}

TEST_F(WizardFormTest, TheCadastralValueIsTakenOnlyWhenConfirmed)
{
    std::vector<std::pair<bool, int>> chiamate;
    double valore = 0;
    // Replaces the cadastral dialog with a function that records its arguments and returns the
    // value of the moment, captured by reference so that each step can change it.
    form.CalcoloValoreCatastale = [&](bool lPrimaCasa, int nTipoContratto) {
        chiamate.push_back({lPrimaCasa, nTipoContratto});
        return valore;
    };
    primaCasaDaPrivato();
    form.btnAvanti->click();
    form.cxSpinEditIMPONIBILE->setValue(40000);
    const QString domanda = QStringLiteral(
        "Inserire il valore imponibile risultante dal calcolo del valore catastale?");

    // Nothing computed: nothing is asked.
    form.cxButtonVALORECATASTALE->click();
    EXPECT_TRUE(dialoghi.asked().isEmpty());
    // Declined.
    valore = 65000;
    dialoghi.press(platform::Button::No);
    form.cxButtonVALORECATASTALE->click();
    EXPECT_EQ(form.cxSpinEditIMPONIBILE->value(), 40000);
    // Confirmed: the taxes follow.
    dialoghi.press(platform::Button::Yes);
    form.cxButtonVALORECATASTALE->click();
    EXPECT_EQ(form.cxSpinEditIMPONIBILE->value(), 65000);
    // 2% of 65.000 is 1.300, above the least amount of 1.000, so the change is visible.
    EXPECT_EQ(form.cxSpinEditIMPORTOREGISTRO->value(), 1300);

    ASSERT_EQ(dialoghi.messages().size(), 2);
    EXPECT_EQ(dialoghi.messages()[0].message.text, domanda);
    EXPECT_EQ(dialoghi.messages()[0].captions(), QStringList({"&Sì", "&No"}));
    // Three clicks called the calculator three times, though just two led to a question. The first
    // argument is true because PRIMA CASA was chosen.
    EXPECT_EQ(chiamate, (std::vector<std::pair<bool, int>>{{true, 1}, {true, 1}, {true, 1}}));
}

TEST_F(WizardFormTest, TheCadastralValueButtonOpensItsDialogForAFirstHomeSale)
{
    primaCasaDaPrivato();
    form.btnAvanti->click();
    bool primaCasa = false;
    int tipoContratto = 0;
    // Set up before the click, because the click does not return until the modal dialog closes.
    // The values are copied out here, while the dialog still exists.
    quandoModale<TCalcoloValoreCatastaleForm>([&](TCalcoloValoreCatastaleForm &dialogo) {
        primaCasa = dialogo.lPrimaCasa;
        tipoContratto = dialogo.nTipoContratto;
        dialogo.cxButtonANNULLA->click();
    });
    form.cxButtonVALORECATASTALE->click();
    EXPECT_TRUE(primaCasa);
    EXPECT_EQ(tipoContratto, 1);
    EXPECT_TRUE(dialoghi.asked().isEmpty()) << "a cancelled dialog offers nothing";
}

TEST_F(WizardFormTest, TheMarketValueNeedsItsRegisteredCalculator)
{
    primaCasaDaPrivato();
    form.btnAvanti->click();
    EXPECT_TRUE(mostrata(form.cxButtonVALORENORMALE));
    // Without a calculator the button stays in view but cannot be pressed.
    EXPECT_FALSE(form.cxButtonVALORENORMALE->isEnabled());

    std::vector<std::pair<TPratica *, bool>> chiamate;
    RegistraCalcoloValoreOMI([&chiamate](TPratica *pratica, bool lConferma) {
        chiamate.push_back({pratica, lConferma});
        return 150000.0;
    });
    TWizardCalcoloForm conOMI;
    // No answer is given for the tax relief, and the second page is still reached.
    scegli(conOMI.cxComboBoxTIPOBENE, ABIT);
    scegli(conOMI.cxComboBoxTIPOCEDENTE, PRIV);
    scegli(conOMI.cxComboBoxTIPOCESSIONARIO, PRIV);
    conOMI.btnAvanti->click();
    ASSERT_TRUE(conOMI.cxButtonVALORENORMALE->isEnabled());
    dialoghi.press(platform::Button::Yes);
    conOMI.cxButtonVALORENORMALE->click();
    EXPECT_EQ(conOMI.cxSpinEditIMPONIBILE->value(), 150000);
    ASSERT_EQ(chiamate.size(), 1u);
    // The wizard is not tied to a practice, so the calculator receives a null pointer and must be
    // able to work without one.
    EXPECT_EQ(chiamate[0], (std::pair<TPratica *, bool>{nullptr, true}));
    EXPECT_EQ(dialoghi.messages().value(0).message.text,
              "Inserire il valore imponibile risultante dal calcolo del valore normale?");
}

TEST(WizardCalcoloRegistrato, TheMainWindowReachesTheWizardThroughTheCalculations)
{
    RegistraCalcoli();
    // Takes a copy of the registered command, and the next line makes sure it is set, since
    // calling an empty std::function throws.
    const std::function<void()> comando = DialoghiPrincipaliRegistrati().EseguiWizardCalcolo;
    ASSERT_TRUE(comando);
    bool aperto = false;
    // Arranged before comando runs, as the wizard opens modally and something has to close it. The
    // flag proves that it did open.
    quandoModale<TWizardCalcoloForm>([&aperto](TWizardCalcoloForm &form) {
        aperto = true;
        form.btnChiudi->click();
    });
    comando();
    EXPECT_TRUE(aperto);
    // Both registries are global and no fixture clears them here, so the test empties them itself.
    AzzeraDialoghiPrincipali();
    RegistraCalcoliPratica({});
}

} // namespace
