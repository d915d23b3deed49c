/*
 * Checks how a practice reaches the calculations through registered hooks and actions.
 * RegistraCalcoli fills both; the tests then call a hook directly, or run a numbered command
 * through Trafficator and read the text of the PDF report handed to the recording file opener. The
 * registrations belong to the whole process, so the fixtures clear them in TearDown, and
 * AzioniCalcoliTest puts TempPath back as well. Having no hooks at all is itself a tested case,
 * which makes that clearing matter to the tests that follow.
 */
#include "calc/calcola_eta.h"
#include "calc/registra_calcoli.h"
#include "practice/document/pratica.h"
#include "practice/hooks/calcoli_pratica.h"

#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "practice/document/schema_pratica.h"
#include "practice/texts/testi_fiscali.h"

#include "intestazione_fixture.h"
#include "motore_fixture.h"
#include "quando_modale.h"
#include "righe_pdf.h"
#include "tabelle_sandbox.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using testing::Contains;
using testing::Not;

namespace
{

class RegistraCalcoliTest : public TabelleSandbox
{
protected:
    // Starts with nothing registered, whatever ran before in the process.
    void SetUp() override
    {
        TabelleSandbox::SetUp();
        RegistraCalcoliPratica({});
    }
    // Runs even when an ASSERT ends the test early, so neither the hooks nor the fixed clock
    // outlive it.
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
    // Queued before the hook is called, as that call returns only when the dialog closes. Someone
    // born on 29 February 1952 has not yet turned 69 on 28 February 2021, so the age is 68.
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

// A sale of one home, with the practice's actions as registered at start-up.
class AzioniCalcoliTest : public MotoreImposte
{
protected:
    void SetUp() override
    {
        MotoreImposte::SetUp();
        savedTempPath = TempPath;
        TempPath = tmp.path();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        RegistraCalcoli();
        // Taken after RegistraCalcoli, which registers the actions the list is made of.
        p.ActionList1 = AzioniPraticaRegistrate();
        pratica(1, {2025, 3, 10});
        soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "MARIO"}});
        soggetto(2, {{"COGNOME-RAGSOC", "VERDI"}, {"NOME", "ANNA"}});
        immobile(TipologiaAbitativo, 100000);
    }
    void TearDown() override
    {
        AzzeraAzioniPratica();
        RegistraCalcoliPratica({});
        TempPath = savedTempPath;
        MotoreImposte::TearDown();
    }

    // Runs the command; the lines of the report it opened, empty when none.
    QStringList esegui(int nCodice)
    {
        // The opener keeps the files of earlier commands too, so a new report shows as a longer
        // list; a command that prints nothing leaves the count as it was.
        const qsizetype aperti = opener.files.size();
        p.Trafficator(nCodice, {});
        EXPECT_FALSE(p.lCongelato);
        if (opener.files.size() == aperti)
            return {};
        pdf::PdfDocument doc(opener.files.last());
        return testiDocumento(doc);
    }

    // Removed with its contents when the fixture is destroyed, which comes after TearDown has put
    // TempPath back.
    QTemporaryDir tmp;
    QString savedTempPath;
    platform::RecordingFileOpener opener;
};

