/*
 * Runs HTTPS requests one at a time and makes them look synchronous by waiting in a nested event
 * loop. The public calls differ only in the arguments they hand to run(), which sends the request,
 * follows redirects itself and sorts every outcome into one Reply. fReply marks the request in
 * progress: it blocks a second one, gives abort() its target and silences late progress reports.
 * Received data goes either into the Reply or, for downloads, piece by piece into the caller's
 * device. The added certificates are held once for the whole process, not per client.
 */
#include "platform/net/https_client.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

namespace platform::net
{

const char *const HttpsClient::kAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char *const HttpsClient::kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

namespace
{

// A function-local static is built on first use, so certificates can be added before any client
// exists. The reference lets callers change the one list.
QList<QSslCertificate> &trusted()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

bool isHttps(const QUrl &url)
{
    // A URL such as "https:/path" has the right scheme but no host, so the host is tested too.
    return url.isValid() &&
           url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Gives a first classification only. A cancelled operation lands in Other here, and run() then
// corrects it, as it does when certificate errors were collected.
ErrorKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return ErrorKind::None;
    case QNetworkReply::HostNotFoundError:
        return ErrorKind::Host;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return ErrorKind::Refused;
    case QNetworkReply::TimeoutError:
        return ErrorKind::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return ErrorKind::Certificate;
    default:
        return ErrorKind::Other;
    }
}

// Each part is a boundary line, its headers, an empty line and the data. With boundary B, a part
// named a holding 1 gives --B, the Content-Disposition line, an empty line, 1, and finally --B--
// to close the form. A charset is written only along with a content type.
QByteArray multipartBody(const std::vector<FormPart> &parts, const QByteArray &boundary)
{
    QByteArray body;
    for (const FormPart &part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.name.toUtf8() + '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + part.fileName.toUtf8() + '"';
        body += "\r\n";
        if (!part.contentType.isEmpty()) {
            body += "Content-Type: " + part.contentType.toUtf8();
            if (!part.charset.isEmpty())
                body += "; charset=" + part.charset.toUtf8();
            body += "\r\n";
        }
        if (!part.transferEncoding.isEmpty())
            body += "Content-Transfer-Encoding: " + part.transferEncoding.toUtf8() + "\r\n";
        body += "\r\n" + part.data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

} // namespace

HttpsClient::HttpsClient() : fManager(std::make_unique<QNetworkAccessManager>()) {}

HttpsClient::~HttpsClient()
{
    abort();
}

void HttpsClient::addTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    trusted() += certificates;
}

void HttpsClient::clearTrustedCertificates()
{
    trusted().clear();
}

QList<QSslCertificate> HttpsClient::trustedCertificates()
{
    return trusted();
}

// Does nothing when no request runs. Otherwise the reply finishes, run() wakes from its loop, sees
// the flag and returns ErrorKind::Aborted.
void HttpsClient::abort()
{
    if (fReply) {
        fAborted = true;
        fReply->abort();
    }
}

QNetworkRequest HttpsClient::request(const QUrl &url) const
{
    QNetworkRequest r(url);
    r.setRawHeader("Accept", fAccept);
    r.setRawHeader("User-Agent", kUserAgent);
    // Redirects are followed here, so that each target is checked first.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt applies this limit to a stretch without any transferred bytes, not to the whole request,
    // so a slow but steady download may last longer.
    r.setTransferTimeout(fTimeoutMs);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The list is added to the default authorities and does not replace them, so publicly issued
    // certificates keep working.
    if (!trusted().isEmpty())
        ssl.addCaCertificates(trusted());
    r.setSslConfiguration(ssl);
    return r;
}

Reply HttpsClient::get(const QUrl &url, const Progress &progress)
{
    // A null sink means the content is collected in the Reply, and -1 means no size limit.
    return run(Method::Get, url, {}, {}, nullptr, -1, progress);
}

Reply HttpsClient::download(const QUrl &url, QIODevice &sink, qint64 maxBytes,
                            const Progress &progress)
{
    // The content goes to the sink alone; the body of the returned Reply stays empty, even when
    // the server answers with an error page.
    return run(Method::Get, url, {}, {}, &sink, maxBytes, progress);
}

Reply HttpsClient::head(const QUrl &url)
{
    return run(Method::Head, url, {}, {}, nullptr, -1, {});
}

Reply HttpsClient::postMultipart(const QUrl &url, const std::vector<FormPart> &parts,
                                 const Progress &progress)
{
    // The same boundary must appear in the body and in the content type, so it is made once here.
    // A fresh UUID makes it very unlikely to occur inside the data of a part.
    const QByteArray boundary =
        "----LanticaForm" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return run(Method::Post, url, multipartBody(parts, boundary),
               "multipart/form-data; boundary=" + boundary, nullptr, -1, progress);
}

// One pass of the loop is one request. Each pass ends in a return, with a result or an error, or
// sets a new URL for the next pass. The body is kept for the whole call because some redirects
// send it again.
Reply HttpsClient::run(Method method, QUrl url, const QByteArray &body,
                       const QByteArray &contentType, QIODevice *sink, qint64 maxBytes,
                       const Progress &progress)
{
    Reply result;
    // The event loop below lets the program's other code run, so a second call can arrive while
    // the first is still waiting.
    if (fReply) {
        result.error = netError(ErrorKind::Other, url, QStringLiteral("richiesta già in corso"));
        return result;
    }
    fAborted = false;
    for (int redirects = 0;; ++redirects) {
        // Tested on every pass, so a redirect that leads away from HTTPS is refused before
        // anything is sent to it.
        if (!isHttps(url)) {
            result.error = netError(ErrorKind::Insecure, url);
            return result;
        }
        // Every request opens its own connection.
        fManager->clearConnectionCache();
        QNetworkRequest r = request(url);
        QNetworkReply *reply = nullptr;
        switch (method) {
        case Method::Get:
            reply = fManager->get(r);
            break;
        case Method::Head:
            reply = fManager->head(r);
            break;
        case Method::Post:
            r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            reply = fManager->post(r, body);
            break;
        }
        fReply = reply;

        qint64 received = 0;
        bool tooLarge = false;
        bool writeFailed = false;
        QStringList sslErrors;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The errors are only noted, not ignored, so the handshake still fails and the texts are
        // ready for the message.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [&sslErrors](const QList<QSslError> &errors) {
                             for (const QSslError &e : errors)
                                 sslErrors << sslErrorText(e);
                         });
        // With reply as context object the connection ends with the reply. The lambda uses locals
        // of this pass by reference, and the wait below keeps them alive while data arrives.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Without a sink the data stays in the reply until the end. Bodies of redirects and
            // errors must not reach the sink, which should hold the real content only.
            if (!sink || status < 200 || status > 299)
                return;
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            // Tested before writing, so the sink never gets more than the limit. With a limit of
            // 100 and two chunks of 60, the second is dropped and the sink keeps 60.
            if (maxBytes >= 0 && received > maxBytes) {
                tooLarge = true;
                reply->abort();
                return;
            }
            // A short write counts as a failure too, since the rest of the chunk would be missing
            // from the sink.
            if (sink->write(chunk) != chunk.size()) {
                writeFailed = true;
                reply->abort();
            }
        });
        if (progress) {
            const auto report = [&progress, reply, this](qint64 done, qint64 total) {
                // Qt ends an upload with a (0, 0) report, which would reset a bar.
                if (fReply == reply && (done != 0 || total != 0))
                    progress(done, total);
            };
            if (method == Method::Post)
                QObject::connect(reply, &QNetworkReply::uploadProgress, reply, report);
            else
                QObject::connect(reply, &QNetworkReply::downloadProgress, reply, report);
        }
        // A reply that has already finished does not signal it again, so entering the loop then
        // would wait for ever.
        if (!reply->isFinished())
            loop.exec();
        // From here on a new request is accepted, and progress reports still coming from this
        // reply are dropped.
        fReply = nullptr;

        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 tells an undeclared length from a declared length of 0.
        result.contentLength = length.isValid() ? length.toLongLong() : -1;
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorString = reply->errorString();
        // Qt's parsed header drops a relative location, which servers do send.
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (!sink)
            result.body = reply->readAll();
        // All that is needed has been copied out by now. Deletion waits for the event loop, so the
        // reply is not destroyed while Qt may still be working with it.
        reply->deleteLater();

        // The causes set by this class come first. Each of them cancels the reply, and the network
        // error alone would then be reported as a time-out further down.
        if (fAborted) {
            result.error = netError(ErrorKind::Aborted, url);
            return result;
        }
        if (writeFailed) {
            result.error = netError(ErrorKind::Other, url,
                                    QStringLiteral("impossibile scrivere i dati ricevuti"));
            return result;
        }
        if (tooLarge) {
            result.error = netError(ErrorKind::TooLarge, url);
            return result;
        }
        // Qt also reports such answers as network errors, so the status is looked at first to keep
        // its number in the message.
        if (result.status >= 400) {
            result.error =
                netError(ErrorKind::HttpStatus, url, QStringLiteral("HTTP %1").arg(result.status));
            return result;
        }
        if (error != QNetworkReply::NoError) {
            ErrorKind kind = kindOf(error);
            // A transfer time-out ends the reply as if it were cancelled.
            if (error == QNetworkReply::OperationCanceledError)
                kind = ErrorKind::Timeout;
            // Certificate errors that were noted say more than the general error code, so they
            // override it.
            if (!sslErrors.isEmpty())
                kind = ErrorKind::Certificate;
            // Qt's texts are English: a failed handshake without a certificate
            // error of its own is told in Italian too.
            sslErrors.removeDuplicates();
            QString detail = sslErrors.join(QStringLiteral("; "));
            if (detail.isEmpty())
                detail = error == QNetworkReply::SslHandshakeFailedError
                             ? QStringLiteral("negoziazione della connessione sicura non riuscita")
                             : errorString;
            result.error = netError(kind, url, detail);
            return result;
        }
        // A redirect status without a usable target is handed back as an ordinary answer, and the
        // caller sees its status.
        if (!isRedirect(result.status) || !location.isValid())
            return result;
        // Redirects are counted from 0, so a limit of N allows N + 1 requests in all.
        if (redirects == kMaxRedirects) {
            result.error =
                netError(ErrorKind::Other, url, QStringLiteral("troppi reindirizzamenti"));
            return result;
        }
        // A relative target is taken from the current address: from /a/b, "c" leads to /a/c and
        // "/c" to /c.
        url = url.resolved(location);
        // 303 asks for the result to be fetched with GET, so a POST drops its body here. The other
        // redirect codes repeat the method, and a POST sends its body again.
        if (result.status == 303)
            method = method == Method::Head ? Method::Head : Method::Get;
        // Status, length and body of the redirect are cleared, so the final Reply describes the
        // last answer only.
        result = Reply{};
    }
}

// Tests only whether a TCP connection can be made; no TLS handshake takes place and no request is
// sent. It uses a socket of its own, so it does not depend on fReply.
NetError HttpsClient::probe(const QString &host, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // The flag is needed because a wait ended by the timer leaves no error in the socket that
    // would explain it.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    socket.connectToHost(host, port);
    timer.start(timeoutMs);
    if (socket.state() != QAbstractSocket::ConnectedState)
        loop.exec();
    QUrl url;
    // The URL carries just the host, to tell netError which machine the failure concerns.
    url.setHost(host);
    // The connection is looked at before the flag, so one that succeeds just as the timer fires
    // still counts as success.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.disconnectFromHost();
        return {};
    }
    if (timedOut)
        return netError(ErrorKind::Timeout, url);
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return netError(ErrorKind::Host, url);
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::NetworkError:
        return netError(ErrorKind::Refused, url);
    case QAbstractSocket::SocketTimeoutError:
        return netError(ErrorKind::Timeout, url);
    default:
        return netError(ErrorKind::Other, url, socket.errorString());
    }
}

} // namespace platform::net
