/*
 * Checks when the periodic update check is due and what it writes back to its one-record table. A
 * test writes the table with scrivi(), runs the check with a fixed date and reads the result with
 * leggi(); a counter stands in for the dialog. The start-up step is tested apart, through the
 * global step list, clock and system folder.
 */
#include "app/controllo_aggiornamenti.h"

#include "../common/xdg_sandbox.h"
#include "common/impostazioni_globali.h"
#include "common/passi_avvio.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_packet.h"
#include "platform/system/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class ControlloAggiornamentiTest : public ::testing::Test
{
protected:
    // AUTOUPDATE.CDS as the settings upgrades make it, as an XML packet.
    void scrivi(const QDate &ultimo, int frequenza)
    {
        TClientDataSet t;
        t.FieldDefs.Add("LASTUPDATE", ftDateTime);
        t.FieldDefs.Add("FREQUENZA", ftInteger);
        t.CreateDataSet();
        t.Append();
        // An invalid date leaves the field null, which is how a check that was never made is
        // stored.
        if (ultimo.isValid())
            t.FieldByName("LASTUPDATE")->SetAsDateTime(QDateTime(ultimo, QTime(9, 30)));
        t.FieldByName("FREQUENZA")->SetAsInteger(frequenza);
        t.Post();
        t.SaveToFile(file, dfXML);
    }
    std::pair<QDate, int> leggi()
    {
        TClientDataSet t;
        t.LoadFromFile(file);
        return {t.FieldByName("LASTUPDATE")->AsDateTime().date(),
                t.FieldByName("FREQUENZA")->AsInteger()};
    }
    QByteArray contenuto()
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString file = dir.filePath("AUTOUPDATE.CDS");
    const QDate oggi{2026, 3, 10};
};

TEST_F(ControlloAggiornamentiTest, TheCheckIsDueAfterItsDays)
{
    struct Caso {
        const char *nome;
        QDate ultimo;
        int frequenza;
        bool dovuto;
        QDate ultimoDopo;
        int frequenzaDopo;
    };
    // The check is due when the days passed reach the frequency: from 9 February to 10 March 2026
    // is 29 days, from the 8th it is 30. With no date, null or zero, today is stored with a
    // frequency of 30 and no dialog opens, even where the frequency was 7. A real date with
    // frequency 0 stays as it is.
    const Caso casi[] = {
        {"never checked: next check in 30 days", {}, 0, false, {2026, 3, 10}, 30},
        {"the zero date is never", {1899, 12, 30}, 7, false, {2026, 3, 10}, 30},
        {"checks turned off", {2020, 1, 1}, 0, false, {2020, 1, 1}, 0},
        {"29 of 30 days", {2026, 2, 9}, 30, false, {2026, 2, 9}, 30},
        {"30 of 30 days", {2026, 2, 8}, 30, true, {2026, 3, 10}, 30},
        {"a week and more", {2025, 12, 1}, 7, true, {2026, 3, 10}, 7},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scrivi(c.ultimo, c.frequenza);
        int dialoghi = 0;
        EXPECT_EQ(ControlloAggiornamentiPeriodico(file, oggi, [&] { ++dialoghi; }), c.dovuto);
        EXPECT_EQ(dialoghi, c.dovuto ? 1 : 0);
        EXPECT_EQ(leggi(), std::make_pair(c.ultimoDopo, c.frequenzaDopo));
        // The table was written as XML; the check leaves it binary even when nothing was due.
        EXPECT_TRUE(data::isBinaryPacket(contenuto()));
    }
}

TEST_F(ControlloAggiornamentiTest, TheStartUpStepOpensNoDialogWithoutAService)
{
    const XdgSandbox sandbox;
    const QString prima = SystemPath;
    // The step takes no path, so the global folder must point at the one holding AUTOUPDATE.CDS.
    // It is put back at the end with the clock and the step list, which other tests share.
    SystemPath = dir.path();
    platform::Clock::setFixed(QDateTime(oggi, QTime(8, 0)));
    StartupSteps::clearAll();
    RegistraControlloAggiornamenti();
    scrivi({2026, 1, 1}, 30);
    int nascosti = 0;
    StartupContext context;
    context.hideSplash = [&nascosti] { ++nascosti; };
    EXPECT_TRUE(StartupSteps::run(StartupStep::ControlloAggiornamenti, context));
    // The check was due, 68 days after 1 January, so the date moves to today. With no service set
    // in the sandbox the splash is not hidden, as no dialog follows.
    EXPECT_EQ(nascosti, 0);
    EXPECT_EQ(leggi().first, oggi);
    StartupSteps::clearAll();
    platform::Clock::reset();
    SystemPath = prima;
}

TEST_F(ControlloAggiornamentiTest, ADamagedTableIsRaisedAndLeftAsItIs)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non è una tabella");
    f.close();
    EXPECT_ANY_THROW(ControlloAggiornamentiPeriodico(file, oggi, [] {}));
    // The file must not be replaced by a new table when it cannot be read.
    EXPECT_EQ(contenuto(), "non è una tabella");
}

} // namespace
