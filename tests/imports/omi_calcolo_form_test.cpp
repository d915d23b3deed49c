/*
 * Drives the calculator's dialog as a user would and checks what it shows, enables and returns.
 * The call that opens the dialog comes back when it is closed, so each test first hands
 * quandoAperto a function to run on the open form; that function makes its checks and ends by
 * clicking a button. The stand-alone record is filled by compila, while the practice's test writes
 * to its own property. The dialog is reached directly, through the registered hooks, from a
 * practice's button and from the quick wizard.
 */
#include "imports/omi/omi_calcolo_form.h"

#include "../practice/modal_fixture.h"
#include "calc/wizard_calcolo_form.h"
#include "common/comandi_principali.h"
#include "imports/registra_importazioni.h"
#include "omi_calcolo_fixture.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/hooks/aggancio_valore_omi.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/window/pulsanti_editor.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

class OmiCalcoloFormTest : public OmiCalcoloFixture
{
protected:
    void SetUp() override
    {
        OmiCalcoloFixture::SetUp();
        // One quotation in one state is enough: OTTIMO is left unquoted, which a later test relies
        // on to empty the value. It is written after the base SetUp, which sets the path it goes
        // under.
        quotazioni({{"01", "NORMALE", 1000, 1400}});
    }

    // Fills the stand-alone form up to the example's value.
    static void compila(TCalcoloValoreOMIForm &form)
    {
        // A click does nothing on a disabled button, so the municipality has to be written before
        // the zones are asked for, and the zone before its quotations. With 90 square metres on
        // floor 3 the factor is 0.425: 1000 + 0.425 × 400 = 1170 a square metre, 105300 in all.
        TCalcoloValoreOMI &c = form.calcolo;
        c.omi.browser = [](QString &, const QString &) { return 0; };
        scrivi(c.ClientDataSetDATI_TEMP, "COMUNE", "PESARO");
        scrivi(*c.DataSourceIMMOBILE, "CATEGORIA", "A/2");
        form.cxButtonPRELEVAZONE->click();
        scrivi(*c.DataSourceIMMOBILE, "OMICODICEZONA", "B1");
        form.cxButtonPRELEVA->click();
        TDataSet &immobile = *c.DataSourceIMMOBILE;
        scrivi(immobile, "OMISTATO", "NORMALE");
        scrivi(immobile, "OMISUPMQ", 90);
        scrivi(immobile, "OMIPIANO", "3");
        scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
    }

    // The colour the editor is painted in, right of its text.
    static QColor sfondo(QWidget *editor)
    {
        return editor->grab().toImage().pixelColor(editor->width() - 6, editor->height() / 2);
    }

    // Saves what the form looks like when the run asks for it.
    static void fotografa(QDialog &form, const char *nome)
    {
        // The variable names a folder; when it is unset or empty no picture is taken.
        const QByteArray cartella = qgetenv("LANTICA_SCREENSHOTS");
        if (!cartella.isEmpty())
            form.grab().save(QDir(QString::fromLocal8Bit(cartella)).filePath(nome));
    }
};

TEST_F(OmiCalcoloFormTest, OkHandsBackTheValueAndAnnullaNothing)
{
    for (const bool conferma : {true, false}) {
        SCOPED_TRACE(conferma);
        // Registered first: the call at the end of the loop body does not return until this
        // function has clicked a button.
        quandoAperto<TCalcoloValoreOMIForm>([conferma](TCalcoloValoreOMIForm &form) {
            EXPECT_EQ(form.cxButtonOK->isVisible(), true);
            EXPECT_EQ(form.cxButtonCHIUDI->text(), "Annulla");
            EXPECT_FALSE(form.cxGroupBoxZONA->isEnabled());
            EXPECT_FALSE(form.cxButtonPRELEVAZONE->isEnabled());
            // This is the colour the municipality's editor takes once the zones are fetched and it
            // can no longer be changed; the category can still be edited here and must not have
            // it.
            EXPECT_NE(sfondo(form.cxDBComboBoxCATEGORIA), QColor(240, 202, 166));
            compila(form);
            EXPECT_TRUE(form.cxGroupBoxZONA->isEnabled());
            EXPECT_TRUE(form.cxGroupBoxCALCOLO->isEnabled());
            EXPECT_TRUE(form.cxButtonSTAMPA->isEnabled());
            EXPECT_EQ(form.cxDBLookupComboBoxZONA->currentText(), "B1 - Centro storico");
            EXPECT_EQ(form.cxDBComboBoxSEMESTRE->currentText(), "1° semestre 2024");
            EXPECT_EQ(form.cxDBComboBoxOMIPIANO->currentText(), "Primo");
            EXPECT_EQ(form.cxDBSpinEditVALORE->text(), "105.300,00");
            EXPECT_EQ(sfondo(form.cxDBLookupComboBoxCOMUNE), QColor(240, 202, 166));
            fotografa(form, "calcolo-omi-da-solo.png");
            (conferma ? form.cxButtonOK : form.cxButtonCHIUDI)->click();
        });
        EXPECT_EQ(EseguiCalcoloValoreOMI(nullptr, true), conferma ? 105300 : 0);
    }
}

