/*
 * Drives the HTTPS client against FakeHttpsServer and compares both sides: the reply or error that
 * the client returns, and the requests that the server recorded. Failures are expected as an error
 * kind and a text inside the reply. The number of recorded requests shows whether a call was
 * refused beforehand or went on too long. Plain QTcpServer objects supply ports that are open or
 * have just been closed.
 */
#include "platform/net/https_client.h"

#include "fake_https_server.h"

#include <QBuffer>
#include <QTcpServer>

namespace
{

using platform::net::ErrorKind;
using platform::net::FormPart;
using platform::net::HttpsClient;

TEST(HttpsClient, GetSendsTheServiceHeadersAndReadsTheReply)
{
    FakeHttpsServer server;
    server.handler = [](const FakeRequest &) { return respond(200, "12|anna@example.it"); };
    HttpsClient client;
    const auto reply =
        client.get(server.url("/morvelbin/insertticket.aspx?mode=licenza&licenza=7"));
    ASSERT_TRUE(reply.ok()) << reply.error.text.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "12|anna@example.it");
    // Stops the test here if the list is empty, since the next line takes its first entry.
    ASSERT_EQ(server.requests.size(), 1);
    const FakeRequest &r = server.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/morvelbin/insertticket.aspx?mode=licenza&licenza=7");
    EXPECT_EQ(r.headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

// Each failure has its kind and an Italian text naming the server.
TEST(HttpsClient, FailuresHaveTheirKind)
{
    FakeHttpsServer server;
    QTcpServer closed;
    // Takes a free port from the system and gives it back, which leaves a number where nothing
    // listens. The port is read before close, as a closed server reports 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Caso {
        const char *nome;
        std::function<QUrl()> url;
        FakeResponse risposta;
        ErrorKind kind;
        int status;
    };
    // The status stays 0 wherever no HTTP reply arrived. A reply of 400 or more gives both its
    // status and an error, while 204 gives a status and no error.
    const Caso casi[] = {
        {"status 500", [&] { return server.url("/x"); }, respond(500, "errore"),
         ErrorKind::HttpStatus, 500},
        {"status 404", [&] { return server.url("/x"); }, respond(404), ErrorKind::HttpStatus, 404},
        {"a status below 400 is no error", [&] { return server.url("/x"); }, respond(204),
         ErrorKind::None, 204},
        {"refused port",
         [&] { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(closedPort)); },
         respond(200), ErrorKind::Refused, 0},
        {"plain http",
         [&] { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())); },
         respond(200), ErrorKind::Insecure, 0},
        {"no address", [] { return QUrl(); }, respond(200), ErrorKind::Insecure, 0},
        // The certificate names 127.0.0.1 only.
        {"host name not in the certificate", [&] { return server.url("/x", "localhost"); },
         respond(200), ErrorKind::Certificate, 0},
        {"silent server", [&] { return server.url("/x"); }, silence(), ErrorKind::Timeout, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // All cases share one server, so its record is emptied for the check on refused addresses
        // below.
        server.requests.clear();
        server.handler = [&c](const FakeRequest &) { return c.risposta; };
        HttpsClient client;
        // The silent case lasts the whole limit, so half a second keeps the test short.
        client.setTimeout(500);
        const auto reply = client.get(c.url());
        EXPECT_EQ(reply.error.kind, c.kind) << reply.error.text.toStdString();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.error.text.isEmpty(), c.kind == ErrorKind::None);
        // An address without https has to be turned down before any request goes out.
        if (c.kind == ErrorKind::Insecure) {
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}

