/*
 * Drives the age and cadastral value dialogs as a user would and checks the figures, labels and
 * messages that come out, beside the plain functions that count completed years and write an
 * amount to a field. A modal run has a fixed order: the callback goes to quandoModale first, the
 * Esegui function then opens the dialog and blocks, the callback fills and closes it, and the
 * captured values are checked afterwards. The dialog tests share a clock fixed at 15 June 2020, on
 * which the expected ages depend, and the script that records the messages asked.
 */
#include "calc/calcola_eta.h"
#include "calc/calcolo_valore_catastale.h"
#include "calc/importo_campo.h"

#include "base/database_error.h"
#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"
#include "quando_modale.h"
#include "tabelle_sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <limits>

namespace
{

TEST(EtaAllaData, CompletedYearsAtTheDate)
{
    // A year counts only once the birthday is reached, and someone born on 29 February reaches it
    // on 1 March in a common year. The same rule holds below zero: 2025 to 2020 is -5, less one
    // for the birthday not yet reached, so -6.
    struct Caso {
        QDate nascita, data;
        int eta;
    };
    const Caso casi[] = {
        {{1950, 6, 15}, {2020, 6, 14}, 69},
        {{1950, 6, 15}, {2020, 6, 15}, 70},
        {{1952, 2, 29}, {2021, 2, 28}, 68},
        {{1952, 2, 29}, {2021, 3, 1}, 69},
        {{1952, 2, 29}, {2020, 2, 29}, 68},
        {{1950, 12, 31}, {2021, 1, 1}, 70},
        {{2020, 6, 15}, {2020, 6, 15}, 0},
        // Born after the deed: negative, as the valuation details expect.
        {{2020, 6, 20}, {2020, 6, 15}, -1},
        {{2025, 5, 1}, {2020, 1, 1}, -6},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.nascita.toString(Qt::ISODate).toStdString() << ' '
                                        << c.data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(EtaAllaData(c.nascita, c.data), c.eta);
    }
}

class DialoghiTest : public TabelleSandbox
{
protected:
    void SetUp() override
    {
        TabelleSandbox::SetUp();
        // Set after the base fixture and reset before it in TearDown. The age dialog proposes this
        // day as the deed date, so changing it changes the expected ages.
        platform::Clock::setFixed(QDateTime(QDate(2020, 6, 15), QTime(10, 30)));
    }
    void TearDown() override
    {
        platform::Clock::reset();
        TabelleSandbox::TearDown();
    }
};

TEST_F(DialoghiTest, AgeDialogAtTodayWithTheLabelOfTheKind)
{
    struct Caso {
        int tipo;
        QDate nascita; // null: the dialog is cancelled
        const char *etichetta;
        int eta;
        bool confermato;
    };
    const Caso casi[] = {
        {1, {1950, 6, 15}, "Data del rogito:", 70, true},
        {4, {1950, 6, 16}, "Data divisione:", 69, true},
        {2, {2020, 6, 15}, "Data del rogito:", 0, true},
        {1, {2021, 1, 1}, "Data del rogito:", -1, true},
        {4, {}, "Data divisione:", 0, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        QString etichetta;
        QDate rogito;
        quandoModale<TCalcolaEtaForm>([&](TCalcolaEtaForm &form) {
            etichetta = form.cxLabelTIPOCONTRATTO->text();
            rogito = form.cxDateEditROGITO->date();
            // A null date marks the cancelled case, and the same test picks which button closes
            // the dialog.
            form.SetDataNascita(c.nascita);
            (c.nascita.isValid() ? form.cxButtonOK : form.cxButtonANNULLA)->click();
        });
        // Starts as the opposite of the expected answer, so a call that left the flag untouched
        // would fail.
        bool confermato = !c.confermato;
        EXPECT_EQ(EseguiCalcolaEta(c.tipo, &confermato), c.eta);
        EXPECT_EQ(confermato, c.confermato);
        EXPECT_EQ(etichetta, c.etichetta);
        EXPECT_EQ(rogito, QDate(2020, 6, 15));
    }
}

TEST_F(DialoghiTest, AgeDialogRefusesOkWithoutBirthDate)
{
    bool ancoraAperto = false;
    quandoModale<TCalcolaEtaForm>([&](TCalcolaEtaForm &form) {
        // Three attempts in one opening: an empty date and a day that does not exist each give
        // their own message and leave the dialog open, then a real date closes it.
        form.cxButtonOK->click();
        form.cxDateEditDATA->setText("31/02/1952");
        form.cxButtonOK->click();
        ancoraAperto = form.isVisible();
        form.cxDateEditDATA->setText("29/2/1952");
        // The deed date decides the result here: 29 February 1952 gives 69 at 1 March 2021, but
        // would give 68 at the clock's date.
        form.cxDateEditROGITO->setDate({2021, 3, 1});
        form.cxButtonOK->click();
    });
    EXPECT_EQ(EseguiCalcolaEta(1), 69);
    EXPECT_TRUE(ancoraAperto);
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked()[0].message.text, "Inserire la data di nascita dell'usufruttuario.");
    EXPECT_EQ(script.asked()[1].message.text,
              "La data di nascita dell'usufruttuario non è valida.");

    // Escape is a cancel too.
    quandoModale<TCalcolaEtaForm>([](TCalcolaEtaForm &form) {
        form.SetDataNascita({1950, 1, 1});
        form.reject();
    });
    bool confermato = true;
    EXPECT_EQ(EseguiCalcolaEta(1, &confermato), 0);
    EXPECT_FALSE(confermato);
}

TEST_F(DialoghiTest, ValueDialogFollowsItsInputs)
{
    TCalcoloValoreCatastaleForm form;
    form.lPrimaCasa = true;
    // The form is never shown in this test, so isVisible would be false for every child;
    // isVisibleTo and isHidden tell what the form itself has hidden.
    EXPECT_FALSE(form.cxButtonEditETA->isVisibleTo(&form));
    EXPECT_EQ(form.cxComboBoxCATASTO->currentText(), "FABBRICATI");
    EXPECT_EQ(form.cxComboBoxDIRITTO->currentText(), "PIENA PROPRIETA'");
    // The terms are the sizes of the category groups in list order. The first group ends at index
    // 10, and the total of 50 puts the last entry at index 49.
    EXPECT_EQ(form.cxComboBoxCATEGORIA->count(), 11 + 8 + 7 + 12 + 12);
    EXPECT_EQ(form.cxComboBoxCATEGORIA->itemText(10), "A/11");
    EXPECT_EQ(form.cxComboBoxCATEGORIA->itemText(49), "E/12");

    form.cxComboBoxCATEGORIA->setCurrentText("A/2");
    form.cxSpinEditRENDITA->setValue(1000);
    form.cxSpinEditDIVORE->setValue(2);
    // With the first home flag, A/2 multiplies the income by 115.5: 1000 x 115.5 / 2 = 57750. No
    // button is pressed, as each input recomputes the value.
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 57750.00);
    EXPECT_EQ(form.cxSpinEditVALORE->text(), "57.750,00");

