/*
 * Runs the update dialog against a fake HTTPS server and checks the texts, page numbers, results
 * and files it leaves behind. A test sets the offer with offri(), builds a dialog with dialogo()
 * and calls Avanti(): the first call asks the service and shows page 2, the second downloads the
 * package and, when it succeeds, shows page 3. Each request ends before Avanti() returns, so the
 * checks follow the call directly, while code that must act during a transfer hooks OnCambiato.
 * The dialogs of one test share the server and the download folder, so loops clear requests and
 * delete files between cases.
 */
#include "app/auto_update.h"

#include "../platform/net/fake_https_server.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

using platform::net::NetFailure;

class AutoUpdateTest : public ::testing::Test
{
protected:
    // The service address is just the server's root; the path and the query are added by the
    // dialog, as the request check in TheOfferIsToldByVersionYearAndLink shows. The contacts come
    // back in the text for a paid update.
    void SetUp() override
    {
        servizi.cServizioAggiornamenti = server.url("").toString();
        contatti.cTelefono = "06 1234567";
        contatti.cFax = "06 7654321";
        contatti.cEmailInformazioni = "info@example.it";
        contatti.cSitoWeb = "https://www.example.it";
    }
    // The service offers `versione` of `anno` at `link`; the package is
    // `pacchetto`, whose HEAD announces `annunciati` bytes (its size when
    // negative).
    void offri(const QString &anno, const QString &versione, const QString &link,
               const QByteArray &pacchetto = QByteArray(5000, 'p'), qint64 annunciati = -1,
               qint64 inviatiAnnunciati = -1)
    {
        // The handler runs long after offri() has returned, so it must capture by value: the
        // parameters are references to the caller's temporaries.
        server.handler = [=](const FakeRequest &r) {
            if (r.path() == "/morvelbin/update.aspx")
                return respond(
                    200,
                    ("Anno:" + anno + "<br><br>Versione:" + versione + "<br>" + link).toUtf8());
            FakeResponse risposta = respond(200, pacchetto);
            // HEAD and GET can announce different lengths for the same body. A GET length above
            // the real one, such as 10000 for 5000 bytes, makes the server close before the
            // announced end.
            risposta.announcedLength = r.method == "HEAD" ? annunciati : inviatiAnnunciati;
            return risposta;
        };
    }
    std::unique_ptr<AutoUpdateDati> dialogo(bool lAuto = false)
    {
        auto d = std::make_unique<AutoUpdateDati>(lAuto, servizi, contatti, download.path());
        // The callback captures the fixture, so a dialog must not outlive the test. Closings are
        // counted rather than flagged, which lets a test see a second one.
        d->OnChiudi = [this] { ++chiusure; };
        return d;
    }
    // The name goes into the address as given, so a caller writes special characters already
    // percent-encoded.
    QString pacchetto(const QString &nome) const { return server.url("/pkg/" + nome).toString(); }

    FakeHttpsServer server;
    ServiziProduttore servizi;
    ContattiProduttore contatti;
    QTemporaryDir download;
    platform::ScriptedDialogService script;
    // Declared after script because members are destroyed in reverse order: the guard goes before
    // the service it refers to.
    platform::ScopedDialogService guard{script};
    int chiusure = 0;
};

TEST_F(AutoUpdateTest, SizesBelowAKilobyteAreToldInBytes)
{
    const struct {
        qint64 bytes;
        // The unit changes at exactly 1024: 1023 is still told in bytes, 1024 as 1 Kb. An empty
        // package is a size like the others, not a missing one.
        const char *shown;
    } cases[] = {{50, "Dimensione del file: 50 byte"},
                 {1023, "Dimensione del file: 1023 byte"},
                 {1024, "Dimensione del file: 1 Kb."},
                 {0, "Dimensione del file: 0 byte"}};
    for (const auto &c : cases) {
        // With no announced length given, HEAD announces the size of this body, so the text can be
        // checked without a download.
        offri("2021", "1.14", pacchetto("setup114.deb"), QByteArray(c.bytes, 'p'));
        auto d = dialogo();
        d->Avanti();
        EXPECT_EQ(d->cStato2, c.shown);
    }
}

