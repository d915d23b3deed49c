#pragma once
// An HTTPS client with synchronous calls: each call runs a local event loop
// until its reply is complete, so the windows keep painting meanwhile. Only
// https addresses are fetched, redirects are followed only to https and only
// a few times, the certificate and the host name are always verified against
// the system's store (plus the certificates a test adds), and a transfer that
// stays silent for the time-out fails.

#include "platform/net/net_error.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace platform::net
{

struct Reply {
    int status = 0;  // the HTTP status, 0 when none arrived
    QByteArray body; // empty when the body went into a device
    qint64 contentLength = -1;
    NetError error;

    bool ok() const { return !error; }
};

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    QByteArray data;
    QString contentType;      // empty: a plain field
    QString charset;          // added to the content type when given
    QString transferEncoding; // Content-Transfer-Encoding, when given
    QString fileName;         // for a file part

    static FormPart field(const QString &name, const QByteArray &value)
    {
        FormPart p;
        p.name = name;
        p.data = value;
        return p;
    }
    static FormPart text(const QString &name, const QString &value)
    {
        FormPart p = field(name, value.toUtf8());
        p.contentType = QStringLiteral("text/plain");
        p.charset = QStringLiteral("utf-8");
        p.transferEncoding = QStringLiteral("8bit");
        return p;
    }
    static FormPart file(const QString &name, const QByteArray &data, const QString &fileName)
    {
        FormPart p = field(name, data);
        p.contentType = QStringLiteral("application/octet-stream");
        p.fileName = fileName;
        return p;
    }
};

// Bytes done and the total expected (-1 when not known).
using Progress = std::function<void(qint64 done, qint64 total)>;

class HttpsClient
{
public:
    HttpsClient();
    ~HttpsClient();
    HttpsClient(const HttpsClient &) = delete;
    HttpsClient &operator=(const HttpsClient &) = delete;

    static constexpr int kMaxRedirects = 5;
    static constexpr int kDefaultTimeoutMs = 30000;

    void setTimeout(int milliseconds) { fTimeoutMs = milliseconds; }
    // The Accept header sent (default kAccept).
    void setAccept(const QByteArray &accept) { fAccept = accept; }

    // The certificates trusted beside the system's (tests add their own CA).
    static void addTrustedCertificates(const QList<QSslCertificate> &certificates);
    static void clearTrustedCertificates();
    static QList<QSslCertificate> trustedCertificates();

    Reply get(const QUrl &url, const Progress &progress = {});
    // The body goes into `sink` as it arrives; more than `maxBytes` (when not
    // negative) stops the transfer with TooLarge.
    Reply download(const QUrl &url, QIODevice &sink, qint64 maxBytes = -1,
                   const Progress &progress = {});
    Reply head(const QUrl &url);
    Reply postMultipart(const QUrl &url, const std::vector<FormPart> &parts,
                        const Progress &progress = {});

    // True while a call waits for its reply.
    bool busy() const { return fReply != nullptr; }
    // Stops the waiting call, which returns with Aborted; callable from a
    // progress callback or from a window's handler while the call waits.
    void abort();

    // Opens and closes a plain TCP connection, to tell whether the host is
    // reachable.
    static NetError probe(const QString &host, quint16 port, int timeoutMs = 10000);

    static const char *const kAccept;
    static const char *const kUserAgent;

private:
    enum class Method { Get, Head, Post };
    Reply run(Method method, QUrl url, const QByteArray &body, const QByteArray &contentType,
              QIODevice *sink, qint64 maxBytes, const Progress &progress);
    QNetworkRequest request(const QUrl &url) const;

    std::unique_ptr<QNetworkAccessManager> fManager;
    QNetworkReply *fReply = nullptr;
    bool fAborted = false;
    int fTimeoutMs = kDefaultTimeoutMs;
    QByteArray fAccept = kAccept;
};

// The Italian text of a failure of `url`.
NetError netError(ErrorKind kind, const QUrl &url, const QString &detail = {});

} // namespace platform::net