    form.cxComboBoxDIRITTO->setCurrentText("USUFRUTTO");
    EXPECT_TRUE(form.cxButtonEditETA->isVisibleTo(&form));
    form.cxButtonEditETA->setText("65");
    // Usufruct at 65 is worth half of full ownership here: 57750 / 2 = 28875.
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 28875.00);
    // A text that is no number is age 0, covered by no row here.
    form.cxButtonEditETA->setText("65 anni");
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 57750.00);
    // Puts a valid age back, so that the return to full ownership below has a text to clear and a
    // halved value to undo.
    form.cxButtonEditETA->setText("65");

    form.cxComboBoxDIRITTO->setCurrentIndex(0);
    EXPECT_FALSE(form.cxButtonEditETA->isVisibleTo(&form));
    EXPECT_TRUE(form.cxButtonEditETA->text().isEmpty());
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 57750.00);

    form.cxComboBoxCATASTO->setCurrentText("TERRENI");
    EXPECT_TRUE(form.cxComboBoxCATEGORIA->isHidden());
    // Land has no category, so the selection is dropped along with the box. The value is then 500
    // x 112.5 = 56250.
    EXPECT_EQ(form.cxComboBoxCATEGORIA->currentIndex(), -1);
    form.cxSpinEditRENDITA->setValue(500);
    form.cxSpinEditDIVORE->setValue(1);
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 56250.00);
    form.cxComboBoxCATASTO->setCurrentText("FABBRICATI");
    EXPECT_FALSE(form.cxComboBoxCATEGORIA->isHidden());

    for (QSpinBox *quota : {form.cxSpinEditDIVENDO, form.cxSpinEditDIVORE}) {
        // Zero is raised to the minimum of 1, which keeps the divisor of the share from ever being
        // zero.
        quota->setValue(0);
        EXPECT_EQ(quota->value(), 1);
    }
}

