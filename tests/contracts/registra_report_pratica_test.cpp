/*
 * Checks that registering the practice's reports switches on five commands and that running each
 * one opens the expected file. The command registry and the services are global, so the fixture
 * clears them before and after a test. The action list is a member of the practice and has to be
 * fetched again once the registration has changed it.
 */
#include "contracts/registra_report_pratica.h"

#include "../calc/intestazione_fixture.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"
#include "report_pratica_fixture.h"

namespace
{

class RegistraReportPraticaTest : public ReportPraticaTest
{
protected:
    void SetUp() override
    {
        ReportPraticaTest::SetUp();
        // Clearing comes before registering, so the commands start without their reports and the
        // first check can find them disabled.
        AzzeraAzioniPratica();
        AzzeraServiziComandi();
        RegistraAzioniComandi();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        scriviOpzione("TIPOWP", QStringLiteral("3"));
    }
    void TearDown() override
    {
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        ReportPraticaTest::TearDown();
    }
};

TEST_F(RegistraReportPraticaTest, TheCommandsProduceTheirReports)
{
    pratica.ActionList1 = AzioniPraticaRegistrate();
    // Codes count from 1 and the list from 0, so code 11 is at index 10.
    for (int codice : {11, 37, 39, 41, 43})
        EXPECT_FALSE(pratica.ActionList1.at(size_t(codice - 1)).Enabled()) << codice;

    RegistraReportPratica();
    pratica.ActionList1 = AzioniPraticaRegistrate();
    const int acquirente = soggetto(2, "ROSSI", "MARIO");
    // QUOTE ties the property to the buyer: the party's id, then two numbers, separated by tabs.
    immobile({{"CATASTO", "CF"},
              {"COMUNE", "ROMA"},
              {"PROVINCIA", "RM"},
              {"FOGLIO", "1"},
              {"MAPPALE", "2"},
              {"DIVENDO", 1},
              {"DIVORE", 1},
              {"QUOTE", QStringLiteral("%1\t1\t1").arg(acquirente)}});
    const QString oggi = QDir(pratica.cArchivioPath).filePath("2026.03.15. Schede immobili.");
    const struct {
        int codice;
        QString file;
    } casi[] = {
        {11, QDir(TempPath).filePath("BROGLIACCIO IMMOBILI.PDF")},
        {43, QDir(TempPath).filePath("Brogliaccio Immobili.XLSX")},
        {37, QDir(TempPath).filePath("RIEPILOGO QUOTE.PDF")},
        {39, oggi + "PDF"},
        {41, oggi + "RTF"},
    };
    for (const auto &c : casi) {
        ASSERT_TRUE(pratica.ActionList1.at(size_t(c.codice - 1)).Enabled()) << c.codice;
        pratica.Trafficator(c.codice, QString());
        // value() gives an empty string when nothing was opened, so a command that does nothing
        // fails the comparison instead of reading outside the list.
        EXPECT_EQ(opener.files.value(opener.files.size() - 1), c.file) << c.codice;
        EXPECT_TRUE(QFileInfo(c.file).size() > 0) << c.codice;
    }
    EXPECT_EQ(opener.files.size(), 5);
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

} // namespace