TEST_F(AutoUpdateTest, TheOfferIsToldByVersionYearAndLink)
{
    struct Caso {
        const char *anno, *versione;
        bool linkHttps;
        const char *stato, *stato2, *annulla;
        bool avanti, avantiVisibile, novita;
    };
    const char *nessuno = "Nessun aggiornamento attualmente disponibile";
    const char *nonDisponibile = "Connessione non disponibile";
    const char *impossibile = "Impossibile stabilire il collegamento al sito";
    // The installed program is 1.13a of 2021. The part after the dot compares as a number, then by
    // letter: 1.9 is older because 9 < 13, and 1.100 is newer because 100 > 13, though text order
    // would say the opposite of both. 1.13b beats 1.13a by its letter. A later year makes the
    // update a paid one. A version holding slashes or a link without https counts as no usable
    // answer. The 5000 byte package shows as 4 Kb because 5000 / 1024 is cut, not rounded.
    const Caso casi[] = {
        {"2021", "1.13a", true, nessuno, "", "Fine", false, true, false},
        {"2021", "1.12", true, nessuno, "", "Fine", false, true, false},
        {"2021", "1.9", true, nessuno, "", "Fine", false, true, false},
        {"2021", "1.14", true, "E' disponibile un aggiornamento gratuito alla versione 1.14",
         "Dimensione del file: 4 Kb.", "Annulla", true, true, true},
        {"2021", "1.13b", true, "E' disponibile un aggiornamento gratuito alla versione 1.13b",
         "Dimensione del file: 4 Kb.", "Annulla", true, true, true},
        {"2021", "1.100", true, "E' disponibile un aggiornamento gratuito alla versione 1.100",
         "Dimensione del file: 4 Kb.", "Annulla", true, true, true},
        {"2022", "1.14", true, "E' disponibile un aggiornamento a pagamento alla v. 1.14", "",
         "Chiudi", false, false, false},
        {"2021", "1.14/../../x", true, nonDisponibile, impossibile, "Chiudi", false, true, false},
        {"2021", "1.14", false, nonDisponibile, impossibile, "Chiudi", false, true, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.anno) + " " + c.versione + (c.linkHttps ? "" : " http"));
        const QString link = c.linkHttps ? pacchetto("setup114.deb")
                                         : QStringLiteral("http://127.0.0.1/setup114.deb");
        offri(c.anno, c.versione, link);
        // The server serves the whole loop; without this, requests[0] and the count below would
        // include earlier cases.
        server.requests.clear();
        auto d = dialogo();
        d->Avanti();
        EXPECT_EQ(d->nPagina, 2);
        EXPECT_EQ(d->cStato, c.stato);
        EXPECT_EQ(d->cStato2, c.stato2);
        EXPECT_EQ(d->cCaptionAnnulla, c.annulla);
        EXPECT_EQ(d->lAvantiAbilitato, c.avanti);
        EXPECT_EQ(d->lAvantiVisibile, c.avantiVisibile);
        EXPECT_EQ(d->lNovitaVisibile, c.novita);
        // Must stop the test here, since the next check indexes the list.
        ASSERT_FALSE(server.requests.isEmpty());
        EXPECT_EQ(server.requests[0].target,
                  "/morvelbin/update.aspx?prodotto=24&versione=1.13a&anno=2021");
        // Only a free update asks the package's size.
        EXPECT_EQ(server.requests.size(), c.novita ? 2 : 1);
        // The hidden button marks the paid update. Its two lines replace the download with the
        // contacts from SetUp().
        if (!c.avantiVisibile) {
            EXPECT_EQ(d->cIstruzioneAvanti,
                      "Contattare Morvel per conoscere le modalità di upgrade");
            EXPECT_EQ(d->cIstruzioneNovita,
                      "Tel. 06 1234567 - Fax 06 7654321 - E-mail info@example.it");
        }
        // "Fine" and "Chiudi" give NOUPDATE.
        if (c.annulla != std::string("Annulla")) {
            d->Annulla();
            EXPECT_EQ(d->cResult, "NOUPDATE");
        }
    }
}

TEST_F(AutoUpdateTest, NoServiceOrAFailedReply)
{
    // With no address the dialog tells it on the page and sends no request, which the empty
    // request list proves.
    servizi.cServizioAggiornamenti.clear();
    auto d = dialogo();
    d->Avanti();
    EXPECT_EQ(d->cStato, "Connessione non disponibile");
    EXPECT_TRUE(server.requests.isEmpty());

    // A status that is no error: the page tells it.
    servizi.cServizioAggiornamenti = server.url("").toString();
    // 204 is a success with no body, so there is no offer to read. It ends on the page like an
    // unusable offer, without an exception.
    server.handler = [](const FakeRequest &) { return respond(204); };
    d = dialogo();
    d->Avanti();
    EXPECT_EQ(d->cStato, "Connessione non disponibile");
    EXPECT_EQ(d->cStato2, "Impossibile stabilire il collegamento al sito");

    // An error status reaches the standard error report; the page stays.
    server.handler = [](const FakeRequest &) { return respond(500); };
    d = dialogo();
    // The exception leaves Avanti() after page 2 and its waiting text are already set, so both
    // remain as they were when the request started.
    EXPECT_THROW(d->Avanti(), NetFailure);
    EXPECT_EQ(d->nPagina, 2);
    EXPECT_EQ(d->cStato, "Connessione disponibile, collegamento al database in corso");

    // A redirect away from https is not followed.
    server.handler = [](const FakeRequest &) { return redirectTo("http://127.0.0.1/update"); };
    d = dialogo();
    try {
        d->Avanti();
        // Reached only when Avanti() returns normally. The typed catch lets a different exception
        // fail the test by itself.
        ADD_FAILURE() << "no failure";
    } catch (const NetFailure &e) {
        EXPECT_EQ(e.error.kind, platform::net::ErrorKind::Insecure);
    }

    // A service nobody listens on.
    servizi.cServizioAggiornamenti = "https://127.0.0.1:1";
    d = dialogo();
    try {
        d->Avanti();
        ADD_FAILURE() << "no failure";
    } catch (const NetFailure &e) {
        EXPECT_EQ(e.error.kind, platform::net::ErrorKind::Refused);
        // The message names the host without its port.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Il server 127.0.0.1 non è raggiungibile o ha rifiutato la connessione.");
    }
}

