#pragma once
// A named message between two programs of the same user, as Windows
// programs sent registered window messages. Each message name is a local
// socket in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the
// user's own with mode 0700), open to the user only. The sender writes one
// line "NAME wParam lParam" and reads one line back, the result in decimal;
// lines are short, and a peer of another user is refused.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform::ipc
{

inline constexpr int kMaxLine = 256;
inline constexpr int kDefaultTimeoutMs = 5000;

// The folder of the sockets; created (mode 0700) when missing. Empty when no
// folder of the user's own could be had.
QString runtimeFolder();
QString socketPath(const QString &name);

// Serves one message name while it lives. The handler's result is the
// answer; it may run long (the sender waits).
class LocalChannelServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<qint64(qint64 wParam, qint64 lParam)>;

    LocalChannelServer(const QString &name, Handler handler, QObject *parent = nullptr);
    ~LocalChannelServer() override;

    // Starts listening. A socket file left by a program that died is
    // replaced; a live one of another running program is left to it and
    // false is returned (that program receives the messages).
    bool listen();
    bool isListening() const;
    QString errorString() const { return fError; }

private:
    void accept();
    void read(QLocalSocket *socket);

    QString fName;
    Handler fHandler;
    QLocalServer *fServer;
    QString fError;
};

// Sends the message and waits for its answer, at most timeoutMs, with the
// windows responsive meanwhile. Empty when nobody listens, the peer is not
// the user's own, the answer is late or malformed.
std::optional<qint64> sendMessage(const QString &name, qint64 wParam, qint64 lParam,
                                  int timeoutMs = kDefaultTimeoutMs);

} // namespace platform::ipc
