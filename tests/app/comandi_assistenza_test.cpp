/*
 * Checks the assistance commands: starting the remote assistance program after consent, the
 * consent dialog itself, and the web pages opened from settings. Settings live in a sandbox made
 * for each test, so a command finds an address or a program only after imposta() has written it.
 * Message boxes are answered by a script and opened pages are recorded, while the consent form is
 * a real modal window driven by a timer queued before it opens.
 */
#include "app/comandi_assistenza.h"
#include "app/consenso_ticket.h"
#include "app/servizi_produttore.h"

#include "../common/xdg_sandbox.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

class ComandiAssistenzaTest : public ::testing::Test
{
protected:
    // The ASSERT leaves only this helper; the calling test goes on with its own checks.
    void imposta(const char *nome, const QString &valore)
    {
        ASSERT_TRUE(platform::Settings().writeString(ServiziKey, nome, valore));
    }
    // A program that leaves a mark, under a name a shell would misread.
    QString programma()
    {
        // Passed through a shell, this path would split at the semicolon and run "touch rotto".
        // The test looks for that stray file to prove the program is started directly.
        const QString path = sandbox.path("bin/assist; touch rotto");
        QDir().mkpath(sandbox.path("bin"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(sandbox.path("avviato")).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The consent dialog answered: every box ticked, or not.
    void consenti(bool tutte)
    {
        // The form blocks its caller in its own event loop. The timer fires inside that loop, so
        // consenti() must come before the command that opens the form.
        QTimer::singleShot(0, [tutte] {
            auto *form = qobject_cast<TConsensoTicketForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // Remote assistance uses the longer variant, with three declarations.
            EXPECT_EQ(form->caselle.size(), 3);
            for (QCheckBox *c : form->caselle)
                c->setChecked(tutte);
            (tutte ? form->btnOK : form->btnAnnulla)->click();
        });
    }

    XdgSandbox sandbox;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
};

TEST_F(ComandiAssistenzaTest, RemoteAssistanceNeedsAnExecutableAndTheConsent)
{
    EXPECT_FALSE(AssistenzaRemotaDisponibile());
    // A bare name that leads to no executable does not enable the command; a full path to an
    // executable does.
    imposta("AssistenzaRemota", "assist");
    EXPECT_FALSE(AssistenzaRemotaDisponibile());
    const QString path = programma();
    imposta("AssistenzaRemota", path);
    EXPECT_TRUE(AssistenzaRemotaDisponibile());

    consenti(false);
    EseguiAssistenzaRemota();
    // Gives a wrongly started program time to leave its mark before its absence is checked.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(sandbox.path("avviato")));

    consenti(true);
    EseguiAssistenzaRemota();
    // The program runs on its own after the call returns, so its mark is polled for up to 50 x 50
    // ms, about 2.5 seconds.
    for (int i = 0; i < 50 && !QFile::exists(sandbox.path("avviato")); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(sandbox.path("avviato")));
    EXPECT_FALSE(QFile::exists(sandbox.path("bin/rotto")));
    EXPECT_FALSE(QFile::exists("rotto"));
}

TEST_F(ComandiAssistenzaTest, TheConsentWantsEveryBoxOfItsVariant)
{
    EXPECT_EQ(DichiarazioniConsenso(false).size(), 2);
    EXPECT_EQ(DichiarazioniConsenso(true).size(), 3);
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TConsensoTicketForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->caselle.size(), 2);
        form->caselle[0]->setChecked(true);
        // With one of two boxes ticked, OK shows the message and leaves the form open; the second
        // click, with both ticked, accepts it.
        form->btnOK->click();
        EXPECT_TRUE(form->isVisible());
        form->caselle[1]->setChecked(true);
        form->btnOK->click();
    });
    EXPECT_TRUE(EseguiConsensoTicket(false));
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].message.text.toStdString(),
              "Per proseguire è necessario acconsentire alle condizioni per il trattamento dei "
              "dati.");
}

TEST_F(ComandiAssistenzaTest, PagesOpenWhenSetAndTellWhenNot)
{
    platform::RecordingFileOpener opener;
    ApriFAQ();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].message.text.toStdString(), "Connessione non disponibile.");
    EXPECT_TRUE(opener.urls.isEmpty());
    imposta("PaginaFAQ", "https://www.example.it/faq");
    imposta("PaginaUltimeNovita", "https://www.example.it/novita");
    ApriFAQ();
    ApriUltimeNovita();
    ASSERT_EQ(opener.urls.size(), 2);
    EXPECT_EQ(opener.urls[0].toString(), "https://www.example.it/faq");
    EXPECT_EQ(opener.urls[1].toString(), "https://www.example.it/novita");
    EXPECT_EQ(CaptionFAQ(), "Consulta le F.A.Q.");
    // The caption names the maker's site once that setting exists.
    ASSERT_TRUE(platform::Settings().writeString(
        platform::registry::MakerKey, platform::registry::MakerWebSite, "www.example.it"));
    EXPECT_EQ(CaptionFAQ(), "Consulta le F.A.Q. (www.example.it)");
}

} // namespace