TEST_F(AutoUpdateTest, AFreeUpdateIsDownloadedBesideWhatIsThere)
{
    const QByteArray contenuto(300000, 'q');
    offri("2021", "1.14", pacchetto("lantica_1.14_amd64.deb"), contenuto);
    // A file of the same name is already in the folder. The download must leave it alone and take
    // the next free name, with the number before the extension.
    QFile esistente(download.filePath("lantica_1.14_amd64.deb"));
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.write("vecchio");
    esistente.close();

    auto d = dialogo();
    QStringList etichette;
    // Gathers the progress labels while the transfer runs, since after it only the last one can be
    // read from cDownload.
    d->OnCambiato = [&] {
        if (d->lDownloadInCorso && !d->cDownload.isEmpty())
            etichette << d->cDownload;
    };
    d->Avanti();
    // 300000 / 1024 is 292.97, shown as 292.
    EXPECT_EQ(d->cStato2, "Dimensione del file: 292 Kb.");
    d->Avanti();
    const QString atteso = download.filePath("lantica_1.14_amd64 (1).deb");
    EXPECT_EQ(d->cFileName, atteso);
    EXPECT_EQ(d->nPagina, 3);
    EXPECT_FALSE(d->lDownloadInCorso);
    EXPECT_EQ(d->cFileSalvato, "Il file è stato salvato in: " + atteso);
    EXPECT_EQ(d->cDownload, "Download in corso (292 Kb. di 292 Kb.) - 00:00:00 al termine");
    ASSERT_FALSE(etichette.isEmpty());
    // How many kilobytes the first label counts depends on how the data arrives, so only the text
    // around that number is checked. The time left is still zero there.
    EXPECT_TRUE(etichette.first().startsWith("Download in corso ("))
        << etichette.first().toStdString();
    EXPECT_TRUE(etichette.first().endsWith(" Kb. di 292 Kb.) - 00:00:00 al termine"));
    QFile scaricato(atteso);
    ASSERT_TRUE(scaricato.open(QIODevice::ReadOnly));
    EXPECT_EQ(scaricato.readAll(), contenuto);
    // The saved package gets no execute permission.
    EXPECT_FALSE(QFileInfo(atteso).isExecutable());
    // Exactly the old file and the new one: a partial file left under another visible name would
    // raise the count.
    EXPECT_EQ(QDir(download.path()).entryList(QDir::Files).size(), 2);
    QFile vecchio(esistente.fileName());
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), "vecchio");

    // On the last page Avanti() closes the dialog and gives the path of the saved file as the
    // result.
    d->Avanti();
    EXPECT_EQ(d->cResult, atteso);
    EXPECT_EQ(chiusure, 1);
}

