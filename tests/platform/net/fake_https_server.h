/*
 * Answers HTTPS requests inside the test's own process and keeps a record of what it read. accept
 * gives each socket a buffer, read collects bytes until a request is whole, records it, asks
 * handler for a reply and writes that out. The event loop has to run meanwhile, or nothing is
 * accepted. Creating and destroying a server both clear the client's static list of trusted
 * certificates, so two servers alive at once would disturb each other.
 */
#pragma once
// An HTTPS server on 127.0.0.1 for the tests of whatever talks to the maker's
// services: a certificate authority and a server certificate made with
// openssl once per test program, a free port, and replies from a table the
// test gives. Each connection serves one request and is closed.

#include "platform/net/https_client.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

struct FakeRequest {
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The target is parsed as a relative address: "/a?x=1" gives the path "/a" and a query in
    // which x is 1.
    QString path() const { return QUrl(QString::fromLatin1(target)).path(); }
    QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromLatin1(target)).query()); }
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    // read adds Content-Length and Connection itself, so giving either here would send it twice.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The Content-Length sent, when not that of the body (a cut transfer).
    qint64 announcedLength = -1;
    // No answer at all: the client's time-out ends the request.
    bool silent = false;
};

inline FakeResponse respond(int status, const QByteArray &body = {})
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

inline FakeResponse redirectTo(const QByteArray &location, int status = 302)
{
    FakeResponse r = respond(status);
    r.headers << qMakePair(QByteArray("Location"), location);
    return r;
}

inline FakeResponse silence()
{
    FakeResponse r;
    r.silent = true;
    return r;
}

class FakeHttpsServer
{
public:
    struct Credentials {
        QSslCertificate ca, server;
        QSslKey key;
    };

    // The certificates of this test program, made on first use.
    static const Credentials &credentials()
    {
        static const Credentials made = make();
        return made;
    }

    // The list is cleared first so that nothing an earlier test trusted remains. With trustCa
    // false the client meets an authority it does not know.
    explicit FakeHttpsServer(bool trustCa = true)
    {
        platform::net::HttpsClient::clearTrustedCertificates();
        if (trustCa)
            platform::net::HttpsClient::addTrustedCertificates({credentials().ca});
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The server's own certificate comes first and its issuer after it, the order TLS expects.
        ssl.setLocalCertificateChain({credentials().server, credentials().ca});
        ssl.setPrivateKey(credentials().key);
        // Clients are not asked for a certificate.
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        fServer.setSslConfiguration(ssl);
        QObject::connect(&fServer, &QTcpServer::pendingConnectionAvailable, &fServer,
                         [this] { accept(); });
        // Port 0 lets the system choose a free port, which port() then reports.
        EXPECT_TRUE(fServer.listen(QHostAddress::LocalHost, 0));
    }
    ~FakeHttpsServer() { platform::net::HttpsClient::clearTrustedCertificates(); }

    quint16 port() const { return fServer.serverPort(); }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/"),
             const QString &host = QStringLiteral("127.0.0.1")) const
    {
        // The path goes in last, because a later arg call would take an escape such as %1F in it
        // for a marker.
        return QUrl(QStringLiteral("https://%1:%2%3").arg(host).arg(port()).arg(pathAndQuery));
    }

    // Called once for each complete request, before the reply is written. A test may replace it
    // between calls; the default answers 200 with an empty body.
    std::function<FakeResponse(const FakeRequest &)> handler = [](const FakeRequest &) {
        return FakeResponse{};
    };
    QList<FakeRequest> requests;

private:
    static Credentials make()
    {
        // Being static, the folder can be used by the lambdas below without a capture, and its
        // files stay until the program ends.
        static QTemporaryDir dir;
        const auto openssl = [](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("openssl"), args);
            EXPECT_TRUE(p.waitForFinished(30000)) << "openssl did not finish";
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        };
        // -nodes leaves the keys unencrypted: openssl then asks for no passphrase, and QSslKey can
        // read the key without one.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The extensions mark this certificate as an authority that may sign others, which a
        // client needs to accept it as the issuer of the server's.
        openssl(QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                            "/CN=Lantica Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        openssl(
            QStringList{"req"} + ec +
            QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
        QFile ext(dir.filePath("server.ext"));
        EXPECT_TRUE(ext.open(QIODevice::WriteOnly));
        // A client that connects to an IP address looks for it among the subjectAltName entries,
        // so the address has to be listed here.
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        // Closing writes the text out to disk before openssl opens the file.
        ext.close();
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                 "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
        const auto read = [](const QString &name) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            return f.readAll();
        };
        return {QSslCertificate(read("ca.crt")), QSslCertificate(read("server.crt")),
                QSslKey(read("server.key"), QSsl::Ec)};
    }

    void accept()
    {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *s = fServer.nextPendingConnection()) {
            auto *socket = qobject_cast<QSslSocket *>(s);
            // The buffer lives as long as its socket: disconnection leads to deleteLater, and the
            // destroyed signal then frees it.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QIODevice::readyRead, socket,
                             [this, socket, buffer] { read(*socket, *buffer); });
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Runs on each arrival of data and returns early until the request is whole. With end at 100
    // and a Content-Length of 20, it goes on once the buffer holds 100 + 4 + 20 = 124 bytes.
    void read(QSslSocket &socket, QByteArray &buffer)
    {
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        FakeRequest request;
        // Splitting at the newline leaves a carriage return on the lines, which trimmed takes off.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length the body counts as empty, so a chunked request would be
        // recorded without its body.
        const qint64 length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() - end - 4 < length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        // Recorded before the handler decides, so a request that gets no answer is in the list as
        // well.
        requests << request;
        const FakeResponse response = handler(request);
        // The connection stays open, so the client sees neither data nor an end.
        if (response.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        const qint64 announced =
            response.announcedLength >= 0 ? response.announcedLength : response.body.size();
        out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // A HEAD reply announces the length of the body but must not carry it.
        if (request.method != "HEAD")
            out += response.body;
        socket.write(out);
        // The socket closes only after the bytes still waiting have been written.
        socket.disconnectFromHost();
    }

    QSslServer fServer;
};