TEST(HttpsClient, AServerTheClientDoesNotTrustFails)
{
    // The authority is not added to the client's list, so the connection fails during the
    // handshake and no request follows.
    FakeHttpsServer server(false);
    HttpsClient client;
    const auto reply = client.get(server.url("/"));
    EXPECT_EQ(reply.error.kind, ErrorKind::Certificate);
    // The chain that the server sends ends with its own self-signed authority, which is the reason
    // given in the text.
    EXPECT_EQ(reply.error.text, "Il certificato del server 127.0.0.1 non è valido: il "
                                "certificato è autofirmato e non è tra quelli riconosciuti.");
    EXPECT_TRUE(server.requests.isEmpty());

    // Every reason the user reads is Italian, whatever Qt says.
    for (int code = int(QSslError::UnableToGetIssuerCertificate);
         code <= int(QSslError::OcspStatusUnknown); ++code) {
        const QString text = platform::net::sslErrorText(QSslError(QSslError::SslError(code)));
        EXPECT_TRUE(text.startsWith("il ") || text.startsWith("la ")) << text.toStdString();
        EXPECT_NE(text, QSslError(QSslError::SslError(code)).errorString()) << code;
    }
}

TEST(HttpsClient, RedirectsAreFollowedOnlyToHttpsAndOnlyAFewTimes)
{
    FakeHttpsServer server;
    // /a leads to /b, which answers; /http leads to an address without TLS; any other path leads
    // to /loop and so back to itself.
    server.handler = [&](const FakeRequest &r) {
        if (r.path() == "/a")
            return redirectTo("/b");
        if (r.path() == "/b")
            return respond(200, "arrivato");
        if (r.path() == "/http")
            return redirectTo("http://127.0.0.1:" + QByteArray::number(server.port()) + "/b");
        return redirectTo("/loop");
    };
    HttpsClient client;
    auto reply = client.get(server.url("/a"));
    ASSERT_TRUE(reply.ok()) << reply.error.text.toStdString();
    EXPECT_EQ(reply.body, "arrivato");
    // One request for /a and one for /b.
    EXPECT_EQ(server.requests.size(), 2);

    server.requests.clear();
    reply = client.get(server.url("/http"));
    EXPECT_EQ(reply.error.kind, ErrorKind::Insecure);
    // The redirect itself was received, but its target must not be asked for.
    EXPECT_EQ(server.requests.size(), 1);

    server.requests.clear();
    reply = client.get(server.url("/loop"));
    EXPECT_EQ(reply.error.kind, ErrorKind::Other) << reply.error.text.toStdString();
    // The first request plus kMaxRedirects followed ones: the redirect after those ends the call
    // instead of causing another request.
    EXPECT_EQ(server.requests.size(), HttpsClient::kMaxRedirects + 1);
}

TEST(HttpsClient, HeadGivesTheSizeAndDownloadsStopAtTheirLimit)
{
    FakeHttpsServer server;
    const QByteArray payload(100000, 'x');
    server.handler = [&](const FakeRequest &) { return respond(200, payload); };
    HttpsClient client;
    const auto head = client.head(server.url("/setup"));
    ASSERT_TRUE(head.ok());
    // The reply to HEAD has no body, so the size can come only from the announced length.
    EXPECT_EQ(head.contentLength, 100000);

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    qint64 last = 0;
    // The limit equals the size of the payload, so a download of exactly that many bytes still
    // succeeds; 99999 further down is one byte too few.
    auto reply = client.download(server.url("/setup"), sink, 100000,
                                 [&last](qint64 done, qint64) { last = done; });
    ASSERT_TRUE(reply.ok()) << reply.error.text.toStdString();
    EXPECT_EQ(sink.data(), payload);
    EXPECT_EQ(last, 100000);
    // The bytes went to the sink, and the reply does not hold them a second time.
    EXPECT_TRUE(reply.body.isEmpty());

    QBuffer small;
    small.open(QIODevice::WriteOnly);
    reply = client.download(server.url("/setup"), small, 99999);
    EXPECT_EQ(reply.error.kind, ErrorKind::TooLarge);
    // Part of the payload may have been written before the limit was met, but never more than the
    // limit.
    EXPECT_LE(small.data().size(), 99999);

    // An error page is not written into the file.
    server.handler = [](const FakeRequest &) { return respond(404, "non trovato"); };
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    reply = client.download(server.url("/setup"), none);
    EXPECT_EQ(reply.error.kind, ErrorKind::HttpStatus);
    EXPECT_TRUE(none.data().isEmpty());
}