TEST_F(AutoUpdateTest, ALinkWithoutAPlainNameGivesTheSetupName)
{
    struct Caso {
        const char *nome, *atteso;
    };
    // The first name decodes to get.aspx?id=../../x.deb, which could lead out of the folder, and
    // the second would be a hidden file. Both give way to a name built from the version: 1.14a
    // loses its dot and becomes setup114a.deb. A name without an extension gets .bin, and a plain
    // one is kept.
    const Caso casi[] = {
        {"get.aspx%3Fid=..%2F..%2Fx.deb", "setup114a.deb"},
        {".nascosto.deb", "setup114a.deb"},
        {"pacchetto", "pacchetto.bin"},
        {"lantica-1.14a_amd64.deb", "lantica-1.14a_amd64.deb"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        offri("2021", "1.14a", pacchetto(c.nome));
        auto d = dialogo();
        d->Avanti();
        d->Avanti();
        EXPECT_EQ(QFileInfo(d->cFileName).fileName(), c.atteso);
        // Checked apart from the name, so a file written elsewhere cannot pass.
        EXPECT_EQ(QFileInfo(d->cFileName).path(), download.path());
        // The first two cases expect the same name; a file left here would turn the second into
        // setup114a (1).deb.
        QFile::remove(d->cFileName);
    }
}

TEST_F(AutoUpdateTest, ADownloadOfAnotherSizeLeavesNothing)
{
    struct Caso {
        const char *nome;
        qint64 head, get;
        bool errore;
    };
    // The body is 5000 bytes in each case, and -1 announces just that. In the first the GET
    // promises 10000 and the transfer breaks, which raises NetFailure. In the others the transfer
    // completes but differs from the 4000 or 6000 told by HEAD, so the dialog refuses the file
    // without an exception.
    const Caso casi[] = {
        {"cut short", -1, 10000, true},             // the server closes before the end
        {"longer than announced", 4000, -1, false}, // HEAD said less
        {"shorter than announced", 6000, -1, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        offri("2021", "1.14", pacchetto("setup.deb"), QByteArray(5000, 'p'), c.head, c.get);
        auto d = dialogo();
        d->Avanti();
        if (c.errore)
            EXPECT_THROW(d->Avanti(), NetFailure);
        else
            d->Avanti();
        EXPECT_EQ(d->nPagina, 2);
        EXPECT_EQ(d->cStato, "Connessione non disponibile");
        EXPECT_FALSE(d->lAvantiAbilitato);
        // Hidden files are listed too, so a partial download under a dotted name would be found.
        EXPECT_TRUE(QDir(download.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// "Annulla" during the download asks first; declined, the download goes on
// to its end; confirmed, it stops and leaves no file.
TEST_F(AutoUpdateTest, CancellingTheDownloadDeletesIt)
{
    // Large enough for progress to be reported before the transfer ends, which the cancel below
    // relies on.
    offri("2021", "1.14", pacchetto("setup.deb"), QByteArray(3000000, 'z'));
    for (const platform::Button risposta : {platform::Button::Cancel, platform::Button::OK}) {
        const bool annulla = risposta == platform::Button::OK;
        SCOPED_TRACE(annulla ? "confirmed" : "declined");
        auto d = dialogo();
        d->Avanti();
        // The answer is queued beforehand because the question comes up inside the Avanti() call.
        script.press(risposta);
        bool chiesto = false;
        d->OnCambiato = [&] {
            if (d->lDownloadInCorso && d->nPosizione > 0 && !chiesto) {
                // Set before Annulla(), which may itself report a change: a second entry would ask
                // again with no answer queued.
                chiesto = true;
                d->Annulla();
            }
        };
        d->Avanti();
        EXPECT_TRUE(chiesto);
        EXPECT_EQ(d->cResult, annulla ? "ANNULLAOP" : "");
        EXPECT_EQ(d->nPagina, annulla ? 2 : 3);
        EXPECT_EQ(chiusure, annulla ? 1 : 0);
        EXPECT_FALSE(d->lDownloadInCorso);
        EXPECT_EQ(QDir(download.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  annulla ? 0 : 1);
        // The declined run leaves setup.deb, and the confirmed run after it expects an empty
        // folder.
        QFile::remove(d->cFileName);
    }
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked()[0].message.text, "Annullare il download del service pack?");
}

TEST_F(AutoUpdateTest, CancelOnTheLastPageKeepsTheFile)
{
    offri("2021", "1.14", pacchetto("setup.deb"));
    auto d = dialogo();
    d->Avanti();
    d->Avanti();
    ASSERT_EQ(d->nPagina, 3);
    // The download is over, so there is nothing to stop: no question, no result, and the file
    // stays.
    d->Annulla();
    EXPECT_TRUE(d->cResult.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(d->cFileName));
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(AutoUpdateTest, TheWelcomeTellsTheAutomaticCheck)
{
    EXPECT_EQ(TestiBenvenutoAggiornamento(false).size(), 3);
    // The automatic check adds one text at the end, telling how to turn it off.
    const QStringList automatico = TestiBenvenutoAggiornamento(true);
    ASSERT_EQ(automatico.size(), 4);
    EXPECT_EQ(automatico[3],
              "E' possibile disabilitare questa funzione tramite il menu Strumenti | Impostazioni "
              "generali ...");
}

TEST_F(AutoUpdateTest, TheFolderOfTheUpdateAndTheNewsOpenInTheDesktop)
{
    platform::RecordingFileOpener opener;
    offri("2021", "1.14", pacchetto("setup.deb"));
    auto d = dialogo();
    d->Avanti();
    d->Avanti();
    ApriCartellaAggiornamento(d->cFileName);
    // A path with no file opens nothing, so the list below holds just the folder of the first
    // call.
    ApriCartellaAggiornamento(download.filePath("non-esiste.deb"));
    d->Novita();
    EXPECT_EQ(opener.files, QStringList{download.path()});
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls[0].toString(), "https://www.example.it/lantica/factsheet/tuttelenovita/");
}

} // namespace