TEST_F(DialoghiTest, ValueDialogReturnsWhatOkConfirms)
{
    // Confirmed without a change: nothing was computed.
    quandoModale<TCalcoloValoreCatastaleForm>(
        [](TCalcoloValoreCatastaleForm &form) { form.cxButtonOK->click(); });
    EXPECT_DOUBLE_EQ(EseguiCalcoloValoreCatastale(true, 1), 0);

    quandoModale<TCalcoloValoreCatastaleForm>([](TCalcoloValoreCatastaleForm &form) {
        form.cxComboBoxCATEGORIA->setCurrentText("A/2");
        form.cxSpinEditRENDITA->setValue(1000);
        form.cxButtonANNULLA->click();
    });
    // A value had been computed before Cancel, yet the caller gets 0, the same result as a
    // confirmation without changes.
    EXPECT_DOUBLE_EQ(EseguiCalcoloValoreCatastale(true, 1), 0);

    // The age comes from the age dialog, opened with the kind of practice.
    QString etichetta;
    quandoModale<TCalcoloValoreCatastaleForm>([&](TCalcoloValoreCatastaleForm &form) {
        form.cxComboBoxCATEGORIA->setCurrentText("A/2");
        form.cxSpinEditRENDITA->setValue(1000);
        form.cxSpinEditDIVORE->setValue(2);
        form.cxComboBoxDIRITTO->setCurrentText("NUDA PROPRIETA'");
        // Registered inside the outer callback because the click below opens the age dialog and
        // returns only when it is closed. The age text can therefore be checked on the very next
        // line.
        quandoModale<TCalcolaEtaForm>([&](TCalcolaEtaForm &eta) {
            etichetta = eta.cxLabelTIPOCONTRATTO->text();
            eta.SetDataNascita({1955, 1, 1});
            eta.cxButtonOK->click();
        });
        form.cxButtonEditETAButton->click();
        EXPECT_EQ(form.cxButtonEditETA->text(), "65");
        form.cxButtonOK->click();
    });
    // Born on 1 January 1955 is 65 at the fixed date, and bare ownership is then worth half: 1000
    // x 115.5 / 2 / 2 = 28875. Kind 4 reaches the age dialog through the value dialog, as its
    // label shows.
    EXPECT_DOUBLE_EQ(EseguiCalcoloValoreCatastale(true, 4), 28875.00);
    EXPECT_EQ(etichetta, "Data divisione:");
}

TEST_F(DialoghiTest, ValueDialogTellsAMissingTable)
{
    // The removal must succeed, or the test would prove nothing. Changing the income then starts a
    // computation that leaves the value at 0 and names the file in a message.
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("MULTI.CDS")));
    TCalcoloValoreCatastaleForm form;
    form.cxSpinEditRENDITA->setValue(1000);
    EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 0);
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().constLast().message.text.contains("MULTI.CDS"));
}

// The keys typed into `widget`, each pressed and released; "\r" is Enter.
void digita(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        // Enter travels as a key code without text, other characters as text with key code 0.
        const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : 0;
        const QString testo = key ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, testo);
        // Delivered synchronously to the widget itself, so its effects are complete before the
        // release is sent; the event stays owned by this function.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, testo);
        QApplication::sendEvent(widget, &release);
    }
}