TEST_F(AzioniCalcoliTest, TheCalculationReportCommandsPrintTheSummaryOrTheDetail)
{
    const struct {
        int nCodice;
        bool lDettaglio;
    } casi[] = {{12, false}, {54, true}};
    // The window's lists wait while the report is made, frozen datasets and all.
    QList<std::pair<bool, bool>> attese;
    p.Vista.AggiornamentoInCorso = [&](bool lInizio) { attese.append({lInizio, p.lCongelato}); };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nCodice);
        attese.clear();
        const QStringList testi = esegui(caso.nCodice);
        // One call at the start, before the datasets are frozen, and one at the end, after they
        // are released: hence frozen is false in both pairs.
        EXPECT_EQ(attese, (QList<std::pair<bool, bool>>{{true, false}, {false, false}}));
        ASSERT_FALSE(testi.isEmpty());
        EXPECT_EQ(testi.value(0), "CALCOLO IMPOSTE TRASFERIMENTO | Studio Tecnico Bianchi");
        EXPECT_THAT(testi, Contains("Imposta di Registro | €\u00A09.000,00"));
        EXPECT_EQ(testi.contains("DETTAGLIO CALCOLO IMPOSTE"), caso.lDettaglio);
    }
    // The deals were rebuilt by the command: none existed before.
    EXPECT_EQ(p.ClientDataSetNEGOZI.RecordCount(), 1);
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(AzioniCalcoliTest, APropertyWithoutTypologyAsksWhetherToGoOnWithoutIt)
{
    immobile(QString(), 50000);
    const struct {
        platform::Button risposta;
        bool lStampato;
    } casi[] = {{platform::Button::No, false}, {platform::Button::Yes, true}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(int(caso.risposta));
        script.press(caso.risposta);
        // The script keeps the questions of earlier passes, so each pass is checked by an increase
        // of one.
        const int domande = int(script.asked().size());
        const QStringList testi = esegui(12);
        ASSERT_EQ(script.asked().size(), domande + 1);
        EXPECT_EQ(script.asked().last().message.text,
                  "Per uno o più immobili non è stata specificata la tipologia. Questi immobili "
                  "sono stati esclusi dal calcolo delle imposte. Continuare?");
        // After No the command opens no file, and esegui returns an empty list.
        EXPECT_EQ(!testi.isEmpty(), caso.lStampato);
        // The property left out is not taxed: only the home's 9 %.
        if (caso.lStampato) {
            EXPECT_THAT(testi, Contains("Imposta di Registro | €\u00A09.000,00"));
        }
    }
}

TEST_F(AzioniCalcoliTest, TheSettlementCommandRecomputesThePreliminaryBeforePrinting)
{
    TClientDataSet &acconti = p.ClientDataSetACCONTI;
    // ACCONTI is created here from the schema's field list, and the index is set once the fields
    // exist.
    DefinisciCampi(acconti.FieldDefs, *practiceTable(QStringLiteral("ACCONTI")));
    acconti.CreateDataSet();
    acconti.SetIndexFieldNames(QStringLiteral("TIPO;DATA;IDUNICO"));
    // Eight pages in one copy: 2 sheets of stamp duty, stored by nothing yet.
    p.ClientDataSetDATI.Edit();
    scrivi(p.ClientDataSetDATI, {{"NUMEROPAGINEDOC2", 8}, {"NUMEROCOPIEDOC2", 1}});
    p.ClientDataSetDATI.Post();
    const QStringList testi = esegui(26);
    EXPECT_EQ(testi.value(0), "CALCOLO IMPOSTE - PRELIMINARE DI COMPRAVENDITA | "
                              "Studio Tecnico Bianchi");
    // A deed not dated yet is paid today, with the F24's code.
    EXPECT_THAT(testi, Contains("1552 | Imposta di bollo | €\u00A032,00"));
    // The test stored only pages and copies: the 32.00 in document 2's field was written by the
    // command, 16.00 for each of the two sheets.
    EXPECT_EQ(p.ClientDataSetDATI.FieldByName(QStringLiteral("IMPOSTADIBOLLO2"))->AsFloat(), 32.0);
}

TEST_F(AzioniCalcoliTest, TheTaxPageHooksRebuildAndComputeTheDeals)
{
    const CalcoliPratica &calcoli = CalcoliPraticaRegistrati();
    ASSERT_TRUE(calcoli.CalcolaImposte);
    // Must come first: it makes the deals that CalcolaImposte then fills with the tax.
    ASSERT_TRUE(RicostruisciNegozi(p));
    calcoli.CalcolaImposte(p, false);
    EXPECT_DOUBLE_EQ(p.ClientDataSetNEGOZI.FieldByName(QStringLiteral("REGISTRO"))->AsFloat(),
                     9000.0);
    EXPECT_FALSE(p.ClientDataSetRIEPILOGO.IsEmpty());
}

// A plain TEST has no SetUp to clear the hooks, so it needs them left unregistered by whatever ran
// before in the process.
TEST(RicostruisciNegozi, WithoutTheCalculationsThereIsNothingToRebuild)
{
    TPratica pratica;
    EXPECT_FALSE(RicostruisciNegozi(pratica));
}

} // namespace