TEST_F(OmiCalcoloFormTest, WithoutTheFlagOnlyChiudiEndsIt)
{
    quandoAperto<TCalcoloValoreOMIForm>([](TCalcoloValoreOMIForm &form) {
        EXPECT_FALSE(form.cxButtonOK->isVisible());
        EXPECT_EQ(form.cxButtonCHIUDI->text(), "Chiudi");
        EXPECT_TRUE(form.cxButtonPRELEVAZONE->isVisible());
        QStringList piani;
        for (int i = 0; i < form.cxDBComboBoxOMIPIANO->count(); ++i)
            piani << form.cxDBComboBoxOMIPIANO->itemText(i);
        // The names are listed in alphabetical order, not by code: Attico comes first although its
        // code is 6, and Primo third with code 3.
        EXPECT_EQ(piani, QStringList({"Attico", "Intermedio", "Primo", "Seminterrato", "Terreno",
                                      "Ultimo"}));
        compila(form);
        EXPECT_EQ(form.calcolo.DataSourceIMMOBILE->FieldByName("OMIVALORE")->AsFloat(), 105300);
        form.cxButtonCHIUDI->click();
    });
    // The calculation did reach 105300 in the form, but closing it without OK returns 0.
    EXPECT_EQ(EseguiCalcoloValoreOMI(nullptr, false), 0);
}

TEST_F(OmiCalcoloFormTest, AValueThatCannotBeWorkedOutIsToldInTheCalculationGroup)
{
    quandoAperto<TCalcoloValoreOMIForm>([](TCalcoloValoreOMIForm &form) {
        compila(form);
        EXPECT_FALSE(form.cxLabelAVVISO->isVisible());
        scrivi(*form.calcolo.DataSourceIMMOBILE, "OMISTATO", "OTTIMO");
        EXPECT_TRUE(form.cxLabelAVVISO->isVisible());
        EXPECT_TRUE(form.cxLabelAVVISO->text().startsWith("La zona non ha quotazioni OMI"));
        // The amount is emptied, not set to zero, so the editor shows no text.
        EXPECT_EQ(form.cxDBSpinEditVALORE->text(), "");
        fotografa(form, "calcolo-omi-senza-quotazione.png");
        form.cxButtonCHIUDI->click();
    });
    EXPECT_EQ(EseguiCalcoloValoreOMI(nullptr, false), 0);
}

