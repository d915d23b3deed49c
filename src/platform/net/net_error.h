#pragma once
// What went wrong in a request, as a kind the callers test and an Italian
// text the user reads.

#include <QSslError>
#include <QString>

#include <stdexcept>

namespace platform::net
{

enum class ErrorKind {
    None,
    Insecure,    // not an https address, or a redirect away from https
    Host,        // the host name is not known
    Refused,     // nobody listens on the port, or the network is unreachable
    Timeout,     // the server stopped answering
    Certificate, // the server's certificate or host name does not verify
    HttpStatus,  // the server answered with a 4xx or 5xx status
    TooLarge,    // more data arrived than announced or allowed
    Aborted,     // the caller stopped the request
    Other,
};

struct NetError {
    ErrorKind kind = ErrorKind::None;
    QString text;

    explicit operator bool() const { return kind != ErrorKind::None; }
};

// Why a certificate did not verify, in Italian (Qt's own texts are English).
QString sslErrorText(const QSslError &error);

// A failure raised for the program's standard error report, which shows
// its text.
class NetFailure : public std::runtime_error
{
public:
    explicit NetFailure(const NetError &e) : std::runtime_error(e.text.toStdString()), error(e) {}
    NetError error;
};

} // namespace platform::net
