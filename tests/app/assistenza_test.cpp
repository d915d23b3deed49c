/*
 * Checks the wizard that sends a support ticket, from identification through login and description
 * to the sending. The wizard is driven without its window: the tests set its fields, call its
 * steps and read its page number and button states. A local HTTPS server plays the ticket service
 * and records the requests, while callbacks stand for the consent question, the system information
 * and the closing. The steps depend on each other, so pronto() takes a wizard to page 4 for the
 * tests of sending. The temporary folder, the list of unsaved files and the clock are global, and
 * the fixture sets them for each test.
 */
#include "app/assistenza.h"

#include "../platform/net/fake_https_server.h"
#include "common/impostazioni_globali.h"
#include "platform/archive/zip_reader.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

// Lets googletest print a QString as text when a check fails. It must stay in the global
// namespace, where QString is declared: argument-dependent lookup would not find it in the unnamed
// namespace below.
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

using Asked = platform::ScriptedDialogService::Asked;

// The questions (more than one button) or the plain messages of a script.
QList<Asked> domande(const platform::ScriptedDialogService &s, bool lDomande = true)
{
    // A message with more than one button counts as a question. Entries of other kinds are left
    // out in both cases.
    QList<Asked> result;
    for (const Asked &a : s.asked())
        if (a.kind == Asked::Message && (a.message.buttons.size() > 1) == lDomande)
            result << a;
    return result;
}

// The parts of a multipart body by name.
QMap<QString, QByteArray> parti(const FakeRequest &r, QStringList *ordine = nullptr)
{
    const QByteArray type = r.headers.value("content-type");
    // Everything after the first "=" of the content type is taken as the boundary, so it must be
    // unquoted and come last. The body puts "--" before it.
    const QByteArray boundary = "--" + type.mid(type.indexOf('=') + 1);
    QMap<QString, QByteArray> result;
    qsizetype from = 0;
    while (true) {
        // The closing boundary is followed by "--" and not by a line break, so it does not match
        // and the loop ends there.
        const qsizetype start = r.body.indexOf(boundary + "\r\n", from);
        if (start < 0)
            break;
        const qsizetype headersEnd = r.body.indexOf("\r\n\r\n", start);
        const qsizetype next = r.body.indexOf("\r\n" + boundary, headersEnd);
        const QByteArray headers = r.body.mid(start, headersEnd - start);
        // The 6 is the length of name=" itself. The first match counts, so the part's name must
        // stand before a filename, which contains the same characters.
        const qsizetype n = headers.indexOf("name=\"") + 6;
        const QString name = QString::fromUtf8(headers.mid(n, headers.indexOf('"', n) - n));
        // The content lies between the blank line and the line break before the next boundary.
        // With headersEnd 100 and next 110 it starts at 104 and is 110 - 100 - 4 = 6 bytes long.
        result[name] = r.body.mid(headersEnd + 4, next - headersEnd - 4);
        if (ordine)
            *ordine << name;
        // Skips only the line break, so that the next search starts exactly on the boundary just
        // found.
        from = next + 2;
    }
    return result;
}

class AssistenzaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TempPath is shared by the whole program, so TearDown puts the old value back. The
        // wizard's archives go to a folder of this test alone.
        savedTemp = TempPath;
        TempPath = temp.path();
        FileNonSalvati.clear();
        // A fixed time makes the archive's name predictable: it becomes
        // TICKET_2021.03.15_10.22.33.ZIP.
        platform::Clock::setFixed(QDateTime(QDate(2021, 3, 15), QTime(10, 22, 33)));
        servizi.cServizioTicket = server.url("").toString();
        servizi.cCodiceCliente = "7";
    }
    void TearDown() override
    {
        platform::Clock::reset();
        TempPath = savedTemp;
        FileNonSalvati.clear();
    }
    std::unique_ptr<AssistenzaDati> wizard()
    {
        // The wizard gets servizi here, so a test that needs another customer number or address
        // sets it before this call.
        auto d = std::make_unique<AssistenzaDati>(servizi, "assistenza@example.it");
        // The answer is read when the question is asked, so a test can change consenso between two
        // sendings of one wizard.
        d->ChiediConsenso = [this] {
            ++consensi;
            return consenso;
        };
        d->InfoSistema = [] {
            // The "&" and "#" would cut a badly encoded mail address short, which the test of the
            // mail offer would notice.
            return QStringLiteral("Sistema operativo: Debian\r\nCartella: /a&b#c\r\n");
        };
        d->OnChiudi = [this] { ++chiusure; };
        return d;
    }
    // Replies by the request's mode.
    void rispondi(std::function<FakeResponse(const QString &mode, const FakeRequest &)> f)
    {
        server.handler = [f](const FakeRequest &r) {
            return f(r.query().queryItemValue("mode"), r);
        };
    }
    QString file(const QString &relativo, const QByteArray &contenuto)
    {
        const QString path = files.filePath(relativo);
        // Makes the folders on the way, so that files of the same name can exist side by side in
        // different folders.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        // The file is closed as the function returns, so its content is on disk before the caller
        // uses the path.
        return path;
    }
    // A wizard on page 4 with the description typed.
    std::unique_ptr<AssistenzaDati> pronto()
    {
        rispondi([](const QString &mode, const FakeRequest &) {
            return mode == "licenza" ? respond(200, "12|anna@example.it") : respond(200);
        });
        // The licence reply takes the wizard straight to page 3, and a description that is not
        // empty takes it on to page 4.
        auto d = wizard();
        d->Identificazione();
        d->cDescrizione = "Il programma\nnon stampa";
        d->Avanti();
        EXPECT_EQ(d->nPagina, 4);
        // Forgets the identification request, so that the tests count only what the sending itself
        // asks. The handler stays and answers an insert with 200.
        server.requests.clear();
        return d;
    }

    FakeHttpsServer server;
    ServiziProduttore servizi;
    QTemporaryDir temp, files;
    QString savedTemp;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    int consensi = 0, chiusure = 0;
    bool consenso = true;
};