TEST_F(OmiCalcoloFormTest, ThePracticesButtonAndTheMainWindowReachTheCalculator)
{
    RegistraImportazioni();
    ASSERT_TRUE(CalcoloValoreOMIRegistrato());
    ASSERT_TRUE(DialoghiPraticaRegistrati().EseguiCalcoloValoreOMI);
    ASSERT_TRUE(DialoghiPrincipaliRegistrati().EseguiCalcoloValoreOMI);

    QTemporaryDir lavoro;
    TPratica pratica;
    praticaInZona(pratica, lavoro.path());
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    quandoAperto<TCalcoloValoreOMIForm>([](TCalcoloValoreOMIForm &form) {
        // The property already has its municipality, semester and zone, so the dialog opens past
        // the first step: there are no zones to load, and the calculation waits for the
        // quotations.
        EXPECT_FALSE(form.cxButtonPRELEVAZONE->isVisible());
        EXPECT_TRUE(form.cxGroupBoxZONA->isEnabled());
        EXPECT_FALSE(form.cxGroupBoxCALCOLO->isEnabled());
        EXPECT_EQ(form.cxDBLookupComboBoxCOMUNE->currentText(), "PESARO");
        EXPECT_EQ(sfondo(form.cxDBLookupComboBoxCOMUNE), QColor(240, 202, 166));
        form.cxButtonPRELEVA->click();
        TDataSet &immobile = *form.calcolo.DataSourceIMMOBILE;
        scrivi(immobile, "OMISTATO", "NORMALE");
        scrivi(immobile, "OMISUPMQ", 90);
        scrivi(immobile, "OMIPIANO", "3");
        scrivi(immobile, "OMITIPOLOGIA", "Abitazioni civili");
        fotografa(form, "calcolo-omi-pratica.png");
        form.cxButtonCHIUDI->click();
    });
    // The practice's "Valore OMI:" button.
    cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(pratica);
    // The writes went straight to the practice's property, so Chiudi keeps them. The handlers must
    // be gone from its fields, since the calculator they called no longer exists.
    EXPECT_EQ(immobili.FieldByName("OMIVALORE")->AsFloat(), 105300);
    EXPECT_FALSE(immobili.FieldByName("OMISUPMQ")->OnChange);

    // The main window's item: stand-alone, without OK.
    bool aperto = false;
    // The checks inside the function run only if the dialog opens, so the flag proves that it did.
    quandoAperto<TCalcoloValoreOMIForm>([&aperto](TCalcoloValoreOMIForm &form) {
        aperto = true;
        EXPECT_FALSE(form.cxButtonOK->isVisible());
        EXPECT_TRUE(form.cxButtonPRELEVAZONE->isVisible());
        form.cxButtonCHIUDI->click();
    });
    DialoghiPrincipaliRegistrati().EseguiCalcoloValoreOMI();
    EXPECT_TRUE(aperto);

    // The wizard's calculator is the same, with OK.
    quandoAperto<TCalcoloValoreOMIForm>([](TCalcoloValoreOMIForm &form) {
        EXPECT_TRUE(form.cxButtonOK->isVisible());
        compila(form);
        form.cxButtonOK->click();
    });
    EXPECT_EQ(CalcoloValoreOMIRegistrato()(nullptr, true), 105300);
}

TEST_F(OmiCalcoloFormTest, TheQuickWizardTakesTheConfirmedValueAsTaxable)
{
    RegistraImportazioni();
    platform::ScriptedDialogService dialoghi;
    platform::ScopedDialogService guardia{dialoghi};
    TWizardCalcoloForm wizard;
    for (const auto &[combo, testo] :
         {std::pair{wizard.cxComboBoxTIPOBENE, "IMMOBILI A DESTINAZIONE ABITATIVA E PERTINENZE"},
          {wizard.cxComboBoxTIPOCEDENTE, "PRIVATO"},
          {wizard.cxComboBoxTIPOCESSIONARIO, "PRIVATO"}}) {
        // findText gives -1 for an entry that is not there, and setting that index would leave the
        // combo with no choice at all.
        const int indice = combo->findText(testo);
        ASSERT_GE(indice, 0) << testo;
        combo->setCurrentIndex(indice);
    }
    wizard.btnAvanti->click();
    ASSERT_TRUE(wizard.cxButtonVALORENORMALE->isEnabled());
    quandoAperto<TCalcoloValoreOMIForm>([](TCalcoloValoreOMIForm &form) {
        compila(form);
        form.cxButtonOK->click();
    });
    // The answer is queued before the click because the wizard asks its question while handling
    // it, after the calculator has returned the value.
    dialoghi.press(platform::Button::Yes);
    wizard.cxButtonVALORENORMALE->click();
    EXPECT_EQ(wizard.cxSpinEditIMPONIBILE->value(), 105300);
    EXPECT_EQ(dialoghi.messages().value(0).message.text,
              "Inserire il valore imponibile risultante dal calcolo del valore normale?");
}

} // namespace
