/*
 * Works out at start-up whether the periodic check for updates is due and, if so, runs it and
 * records the day. The registered start-up step passes the table's path, today's date and a
 * callback to the function that does the date arithmetic; the dialogs are reached through that
 * callback alone.
 */
#include "app/controllo_aggiornamenti.h"

#include "app/auto_update.h"
#include "app/auto_update_form.h"
#include "app/servizi_produttore.h"
#include "common/impostazioni_globali.h"
#include "common/passi_avvio.h"
#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"

#include <QDir>

namespace
{

// The day the Windows program's zero date stands for.
const QDate kDataZero(1899, 12, 30);

} // namespace

bool ControlloAggiornamentiPeriodico(const QString &cFile, const QDate &oggi,
                                     const std::function<void()> &controlla)
{
    TClientDataSet tabella;
    tabella.LoadFromFile(cFile);
    tabella.First();
    TField *ultimo = tabella.FieldByName(QStringLiteral("LASTUPDATE"));
    TField *frequenza = tabella.FieldByName(QStringLiteral("FREQUENZA"));
    // First on an empty table leaves it at Eof, so a table without records gets one here. Either
    // way the record stays open for writing until Post.
    if (tabella.Eof())
        tabella.Append();
    else
        tabella.Edit();
    if (ultimo->IsNull() || ultimo->AsDateTime().date() <= kDataZero) {
        ultimo->SetAsDateTime(QDateTime(oggi, QTime(0, 0)));
        frequenza->SetAsInteger(30);
    }
    const int nGiorni = frequenza->AsInteger();
    // With a last check on 1 March and 7 days between checks, 7 March gives 6 and is not due, 8
    // March gives 7 and is. A date just set to today gives 0, so a first run does not call the
    // callback.
    const bool lDovuto = nGiorni > 0 && ultimo->AsDateTime().date().daysTo(oggi) >= nGiorni;
    if (lDovuto) {
        controlla();
        ultimo->SetAsDateTime(QDateTime(oggi, QTime(0, 0)));
    }
    tabella.Post();
    tabella.SaveToFile(cFile, dfBinary);
    return lDovuto;
}

void RegistraControlloAggiornamenti()
{
    StartupSteps::fill(StartupStep::ControlloAggiornamenti, [](StartupContext &context) {
        ControlloAggiornamentiPeriodico(
            QDir(SystemPath).filePath(QStringLiteral("AUTOUPDATE.CDS")), platform::Clock::today(),
            [&context] {
                // Without an update service nothing could be checked: no
                // dialog would have anything to say.
                if (LeggiServiziProduttore().cServizioAggiornamenti.isEmpty())
                    return;
                if (context.hideSplash)
                    context.hideSplash();
                QString cResult;
                EseguiAutoUpdate(true, cResult);
                ApriCartellaAggiornamento(cResult);
            });
    });
}