TEST_F(AssistenzaTest, IdentificationLeadsToTheLoginOrPastIt)
{
    struct Caso {
        const char *nome;
        QString cliente;
        FakeResponse risposta;
        int pagina;
        const char *avanti, *connessione;
        bool avantiAbilitato;
        int richieste;
    };
    // Listening for a moment yields a free port. Once closed, a connection to it is refused, which
    // the "refused" case needs.
    QTcpServer chiuso;
    ASSERT_TRUE(chiuso.listen(QHostAddress::LocalHost, 0));
    const quint16 portaChiusa = chiuso.serverPort();
    chiuso.close();
    const Caso casi[] = {
        {"identified", "7", respond(200, "12|anna@example.it"), 3, "A&vanti",
         "Connessione in corso...", true, 1},
        {"several licences", "7", respond(200, "PIULICENZE"), 2, "&Login",
         "Connessione in corso...", true, 1},
        {"no licence", "7", respond(200, "NOLICENZA"), 2, "&Login", "Connessione in corso...", true,
         1},
        {"no customer number", "", respond(200), 2, "&Login", "Connessione in corso...", true, 0},
        {"error status", "7", respond(500), 1, "&Connetti", "Connessione non disponibile", true, 1},
        {"another status", "7", respond(204), 1, "&Connetti", "Connessione in corso...", false, 1},
        {"refused", "7", respond(200), 1, "&Connetti", "Connessione non disponibile", true, 0},
        {"no service", "", respond(200), 1, "&Connetti", "Connessione non disponibile", true, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        servizi.cCodiceCliente = c.cliente;
        const std::string nome = c.nome;
        servizi.cServizioTicket = nome == "refused"
                                      ? QStringLiteral("https://127.0.0.1:%1").arg(portaChiusa)
                                  : nome == "no service" ? QString()
                                                         : server.url("").toString();
        server.requests.clear();
        server.handler = [&c](const FakeRequest &) { return c.risposta; };
        auto d = wizard();
        // Showing the wizard leaves the forward button disabled, and only the outcome of the
        // identification enables it again. After status 204 it stays disabled, while after 500 it
        // allows another try.
        d->Mostra();
        EXPECT_FALSE(d->lAvantiAbilitato);
        d->Identificazione();
        EXPECT_EQ(d->nPagina, c.pagina);
        EXPECT_EQ(d->cCaptionAvanti, c.avanti);
        EXPECT_EQ(d->cConnessione, c.connessione);
        EXPECT_EQ(d->lAvantiAbilitato, c.avantiAbilitato);
        EXPECT_FALSE(d->lIndietroAbilitato);
        // Two reasons give 0 requests: without a customer number the wizard goes to the login
        // unasked, and without a reachable service nothing arrives.
        ASSERT_EQ(server.requests.size(), c.richieste);
        if (c.richieste) {
            EXPECT_EQ(server.requests[0].target,
                      "/morvelbin/insertticket.aspx?mode=licenza&licenza=7");
        }
        if (c.pagina == 3) {
            EXPECT_EQ(d->nCodiceVelmora, 12);
            EXPECT_EQ(d->cEmail, "anna@example.it");
        }
    }
}

TEST_F(AssistenzaTest, LoginSendsEncodedCredentialsOnce)
{
    // Without a customer number the identification sends nothing and leads to page 2, so the
    // single request counted below is the login.
    servizi.cCodiceCliente.clear();
    struct Caso {
        const char *nome;
        FakeResponse risposta;
        int pagina;
        const char *messaggio;
    };
    const Caso casi[] = {
        {"wrong", respond(200, "NOLOGIN"), 2, "Indirizzo email o password non validi."},
        {"error status is silent", respond(500), 2, nullptr},
        {"logged in", respond(200, "456"), 3, nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        server.requests.clear();
        // Hides the fixture's script for this round, so that the messages of one case are not
        // counted in the next.
        platform::ScriptedDialogService script;
        platform::ScopedDialogService guard{script};
        server.handler = [&c](const FakeRequest &) { return c.risposta; };
        auto d = wizard();
        d->Identificazione();
        ASSERT_EQ(d->nPagina, 2);
        d->cEmailDigitata = "a+b@x.it";
        d->cPassword = "p&ss w#rd";
        d->Avanti();
        EXPECT_EQ(d->nPagina, c.pagina);
        ASSERT_EQ(server.requests.size(), 1);
        // A "+" left as it is could be read as a space, so it must arrive as %2B, and the space
        // itself as %20.
        EXPECT_EQ(
            server.requests[0].target,
            "/morvelbin/insertticket.aspx?mode=login&email=a%2Bb%40x.it&password=p%26ss%20w%23rd");
        const auto messaggi = domande(script, false);
        EXPECT_EQ(messaggi.size(), c.messaggio ? 1 : 0);
        if (c.messaggio && !messaggi.isEmpty()) {
            EXPECT_EQ(messaggi[0].message.text.toStdString(), c.messaggio);
        }
        // The reply to a login is the bare code, without an address, so the typed address is kept.
        // The password is wiped once it has served.
        if (c.pagina == 3) {
            EXPECT_EQ(d->nCodiceVelmora, 456);
            EXPECT_EQ(d->cEmail, "a+b@x.it");
            EXPECT_EQ(d->cCaptionAvanti, "A&vanti");
            EXPECT_TRUE(d->cPassword.isEmpty());
        }
    }
}

TEST_F(AssistenzaTest, AnEmptyDescriptionStaysAndBackDisablesItself)
{
    rispondi([](const QString &, const FakeRequest &) { return respond(200, "12|a@b.it"); });
    auto d = wizard();
    d->Identificazione();
    // Spaces and line breaks alone count as no description.
    d->cDescrizione = "  \n ";
    d->Avanti();
    EXPECT_EQ(d->nPagina, 3);
    ASSERT_EQ(domande(script, false).size(), 1);
    EXPECT_EQ(domande(script, false)[0].message.text,
              "Descrivere in maniera dettagliata il problema riscontrato.");
    d->cDescrizione = "Errore";
    d->Avanti();
    EXPECT_EQ(d->nPagina, 4);
    EXPECT_TRUE(d->lIndietroAbilitato);
    EXPECT_TRUE(d->lInviaAbilitato);
    // Page 3 is as far back as the button goes: the wizard does not return to the login.
    d->Indietro();
    EXPECT_EQ(d->nPagina, 3);
    EXPECT_FALSE(d->lIndietroAbilitato);
}

TEST_F(AssistenzaTest, ATicketWithoutFilesAsksNoConsentAndHasNoAttachment)
{
    auto d = pronto();
    d->Invia();
    EXPECT_EQ(consensi, 0);
    ASSERT_EQ(server.requests.size(), 1);
    const FakeRequest &r = server.requests[0];
    EXPECT_EQ(r.target, "/morvelbin/insertticket.aspx?mode=insert");
    QStringList ordine;
    const auto campi = parti(r, &ordine);
    // The order is checked on the list because the map sorts its keys by name. No "allegato" part
    // may appear when there are no files.
    EXPECT_EQ(ordine, (QStringList{"email", "licenza", "codicevelmora", "prodotto", "problema"}));
    EXPECT_EQ(campi["email"], "anna@example.it");
    EXPECT_EQ(campi["licenza"], "7");
    EXPECT_EQ(campi["codicevelmora"], "12");
    EXPECT_EQ(campi["prodotto"], "24");
    // The text joins product and version, description and system information, with a blank line
    // between them. The single line break typed in the description arrives as a carriage return
    // and line feed.
    EXPECT_EQ(campi["problema"], "Lantica v. 1.13a\r\n\r\nIl programma\r\nnon stampa\r\n\r\n"
                                 "Sistema operativo: Debian\r\nCartella: /a&b#c\r\n");
    ASSERT_EQ(domande(script, false).size(), 1);
    EXPECT_EQ(domande(script, false)[0].message.text,
              "Il tuo ticket è stato creato correttamente. Un nostro tecnico prenderà in carico la "
              "tua richiesta e ti risponderà nel più breve tempo possibile.");
    EXPECT_EQ(chiusure, 1);
}

TEST_F(AssistenzaTest, FilesArePackedOncePerNameAfterConsent)
{
    auto d = pronto();
    // Two names differ only in case and count as one, so the first file added wins.
    d->AggiungiFile({file("a/nota.txt", "prima"), file("b/NOTA.TXT", "seconda"),
                     file("c/foto.jpg", "jpg"), file("d/sparito.txt", "x")});
    // Deleted after it was added, so the wizard finds it missing only when it packs the files.
    QFile::remove(files.filePath("d/sparito.txt"));
    consenso = false;
    // A refused consent sends nothing, yet the same wizard can send later.
    d->Invia();
    EXPECT_EQ(consensi, 1);
    EXPECT_TRUE(server.requests.isEmpty());

    consenso = true;
    QByteArray allegato;
    rispondi([&allegato](const QString &, const FakeRequest &r) {
        // The attachment is copied out during the request and checked after the sending.
        allegato = parti(r)["allegato"];
        return respond(200);
    });
    d->Invia();
    ASSERT_FALSE(allegato.isEmpty());
    EXPECT_EQ(d->cArchivio, temp.filePath("TICKET_2021.03.15_10.22.33.ZIP"));
    // After a successful ticket neither the archive nor the working folder may remain.
    EXPECT_FALSE(QFileInfo::exists(d->cArchivio));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("TICKET")));
    const QString copia = files.filePath("ricevuto.zip");
    file("ricevuto.zip", allegato);
    archive::ZipReader zip;
    ASSERT_TRUE(zip.open(copia));
    EXPECT_EQ(zip.entryNames(), (QStringList{"foto.jpg", "nota.txt"}));
    QByteArray nota;
    ASSERT_TRUE(zip.readEntry("nota.txt", nota));
    EXPECT_EQ(nota, "prima");
    // The missing file does not stop the ticket. It is only noted in the global list.
    EXPECT_EQ(FileNonSalvati, "- sparito.txt\r\n");
}

