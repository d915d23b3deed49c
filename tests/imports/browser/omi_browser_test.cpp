/*
 * Drives the modal browser dialog against a local HTTPS server and checks the code it returns and
 * the HTML it hands back. A result page closes the dialog with 1, a page with a refused security
 * code with 2, and closing by button gives 0. The call blocks, so whatever must happen meanwhile,
 * the watchdog or the button click, is a timer started before it.
 */
#include "imports/omi/web_browser_morvel.h"

#include "../../platform/net/fake_https_server.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// A page that never arrives must fail the test, not hang it.
struct Watchdog {
    // Ends the dialog with -1 after 30 seconds, a result none of the tests expects, so the blocked
    // call returns and the check fails.
    Watchdog()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            // The dialog is local to the routine under test, so it is found by object name among
            // the top-level widgets.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<QDialog *>(w);
                    form && form->objectName() == "WebBrowserMorvelForm")
                    form->done(-1);
        });
        timer.start(30000);
    }
    QTimer timer;
};

const QByteArray kRisultato = "<html><body><table><tr>"
                              "<th class=\"ossimmout\" rowspan=\"2\">Tipologia</th></tr>"
                              "</table></body></html>";

TEST(OmiBrowserTest, AResultPageClosesTheDialogWithItsHtml)
{
    FakeHttpsServer server;
    Watchdog watchdog;
    server.handler = [](const FakeRequest &) { return respond(200, kRisultato); };
    // Starts with other text, so the check below proves that the page replaced it.
    QString pagina = "prima";
    const int result = EseguiWebBrowserMorvel(
        pagina, server.url("/servizi/Consultazione/ricerca.htm?&level=4&pr=PU").toString());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(pagina.startsWith("<html>")) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains("Tipologia"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].query().queryItemValue("level"), "4");
}

TEST(OmiBrowserTest, TheChoicePageStaysOpenUntilChiudi)
{
    FakeHttpsServer server;
    Watchdog watchdog;
    server.handler = [](const FakeRequest &) {
        return respond(200, "<html><body>Selezionare la destinazione<br>Tipologia"
                            "<div style=\"height:2000px\"><p style=\"margin-top:200px\">"
                            "Destinazione: Residenziale</p></div></body></html>");
    };
    QString pagina;
    bool stayedOpen = false;
    QString caption;
    // Once the page has been kept, the dialog is still there; "Chiudi" ends it.
    auto *poll = new QTimer(qApp);
    // Polls every 100 ms. The captures by reference hold because the timer is deleted before the
    // locals go.
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The dialog's "pagina" property stays empty until the page's HTML has been kept;
            // closing earlier would return no text.
            if (w->objectName() != "WebBrowserMorvelForm" || !w->isVisible() ||
                w->property("pagina").toString().isEmpty())
                continue;
            QWidget *form = w;
            stayedOpen = true;
            caption = form->windowTitle();
            // What the user sees, when the run asks for it.
            const QByteArray cartella = qgetenv("LANTICA_SCREENSHOTS");
            if (!cartella.isEmpty())
                form->screen()
                    ->grabWindow(form->winId())
                    .save(QString::fromLocal8Bit(cartella) + "/browser-omi.png");
            // Stopped before the click, so no further tick finds the closing dialog.
            poll->stop();
            form->findChild<QPushButton *>("cxButtonCHIUDI")->click();
        }
    });
    poll->start(100);
    const int result = EseguiWebBrowserMorvel(pagina, server.url("/pagina").toString());
    delete poll;
    EXPECT_TRUE(stayedOpen);
    // The caption is the host alone, without scheme, port or path.
    EXPECT_EQ(caption, "127.0.0.1");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(pagina.contains("Selezionare la destinazione"));
}

TEST(OmiBrowserTest, AWrongCodeGivesTwo)
{
    FakeHttpsServer server;
    Watchdog watchdog;
    server.handler = [](const FakeRequest &) {
        return respond(200, "<html><body>Il campo Codice di sicurezza non è valido</body></html>");
    };
    QString pagina;
    EXPECT_EQ(EseguiWebBrowserMorvel(pagina, server.url("/").toString()), 2);
}

} // namespace

int main(int argc, char **argv)
{
    // As in the program: nothing is set up for the browser engine before the
    // plugin brings it in.
    QApplication app(argc, argv);
    // Must follow the application object and precede the tests, which need the plugin.
    QCoreApplication::addLibraryPath(QStringLiteral(LANTICA_PLUGIN_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