// The common keys: "." in the income is the decimal comma, and Enter,
// wherever it is typed, presses OK, the default button of both dialogs.
TEST_F(DialoghiTest, ValueAndAgeDialogsTakeTheCommonKeys)
{
    quandoModale<TCalcoloValoreCatastaleForm>([](TCalcoloValoreCatastaleForm &form) {
        form.cxComboBoxCATEGORIA->setCurrentText("A/2");
        form.cxSpinEditRENDITA->setFocus();
        // Emptied first, so that the typed characters make up the whole number.
        form.cxSpinEditRENDITA->clear();
        digita(form.cxSpinEditRENDITA, "1000.5");
        EXPECT_DOUBLE_EQ(form.cxSpinEditRENDITA->value(), 1000.5);
        // 1000.5 x 115.5 at the full share. Had the point been lost, the income would have been
        // 10005.
        EXPECT_DOUBLE_EQ(form.cxSpinEditVALORE->value(), 115557.75);
        form.cxSpinEditDIVENDO->setFocus();
        digita(form.cxSpinEditDIVENDO, "\r");
    });
    EXPECT_DOUBLE_EQ(EseguiCalcoloValoreCatastale(true, 1), 115557.75);

    // Enter in an empty birth date asks for it; typed, Enter confirms.
    quandoModale<TCalcolaEtaForm>([](TCalcolaEtaForm &form) {
        digita(form.cxDateEditDATA, "\r");
        EXPECT_TRUE(form.isVisible());
        // The digits must enter from the first position and need no separators: 15061950 is read
        // as 15 June 1950, exactly 70 years before the fixed date.
        form.cxDateEditDATA->setCursorPosition(0);
        digita(form.cxDateEditDATA, "15061950\r");
    });
    EXPECT_EQ(EseguiCalcolaEta(1), 70);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].message.text, "Inserire la data di nascita dell'usufruttuario.");
}

TEST(ScriviImporto, StoresTheAmountItStandsFor)
{
    TClientDataSet d;
    d.FieldDefs.Add("IMPORTO", ftBCD, 2);
    d.FieldDefs.Add("QUATTRO", ftBCD, 4);
    d.CreateDataSet();
    // Opens a new record for the writes; it is never posted, and each case overwrites the value
    // left by the one before.
    d.Append();
    // Exactly 411.5, so 3 % of it is 12.345, a half cent that binary arithmetic can only
    // approximate. The first case multiplies in double and the second in long double, and both
    // must give 12.35.
    const double terzo = 1234.50 / 3;
    struct Caso {
        long double importo;
        const char *campo;
        // Counted in ten-thousandths whatever the decimals of the field: 12.35 in the two-decimal
        // IMPORTO is 123500. Halves go away from zero, so 0.125 becomes 0.13 and -2.675 becomes
        // -2.68.
        qint64 unita;
    };
    const Caso casi[] = {
        {terzo * 0.03, "IMPORTO", 123500},
        {static_cast<long double>(terzo) * 0.03L, "IMPORTO", 123500},
        {2.675, "IMPORTO", 26800},
        {-2.675, "IMPORTO", -26800},
        {0.125, "IMPORTO", 1300},
        {1.00005, "QUATTRO", 10001},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(double(c.importo));
        TField *campo = d.FieldByName(c.campo);
        ScriviImporto(*campo, c.importo);
        EXPECT_EQ(campo->AsDecimalUnits(), c.unita);
    }
    // A division by zero upstream is refused, not stored.
    TField *importo = d.FieldByName("IMPORTO");
    EXPECT_THROW(ScriviImporto(*importo, std::numeric_limits<long double>::quiet_NaN()),
                 EDatabaseError);
    // Still the 0.13 of the last case written to IMPORTO, since the case after it went to QUATTRO.
    EXPECT_EQ(importo->AsDecimalUnits(), 1300);
}

} // namespace