TEST_F(AssistenzaTest, TheArchiveSizeLimit)
{
    // The limit is 16 x 1024 x 1024 = 16777216 bytes, and an archive of exactly that size still
    // passes.
    EXPECT_FALSE(ArchivioTroppoGrande(16777216));
    EXPECT_TRUE(ArchivioTroppoGrande(16777217));

    auto d = pronto();
    // Random bytes hardly compress, so the archive stays over the limit, where a file of zeros
    // would shrink far below it. The size is 16781312 bytes, about 16.004 Mb, which the message
    // shows as 16,0.
    QByteArray casuale(16777216 + 4096, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32 *>(casuale.data()), casuale.size() / 4);
    d->AggiungiFile({file("grande.bin", casuale)});
    d->Invia();
    EXPECT_TRUE(server.requests.isEmpty());
    const auto messaggi = domande(script, false);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].message.text.startsWith(
        "La dimensione del file creato è pari a 16,0 Mb (superiore alla dimensione massima "
        "consentita di 16 Mb).\n\nIl ticket di assistenza non verrà creato."))
        << messaggi[0].message.text.toStdString();
    // An archive too large to send is deleted at once, and the buttons work again so that files
    // can be changed.
    EXPECT_FALSE(QFileInfo::exists(d->cArchivio));
    EXPECT_TRUE(d->lAbilitato && d->lInviaAbilitato && d->lIndietroAbilitato);
}