TEST(HttpsClient, MultipartFieldsGoInTheirOrderWithTheirHeaders)
{
    FakeHttpsServer server;
    HttpsClient client;
    qint64 sent = 0;
    // The text contains a blank line, the same bytes that end a part's headers, and accented
    // letters that take two bytes each in UTF-8. Both have to arrive unchanged.
    const auto reply = client.postMultipart(
        server.url("/morvelbin/insertticket.aspx?mode=insert"),
        {FormPart::field("email", "anna@example.it"),
         FormPart::text("problema", QStringLiteral("Lantica v. 1.13a\r\n\r\nàè")),
         FormPart::file("allegato", QByteArray("PK\x03\x04", 4), "T.ZIP")},
        [&sent](qint64 done, qint64) { sent = done; });
    ASSERT_TRUE(reply.ok()) << reply.error.text.toStdString();
    ASSERT_EQ(server.requests.size(), 1);
    const FakeRequest &r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/morvelbin/insertticket.aspx?mode=insert");
    const QByteArray type = r.headers.value("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    // The client picks the boundary, so the test reads it from the header and uses it to check the
    // closing line.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    const QByteArray body = r.body;
    // The value follows straight after the name's header line, so a plain field carries no
    // Content-Type, unlike the text and file parts below.
    const qsizetype email = body.indexOf("name=\"email\"\r\n\r\nanna@example.it\r\n");
    const qsizetype problema =
        body.indexOf("name=\"problema\"\r\nContent-Type: text/plain; charset=utf-8\r\n"
                     "Content-Transfer-Encoding: 8bit\r\n\r\nLantica v. 1.13a\r\n\r\n" +
                     QString("àè").toUtf8());
    const qsizetype allegato =
        body.indexOf("name=\"allegato\"; filename=\"T.ZIP\"\r\nContent-Type: "
                     "application/octet-stream\r\n\r\nPK");
    // Rising offsets prove the order of the parts. The first is above 0 because a boundary line
    // precedes it; a part that is absent gives -1 and fails.
    EXPECT_GT(email, 0);
    EXPECT_GT(problema, email);
    EXPECT_GT(allegato, problema);
    EXPECT_TRUE(body.endsWith("--" + boundary + "--\r\n"));
    // Progress counts the whole body, with boundaries and part headers, not just the values.
    EXPECT_EQ(sent, body.size());
}

TEST(HttpsClient, AbortFromTheProgressStopsTheCall)
{
    FakeHttpsServer server;
    // Two million bytes leave plenty still to come when progress is first reported.
    server.handler = [](const FakeRequest &) { return respond(200, QByteArray(2000000, 'y')); };
    HttpsClient client;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    const auto reply =
        client.download(server.url("/big"), sink, -1, [&client](qint64 done, qint64) {
            // abort is called from inside the client's own callback, while download has not yet
            // returned. A report of 0 bytes is let pass, so the call is stopped in the middle of
            // the transfer.
            if (done > 0)
                client.abort();
        });
    EXPECT_EQ(reply.error.kind, ErrorKind::Aborted);
    EXPECT_EQ(reply.error.text, "Operazione annullata.");
    // An aborted call must not leave the client marked as occupied.
    EXPECT_FALSE(client.busy());
}

TEST(HttpsClient, ProbeTellsAListeningPortFromAClosedOne)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    // The result converts to false when there is no error, so EXPECT_FALSE here means that the
    // port answered.
    EXPECT_FALSE(HttpsClient::probe("127.0.0.1", listening.serverPort()));
    // Read before closing, because a server that no longer listens reports port 0.
    const quint16 port = listening.serverPort();
    listening.close();
    EXPECT_EQ(HttpsClient::probe("127.0.0.1", port).kind, ErrorKind::Refused);
}

} // namespace
