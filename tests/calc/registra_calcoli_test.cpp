#include "calc/calcola_eta.h"
#include "calc/registra_calcoli.h"
#include "practice/calcoli_pratica.h"
#include "practice/pratica.h"

#include "platform/system/clock.h"
#include "quando_modale.h"
#include "tabelle_sandbox.h"

#include <QLabel>
#include <QPushButton>

namespace
{

class RegistraCalcoliTest : public TabelleSandbox
{
protected:
    void TearDown() override
    {
        RegistraCalcoliPratica({});
        platform::Clock::reset();
        TabelleSandbox::TearDown();
    }
};

TEST_F(RegistraCalcoliTest, ThePracticeReachesTheCalculationsThroughItsHooks)
{
    EXPECT_FALSE(CalcoliPraticaRegistrati().EseguiCalcolaEta);
    RegistraCalcoli();
    const CalcoliPratica &calcoli = CalcoliPraticaRegistrati();
    ASSERT_TRUE(calcoli.EseguiCalcolaEta);
    ASSERT_TRUE(calcoli.MenuItemASSEGNAVALCATClick);
    ASSERT_TRUE(calcoli.CalcolaImpostePreliminare);

    platform::Clock::setFixed(QDateTime(QDate(2021, 2, 28), QTime(9, 0)));
    QString etichetta;
    quandoModale<TCalcolaEtaForm>([&](TCalcolaEtaForm &form) {
        etichetta = form.cxLabelTIPOCONTRATTO->text();
        form.SetDataNascita({1952, 2, 29});
        form.cxButtonOK->click();
    });
    bool confermato = false;
    EXPECT_EQ(calcoli.EseguiCalcolaEta(4, &confermato), 68);
    EXPECT_TRUE(confermato);
    EXPECT_EQ(etichetta, "Data divisione:");

    // The menu item on a practice without properties asks nothing.
    TPratica pratica;
    calcoli.MenuItemASSEGNAVALCATClick(pratica);
    EXPECT_TRUE(script.asked().isEmpty());
}

} // namespace
