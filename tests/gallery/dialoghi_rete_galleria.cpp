// The dialogs that talk to the maker's services, against a local server.
#include "fotografia.h"

#include "../common/xdg_sandbox.h"
#include "../platform/net/fake_https_server.h"
#include "app/assistenza_form.h"
#include "app/auto_update_form.h"
#include "app/consenso_ticket.h"
#include "app/servizi_produttore.h"
#include "common/impostazioni_globali.h"
#include "platform/system/settings.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

class DialoghiRete : public ::testing::Test
{
protected:
    // Points both service addresses at the local server before a dialog can read them. The
    // settings are written through a temporary object, inside the sandbox.
    void SetUp() override
    {
        TempPath = sandbox.path("tmp");
        QDir().mkpath(TempPath);
        platform::Settings s;
        s.writeString(ServiziKey, "Aggiornamenti", server.url("").toString());
        s.writeString(ServiziKey, "Ticket", server.url("").toString());
        s.writeString(platform::registry::MakerKey, platform::registry::MakerWebSite,
                      "www.morvel.it");
        // The tests are checked in order: the update page, then the licence query, then anything
        // else, which gets 800000 bytes standing for a download.
        server.handler = [this](const FakeRequest &r) {
            // The package address leads back to this server, and its path matches neither special
            // case, so the download falls through to the last answer.
            if (r.path() == "/morvelbin/update.aspx")
                return respond(200, ("Anno:2021<br>Versione:1.14<br>" +
                                     server.url("/pkg/lantica_1.14_amd64.deb").toString())
                                        .toUtf8());
            if (r.query().queryItemValue("mode") == "licenza")
                return respond(200, "NOLICENZA");
            return respond(200, QByteArray(800000, 'p'));
        };
    }
    // Declared before the server, so the sandbox is made first and destroyed last.
    XdgSandbox sandbox;
    FakeHttpsServer server;
};

// The widget must really be a T: the cast gives null for another type, and the result is
// dereferenced at once.
template <typename T> T &come(QWidget &w)
{
    return *qobject_cast<T *>(&w);
}

TEST_F(DialoghiRete, AutoAggiornamento)
{
    QString cResult;
    // Each picture needs a run of its own, because taking it rejects the dialog: no click for the
    // first page, one for the second, two for the third.
    fotografaModale("auto_aggiornamento_1");
    EseguiAutoUpdate(true, cResult);
    fotografaModale("auto_aggiornamento_2",
                    [](QWidget &w) { come<TAutoUpdateForm>(w).btnAvanti->click(); });
    EseguiAutoUpdate(false, cResult);
    fotografaModale("auto_aggiornamento_3", [](QWidget &w) {
        auto &form = come<TAutoUpdateForm>(w);
        form.btnAvanti->click();
        form.btnAvanti->click();
    });
    EseguiAutoUpdate(false, cResult);
}

TEST_F(DialoghiRete, TicketEConsenso)
{
    fotografaModale("consenso_ticket");
    EseguiConsensoTicket(false);
    fotografaModale("consenso_assistenza_remota");
    EseguiConsensoTicket(true);
    // The identification runs after half a second and shows the login.
    fotografaModale("ticket_2", [](QWidget &w) {
        // The wait outlasts the half second and keeps the event loop running, without which the
        // identification's timer could not fire.
        QTest::qWait(700);
        come<TAssistenzaForm>(w).edtEmail->setText("anna@example.it");
        come<TAssistenzaForm>(w).edtPassword->setText("segreta");
    });
    EseguiAssistenza();
    // From here the licence query gets a number and an address instead of NOLICENZA, so the next
    // dialogs go past the login.
    server.handler = [](const FakeRequest &r) {
        return respond(200,
                       r.query().queryItemValue("mode") == "licenza" ? "12|anna@example.it" : "");
    };
    platform::Settings().writeString(ServiziKey, "CodiceCliente", "7");
    fotografaModale("ticket_3", [](QWidget &w) {
        QTest::qWait(700);
        come<TAssistenzaForm>(w).memoProblema->setPlainText(
            "La stampa del modello F24 si interrompe alla seconda pagina.");
    });
    EseguiAssistenza();
    fotografaModale("ticket_4", [](QWidget &w) {
        QTest::qWait(700);
        auto &form = come<TAssistenzaForm>(w);
        form.memoProblema->setPlainText("La stampa si interrompe.");
        // The problem text is filled in first, because the click leaves the page that holds it.
        form.btnAvanti->click();
    });
    EseguiAssistenza();
}

} // namespace