TEST_F(AssistenzaTest, AFailedTicketOffersTheMail)
{
    platform::RecordingFileOpener opener;
    // Collects the questions of both rounds, since each round has a script of its own.
    QList<Asked> chieste;
    struct Caso {
        const char *nome;
        FakeResponse risposta;
        bool domanda;
    };
    const Caso casi[] = {
        {"another status shows nothing", respond(204), false},
        {"an error offers the mail", respond(500), true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // pronto() installs its own replies, so the handler of the case must be set after it.
        auto d = pronto();
        platform::ScriptedDialogService script;
        platform::ScopedDialogService guard{script};
        server.handler = [&c](const FakeRequest &) { return c.risposta; };
        d->AggiungiFile({file("nota.txt", "dati personali")});
        // Given in both rounds, but after status 204 no question comes up to use it.
        script.press(platform::Button::Yes);
        d->Invia();
        EXPECT_EQ(domande(script).size(), c.domanda ? 1 : 0);
        EXPECT_TRUE(domande(script, false).isEmpty());
        chieste += domande(script);
        EXPECT_TRUE(d->lAbilitato);
        EXPECT_TRUE(d->lAnnullaAbilitato);
        EXPECT_FALSE(d->lProgressoVisibile);
        EXPECT_EQ(chiusure, 0);
        // The archive of the user's files stays for a second try, readable
        // by the user only, and goes with the wizard.
        const QString archivio = d->cArchivio;
        struct stat st {
        };
        // Also proves that the archive still exists. The mask keeps the permission bits alone, and
        // 0600 is reading and writing for the owner.
        ASSERT_EQ(::stat(QFile::encodeName(archivio).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        d.reset();
        EXPECT_FALSE(QFileInfo::exists(archivio)) << "removed when the wizard closes";
    }
    ASSERT_EQ(chieste.size(), 1);
    EXPECT_EQ(chieste[0].message.text,
              "Errore in fase di creazione del ticket. La richiesta di assistenza NON è stata "
              "inviata.\n\nSi desidera inviare una mail all'indirizzo assistenza@example.it?");
    // Unless the user chooses otherwise no mail is written. The Yes above is the script's choice.
    EXPECT_EQ(chieste[0].message.effectiveDefault(), platform::Button::No);
    ASSERT_EQ(opener.urls.size(), 1);
    // The mail carries the system information but neither the description nor the files.
    EXPECT_EQ(
        opener.urls[0].toEncoded().toStdString(),
        "mailto:assistenza@example.it?subject=Richiesta%20assistenza%20per%20Lantica%20v.%"
        "201.13a%20%28licenza%207%29&body=Sistema%20operativo%3A%20Debian%0D%0ACartella%3A%20%2F"
        "a%26b%23c%0D%0A");
}

TEST_F(AssistenzaTest, ShowingTheWizardDeletesEarlierTicketsButFollowsNoLink)
{
    file("fuori/tenere.txt", "x");
    QFile(temp.filePath("TICKET_2020.01.01_10.00.00.ZIP")).open(QIODevice::WriteOnly);
    // The inner folder makes TICKET non-empty, so the deletion has to go down into it.
    QDir().mkpath(temp.filePath("TICKET/sotto"));
    QFile(temp.filePath("ALTRO.ZIP")).open(QIODevice::WriteOnly);
    // The link's name begins like a ticket, but it leads to a folder outside the temporary one.
    // The link must go and the file behind it must stay.
    ASSERT_TRUE(QFile::link(files.filePath("fuori"), temp.filePath("TICKETLINK")));
    auto d = wizard();
    d->Mostra();
    // QDir::System also lists links that lead nowhere, so a link left behind would show up here.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"ALTRO.ZIP"});
    EXPECT_TRUE(QFileInfo::exists(files.filePath("fuori/tenere.txt")));
}

} // namespace
