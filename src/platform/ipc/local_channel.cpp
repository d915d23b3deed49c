/*
 * Carries one short text request and one decimal answer over a local socket between processes of
 * the same user. Both sides derive the socket path from the message name through the same folder
 * search, so they meet only if that search gives both the same folder. The server collects bytes
 * per connection until a newline, calls the handler, answers and closes. The sender connects,
 * writes and waits in a nested event loop under one time limit. Each side checks the user id of
 * the other before it exchanges data.
 */
#include "platform/ipc/local_channel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ipc
{

namespace
{

// True when the folder is the user's own and nobody else may enter it.
bool privateFolder(const QString &path)
{
    struct stat st {
    };
    // lstat does not follow links, so a symbolic link to a folder is refused as well. The mask 077
    // demands that group and others have no rights at all: 0700 passes, 0750 does not.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// True when the process at the other end of the socket runs as this user.
bool peerIsUser(qintptr descriptor)
{
    struct ucred credentials {
    };
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, not the peer's own message.
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

bool validName(const QString &name)
{
    // The name becomes both a file name and the first word of the message, so slashes, dots and
    // spaces are kept out.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return form.match(name).hasMatch();
}

// One line read within the time left, at most kMaxLine characters.
std::optional<QByteArray> readLine(QLocalSocket &socket, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray line;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    while (true) {
        // Asking for one byte more than kMaxLine lets an overlong line be noticed without reading
        // all of it. The count stays positive because a longer line has already returned below.
        line += socket.read(kMaxLine + 1 - line.size());
        const qsizetype end = line.indexOf('\n');
        if (end >= 0)
            return line.left(end);
        if (line.size() > kMaxLine)
            return std::nullopt;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || socket.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        // Data, a disconnect or the timer ends the loop; the next pass then finds out which it
        // was. Other events of the program run meanwhile, so its code can be entered again during
        // this wait.
        timer.start(int(left));
        loop.exec();
    }
}

} // namespace

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime))
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("lantica-%1").arg(::getuid()));
    if (!QFileInfo::exists(own))
        ::mkdir(QFile::encodeName(own).constData(), 0700);
    // The result of mkdir is not looked at, because this check decides for a new folder and an
    // existing one alike. A folder of that name owned by someone else gives an empty path.
    return privateFolder(own) ? own : QString();
}

QString socketPath(const QString &name)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

LocalChannelServer::LocalChannelServer(const QString &name, Handler handler, QObject *parent)
    : QObject(parent), fName(name), fHandler(std::move(handler)), fServer(new QLocalServer(this))
{
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(fServer, &QLocalServer::newConnection, this, &LocalChannelServer::accept);
}

LocalChannelServer::~LocalChannelServer()
{
    fServer->close();
}

bool LocalChannelServer::isListening() const
{
    return fServer->isListening();
}

bool LocalChannelServer::listen()
{
    const QString path = validName(fName) ? socketPath(fName) : QString();
    if (path.isEmpty()) {
        fError = QStringLiteral("Nessuna cartella privata per il canale %1").arg(fName);
        return false;
    }
    // Qt puts a new socket in place over whatever is there: a live socket of
    // another program is looked for first, and only a dead one replaced.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // A connection not made within 500 ms counts as a dead socket, and its file is removed.
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            fError = QStringLiteral("Il canale %1 è già servito da un altro programma").arg(fName);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    if (fServer->listen(path))
        return true;
    fError = fServer->errorString();
    return false;
}

void LocalChannelServer::accept()
{
    while (QLocalSocket *socket = fServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // This comes before readyRead is connected, so nothing sent by another user is parsed.
        if (!peerIsUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        // A line may arrive in pieces, so each connection has its own buffer, freed when its
        // socket is destroyed.
        auto *buffer = new QByteArray;
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxLine)
                    socket->abort();
                return;
            }
            const QList<QByteArray> parts = buffer->left(end).trimmed().split(' ');
            // Emptied before the handler runs, so that a later readyRead does not find the same
            // message again.
            buffer->clear();
            bool okW = false, okL = false;
            const qint64 w = parts.value(1).toLongLong(&okW), l = parts.value(2).toLongLong(&okL);
            // A good line has exactly three parts, such as "NAME 5 -1". The length is tested again
            // here because a long line that arrives whole, newline included, never meets the test
            // above.
            if (end > kMaxLine || parts.size() != 3 || parts[0] != fName.toLatin1() || !okW ||
                !okL) {
                socket->abort();
                return;
            }
            const qint64 result = fHandler ? fHandler(w, l) : 0;
            if (socket->state() == QLocalSocket::ConnectedState) {
                socket->write(QByteArray::number(result) + '\n');
                socket->flush();
                // Unlike abort, this sends what is still unwritten before it closes, so the answer
                // is not lost.
                socket->disconnectFromServer();
            }
        });
    }
}

std::optional<qint64> sendMessage(const QString &name, qint64 wParam, qint64 lParam, int timeoutMs)
{
    const QString path = validName(name) ? socketPath(name) : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToServer(path);
    // Connecting may use at most one second of the time limit. The peer is checked before the
    // message is written.
    if (!socket.waitForConnected(std::min(timeoutMs, 1000)) ||
        !peerIsUser(socket.socketDescriptor()))
        return std::nullopt;
    socket.write(name.toLatin1() + ' ' + QByteArray::number(wParam) + ' ' +
                 QByteArray::number(lParam) + '\n');
    socket.flush();
    // The connection time is taken off: with 5000 ms allowed and 200 used, 4800 remain for the
    // answer.
    const std::optional<QByteArray> line = readLine(socket, int(timeoutMs - clock.elapsed()));
    socket.abort();
    bool ok = false;
    const qint64 result = line ? line->trimmed().toLongLong(&ok) : 0;
    // An answer of 0 is a valid result, so failure has to be the empty optional rather than a
    // number.
    return ok ? std::optional<qint64>(result) : std::nullopt;
}

} // namespace platform::ipc
