/*
 * Checks the default print options of a practice and the date taken for its deed. The fixture's
 * practice p is edited, the function under test is run and the stored fields or the returned date
 * are compared. The options depend on TIPOCONTRATTO and replace earlier defaults, but not text the
 * user typed.
 */
#include "practice/texts/opzioni_stampa.h"

#include "platform/system/clock.h"

#include "texts_fixture.h"

namespace
{

class OpzioniStampaTest : public PracticeTexts
{
protected:
    // The fixed time belongs to the platform clock and not to the test, so it is reset here, or it
    // would carry over into later tests.
    void TearDown() override
    {
        platform::Clock::reset();
        PracticeTexts::TearDown();
    }
    QString option(const char *name)
    {
        return p.ClientDataSetOPZIONISTAMPA.FieldByName(name)->AsString();
    }
};

// An empty value or another kind's default is replaced, and for TIPOATTO letter case is ignored:
// "donazione" becomes "Compravendita" for kind 1. A trailing space, or a lower-case $danticausa$,
// already counts as typed text and stays.
TEST_F(OpzioniStampaTest, DefaultsFollowTheKindOfPractice)
{
    const struct {
        int kind;
        const char *tipoAtto, *titolo2, *titolo3;
        const char *newTipoAtto, *newTitolo2, *newTitolo3;
    } cases[] = {
        {1, "", "", "", "Compravendita", "$DANTICAUSA$", "$AVENTICAUSA$"},
        {3, "COMPRAVENDITA", "$DANTICAUSA$", "$AVENTICAUSA$", "Donazione", "$DANTICAUSA$",
         "$AVENTICAUSA$"},
        {4, "Compravendita", "$DANTICAUSA$", "$AVENTICAUSA$", "Progetto di divisione", "$SOGGETTI$",
         ""},
        {2, "Progetto di divisione", "$SOGGETTI$", "", "Compravendita", "$DANTICAUSA$",
         "$AVENTICAUSA$"},
        {1, "donazione", "$SOGGETTI$", "$AVENTICAUSA$", "Compravendita", "$DANTICAUSA$",
         "$AVENTICAUSA$"},
        // What the user typed stays.
        {4, "Permuta con conguaglio", "Venditori", "Acquirenti", "Permuta con conguaglio",
         "Venditori", "Acquirenti"},
        {1, "Compravendita ", "$danticausa$", "-", "Compravendita ", "$danticausa$", "-"},
    };
    for (const auto &c : cases) {
        edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", c.kind}});
        edit(p.ClientDataSetOPZIONISTAMPA,
             {{"TIPOATTO", c.tipoAtto}, {"TITOLO2", c.titolo2}, {"TITOLO3", c.titolo3}});
        OpzioniStampaPredefinite(p);
        EXPECT_EQ(option("TIPOATTO"), QLatin1String(c.newTipoAtto)) << c.tipoAtto;
        EXPECT_EQ(option("TITOLO2"), QLatin1String(c.newTitolo2)) << c.titolo2;
        EXPECT_EQ(option("TITOLO3"), QLatin1String(c.newTitolo3)) << c.titolo3;
        EXPECT_EQ(p.ClientDataSetOPZIONISTAMPA.State(), dsBrowse);
        EXPECT_EQ(p.ClientDataSetOPZIONISTAMPA.RecordCount(), 1);
    }
}

TEST_F(OpzioniStampaTest, OptionsAlreadyRightLeaveThePracticeUnmodified)
{
    OpzioniStampaPredefinite(p);
    EXPECT_EQ(option("TIPOATTO"), QStringLiteral("Compravendita"));
    // Cleared after the first call has filled the options, so the flag can be raised only by the
    // second call, which finds nothing to change.
    p.lPraticaModificata = false;
    OpzioniStampaPredefinite(p);
    EXPECT_FALSE(p.lPraticaModificata);
}

TEST_F(OpzioniStampaTest, DateOfTheDeed)
{
    platform::Clock::setFixed(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    const QDate proposta(2026, 3, 1), preliminare(2026, 6, 30);
    const struct {
        QDate atto1, atto2, expected;
    } cases[] = {
        {{}, {}, QDate(2026, 1, 15)},
        {proposta, {}, proposta},
        {{}, preliminare, preliminare},
        {proposta, preliminare, preliminare},
    };
    for (const auto &c : cases) {
        // Both dates are written for every case, so none is left from the one before. With both
        // set the result is that of DATAPREVISTAATTO2, 30 June; with neither, the clock's day.
        edit(p.ClientDataSetDATI, {{"DATAPREVISTAATTO1", c.atto1}, {"DATAPREVISTAATTO2", c.atto2}});
        EXPECT_EQ(DataAtto(p.ClientDataSetDATI), c.expected) << c.atto1.toString().toStdString();
    }
}

} // namespace
