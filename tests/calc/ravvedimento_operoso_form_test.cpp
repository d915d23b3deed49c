/*
 * Opens TRavvedimentoOperosoForm on a sandbox practice, works it by key events, clicks and timers,
 * and checks its editors against the fields of the DATI record. Changing a date field starts the
 * computation, and the results come back through the same record to the read-only editors.
 * Messages go to a scripted service, so an expected one needs its answer queued before the step
 * that raises it. Where the calendar or the modal dialog blocks the caller, a zero timer set
 * beforehand acts from inside.
 */
#include "calc/ravvedimento_operoso_form.h"
#include "calc/registra_calcoli.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/hooks/aggancio_ravvedimento_operoso.h"

#include "ravvedimento_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

// Delivers one key stroke to the widget. sendEvent runs the handlers before it returns, so the
// caller can check the effect at once, and it takes no ownership, so both events can live on the
// stack.
void premi(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types the text into the widget with the focus, then presses Enter.
void digitaEInvio(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (QChar c : text)
        premi(focus, 0, QString(c));
    premi(focus, Qt::Key_Return);
}

// Works on document 2 unless told otherwise. The stamp duty of 100.00 makes its sanction read like
// the percentage applied: 14,28% gives 14,28.
class RavvedimentoOperosoFormTest : public RavvedimentoSandbox
{
protected:
    void SetUp() override
    {
        RavvedimentoSandbox::SetUp();
        imposte(1000, 100);
    }
    std::unique_ptr<TRavvedimentoOperosoForm> mostra(int nTipo = 2)
    {
        auto form = std::make_unique<TRavvedimentoOperosoForm>(pratica, nTipo);
        form->show();
        // hasFocus is true only in the active window, so the form is activated and the pending
        // events run before a test sets the focus.
        form->activateWindow();
        QApplication::processEvents();
        return form;
    }
    // Declared before the guard that is built on it: members are destroyed in reverse order, so
    // the guard goes first.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
};

// The two dates are typed and confirmed with Enter, which moves on; the
// results show at once in the read-only editors.
TEST_F(RavvedimentoOperosoFormTest, TypedDatesShowTheResultsAtOnce)
{
    auto form = mostra();
    EXPECT_EQ(form->windowTitle(), "Ravvedimento operoso");
    form->cxDBDateEditRAVVOPEDDISCA->setFocus();
    digitaEInvio("20/12/2024");
    EXPECT_TRUE(form->cxDBDateEditRAVVOPEDDIVER->hasFocus());
    EXPECT_EQ(form->cxDBTextEditRAVVOPEGG->text(), QString());
    digitaEInvio("10/1/26");
    EXPECT_TRUE(form->cxButtonSVUOTA->hasFocus());

    EXPECT_EQ(form->cxDBDateEditRAVVOPEDDIVER->text(), "10/01/2026");
    EXPECT_EQ(valore("RAVVOPEDDIVER"), "10/01/2026");
    // 11 days left in 2024, 365 in 2025 and 10 in 2026 make 386. That is past one year, so the
    // sanction is 1,000 x 120% / 7 = 171.43; the interest is 1,000 x (11 x 2.5% + 365 x 2% + 10 x
    // 1.6%) / 365 = 21.19.
    EXPECT_EQ(form->cxDBTextEditRAVVOPEGG->text(), "386");
    EXPECT_EQ(form->cxDBTextEditRAVVOPESANZIONI->text(), "171,43");
    EXPECT_EQ(form->cxDBTextEditRAVVOPEINTERESSI->text(), "21,19");
    EXPECT_EQ(form->cxDBTextEditRAVVOPESANZIONIBOLLO->text(), "14,28");
    EXPECT_EQ(form->cxDBTextEditRAVVOPEINTERESSIBOLLO->text(), "2,12");
    EXPECT_EQ(valore("DESCINTERESSI"),
              "€\u00A01.000,00 x (11/365 x 2,50% + 365/365 x 2,00% + 10/365 x 1,60%)");
    for (QLineEdit *risultato :
         {form->cxDBTextEditRAVVOPEGG, form->cxDBTextEditRAVVOPESANZIONI,
          form->cxDBTextEditRAVVOPEINTERESSI, form->cxDBTextEditRAVVOPESANZIONIBOLLO,
          form->cxDBTextEditRAVVOPEINTERESSIBOLLO}) {
        EXPECT_TRUE(risultato->isReadOnly());
        EXPECT_EQ(risultato->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(script.asked().isEmpty());
}

// What is no date is refused with the reason; the field keeps its value and
// the editor what was typed.
TEST_F(RavvedimentoOperosoFormTest, TextThatIsNoDateIsRefusedAndKept)
{
    scriviData("RAVVOPEDDISCA", QDate(2024, 3, 1));
    auto form = mostra();
    form->cxDBDateEditRAVVOPEDDISCA->setFocus();
    // Selected so that the typed text replaces the stored date instead of being inserted into it.
    form->cxDBDateEditRAVVOPEDDISCA->selectAll();
    script.press(platform::Button::OK);
    digitaEInvio("31/02/2024");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text,
              "'31/02/2024' non è una data valida: scrivere giorno, mese e anno (gg/mm/aaaa).");
    EXPECT_EQ(valore("RAVVOPEDDISCA"), "01/03/2024");
    EXPECT_EQ(form->cxDBDateEditRAVVOPEDDISCA->text(), "31/02/2024");
    EXPECT_TRUE(form->cxDBDateEditRAVVOPEDDISCA->hasFocus());
}

// "Azzera" empties the payment date, the days and every result, then
// closes; "Chiudi" closes and keeps them. Either way the dates lose the
// dialog's handler when it goes.
TEST_F(RavvedimentoOperosoFormTest, AzzeraEmptiesChiudiKeeps)
{
    for (const bool azzera : {true, false}) {
        SCOPED_TRACE(azzera ? "Azzera" : "Chiudi");
        scriviData("RAVVOPEDDISCA", QDate(2024, 3, 1));
        auto form = mostra();
        EXPECT_EQ(form->cxDBDateEditRAVVOPEDDISCA->text(), "01/03/2024");
        // Written to the field, not typed: the handler set by the open form computes all the same.
        // 1 March to 10 April is 40 days, hence 1,000 x 120% / 10 = 120.00.
        scriviData("RAVVOPEDDIVER", QDate(2024, 4, 10));
        EXPECT_EQ(form->cxDBTextEditRAVVOPESANZIONI->text(), "120,00");

        (azzera ? form->cxButtonSVUOTA : form->cxButtonCHIUDI)->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(valore("RAVVOPEDDIVER").isEmpty(), azzera);
        EXPECT_EQ(valore("RAVVOPEGG").isEmpty(), azzera);
        EXPECT_EQ(valore("RAVVOPESANZIONI").isEmpty(), azzera);
        EXPECT_EQ(valore("DESCINTERESSIBOLLO").isEmpty(), azzera);
        EXPECT_EQ(form->cxDBTextEditRAVVOPESANZIONI->text().isEmpty(), azzera);
        // The click only hid the form, so its editors could still be read above; it must be
        // destroyed before the handlers are checked.
        form.reset();
        EXPECT_FALSE(campo("RAVVOPEDDISCA")->OnChange);
        EXPECT_FALSE(campo("RAVVOPEDDIVER")->OnChange);
    }
}

// F4 opens a date's calendar: "Oggi" is the program's today, "Cancella"
// empties the date, a day of the month is that day; Escape keeps the date.
TEST_F(RavvedimentoOperosoFormTest, CalendarOfADate)
{
    const struct {
        const char *scelta;
        const char *data;
    } casi[] = {{"Oggi", "10/01/2026"},
                {"Cancella", ""},
                {"giorno", "15/03/2024"},
                {"Escape", "01/03/2024"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.scelta);
        scriviData("RAVVOPEDDIVER", QDate(2024, 3, 1));
        auto form = mostra();
        form->cxDBDateEditRAVVOPEDDIVER->setFocus();
        // Must be queued before F4: nothing between the key and the checks runs events, so it is
        // the calendar's own loop, inside the key press, that fires it.
        QTimer::singleShot(0, [&] {
            QWidget *calendario = QApplication::activePopupWidget();
            ASSERT_NE(calendario, nullptr);
            const QString scelta = QLatin1String(c.scelta);
            if (scelta == "giorno") {
                auto *mese = calendario->findChild<QCalendarWidget *>();
                EXPECT_EQ(mese->selectedDate(), QDate(2024, 3, 1));
                emit mese->clicked(QDate(2024, 3, 15));
            } else if (scelta == "Escape") {
                premi(calendario, Qt::Key_Escape);
            } else {
                for (auto *pulsante : calendario->findChildren<QPushButton *>()) {
                    if (pulsante->text() == scelta)
                        pulsante->click();
                }
            }
        });
        premi(form->cxDBDateEditRAVVOPEDDIVER, Qt::Key_F4);
        EXPECT_EQ(valore("RAVVOPEDDIVER"), QLatin1String(c.data));
        EXPECT_EQ(form->cxDBDateEditRAVVOPEDDIVER->text(), QLatin1String(c.data));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// A computation that fails is told in the dialog, which stays open.
TEST_F(RavvedimentoOperosoFormTest, FailureIsShownAndTheDialogStays)
{
    auto form = mostra();
    scriviData("RAVVOPEDDISCA", QDate(2024, 3, 1));
    // The table goes after the due date but before the payment date, because the rates are read
    // when the second date completes the pair.
    QFile::remove(SystemPath + "/INTERESSILEGALI.CDS");
    script.press(platform::Button::OK);
    form->cxDBDateEditRAVVOPEDDIVER->setFocus();
    digitaEInvio("10/04/2024");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().at(0).message.text.contains("INTERESSILEGALI.CDS"));
    EXPECT_TRUE(form->isVisible());
    // The days are stored before the rates are read, so the 40 stays although the computation
    // failed.
    EXPECT_EQ(form->cxDBTextEditRAVVOPEGG->text(), "40");
}

// The registration page's button, through the hook the calculations
// register, opens the dialog of the document the page shows.
TEST_F(RavvedimentoOperosoFormTest, RegistrationPageButtonFollowsItsDocument)
{
    RegistraCalcoli();
    for (const int documento : {1, 2}) {
        SCOPED_TRACE(documento);
        imposte(1000, 0, documento);
        scriviData("RAVVOPEDDISCA", QDate(2024, 3, 1), documento);
        pratica.ClientDataSetDATI.Edit();
        campo("RAVVOPEDDIVER", documento)->SetAsDate(QDate(2024, 3, 11));
        campo("RAVVOPEGG", documento)->SetAsInteger(10);
        // Counts from 0 where the documents count from 1.
        pratica.TagRIEPILOGOACCONTI = documento - 1;
        int nTipo = 0;
        // The click below returns only once the dialog is closed, so its closing must be queued
        // first.
        QTimer::singleShot(0, [&] {
            auto *form =
                qobject_cast<TRavvedimentoOperosoForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            nTipo = form->ravvedimento.nTipo;
            form->cxButtonCHIUDI->click();
        });
        cxButtonRAVVOPEClick(pratica, nullptr);
        EXPECT_EQ(nTipo, documento);
        // Nothing is typed; the stored dates and days suffice. Within 30 days it is 1,000 x 60% =
        // 600, above the minimum of 200, and a tenth of that is 60.
        EXPECT_EQ(valore("RAVVOPESANZIONI", documento), "60,00");
        EXPECT_EQ(valore("DESCINTERESSI", documento), "€\u00A01.000,00 x (10/365 x 2,50%)");
    }
}

} // namespace
