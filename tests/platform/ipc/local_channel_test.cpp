/*
 * Exercises a channel over a local socket, where a client sends one line with the channel's name
 * and two numbers and the server's handler supplies the number sent back. sendMessage plays the
 * normal client, while rawExchange sends lines of the test's own making. Server and client share
 * one thread, so the waiting side has to keep the event loop running. Each test creates a
 * RuntimeSandbox first, because socketPath follows XDG_RUNTIME_DIR.
 */
#include "platform/ipc/local_channel.h"

#include "runtime_sandbox.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

using namespace platform::ipc;

// lstat reports a symbolic link as itself and not as its target. A path that cannot be examined
// gives 0, which fails S_ISSOCK but would pass a check of the permission bits alone.
mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// What the server does with a raw line: the answer, or nothing when it
// closes the connection.
std::optional<QByteArray> rawExchange(const QString &name, const QByteArray &line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(1000))
        return std::nullopt;
    socket.write(line);
    socket.flush();
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Ends at a newline, at a closed connection or after two seconds. qWait runs the event loop,
    // without which the server in this thread could not accept or answer.
    while (clock.elapsed() < 2000 && socket.state() == QLocalSocket::ConnectedState &&
           !answer.contains('\n')) {
        QTest::qWait(10);
        answer += socket.readAll();
    }
    // Bytes that came in together with the disconnection may still be unread when the loop ends.
    answer += socket.readAll();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

TEST(LocalChannel, AMessageGetsItsAnswer)
{
    RuntimeSandbox runtime;
    QList<std::pair<qint64, qint64>> received;
    LocalChannelServer server("CALL_ZEPRASYSTRAY_TO_QV1", [&](qint64 w, qint64 l) {
        received.append({w, l});
        return qint64(-999);
    });
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    EXPECT_EQ(socketPath("CALL_ZEPRASYSTRAY_TO_QV1"), runtime.path() + "/CALL_ZEPRASYSTRAY_TO_QV1");
    EXPECT_EQ(sendMessage("CALL_ZEPRASYSTRAY_TO_QV1", 0, 0), -999);
    EXPECT_EQ(sendMessage("CALL_ZEPRASYSTRAY_TO_QV1", 12, -3), -999);
    EXPECT_EQ(received, (QList<std::pair<qint64, qint64>>{{0, 0}, {12, -3}}));
    // Only the user may reach the socket.
    EXPECT_TRUE(S_ISSOCK(modeOf(socketPath("CALL_ZEPRASYSTRAY_TO_QV1"))));
    EXPECT_EQ(modeOf(socketPath("CALL_ZEPRASYSTRAY_TO_QV1")) & 077, 0u);
}

TEST(LocalChannel, NobodyListeningOrAnsweringIsBoundedInTime)
{
    RuntimeSandbox runtime;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(sendMessage("CALL_QV1_TO_ZEPRASYSTRAY", 0, 0));
    // With no socket under this name the call has to give up at once instead of using up its
    // time-out.
    EXPECT_LT(clock.elapsed(), 200);

    // A peer that takes the message and never answers.
    QLocalServer silent;
    // Listening is enough for the client to connect, but nothing here reads the message or writes
    // an answer.
    ASSERT_TRUE(silent.listen(socketPath("CALL_QV1_TO_ZEPRASYSTRAY")));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    clock.restart();
    EXPECT_FALSE(sendMessage("CALL_QV1_TO_ZEPRASYSTRAY", 0, 0, 400));
    // The limit given is 400 ms; 350 allows for coarse timers and 1500 for a slow machine.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 1500);
    // The program kept running its events while it waited.
    EXPECT_GT(ticks, 5);
}

TEST(LocalChannel, MalformedOrOverlongLinesCloseTheConnection)
{
    RuntimeSandbox runtime;
    int calls = 0;
    LocalChannelServer server("CANALE", [&calls](qint64, qint64) {
        ++calls;
        return qint64(1);
    });
    ASSERT_TRUE(server.listen());
    // In order: another channel's name, a number missing, something that is not a number, a number
    // too many, one far too long for a qint64, and 400 bytes without a newline, which only a limit
    // on length can end.
    const QByteArray lines[] = {
        "ALTRO 0 0\n",
        "CANALE 0\n",
        "CANALE x 0\n",
        "CANALE 0 0 0\n",
        "CANALE 0 " + QByteArray(300, '1') + "\n",
        QByteArray(400, 'A'),
    };
    for (const QByteArray &line : lines) {
        SCOPED_TRACE(line.left(40).toStdString());
        EXPECT_FALSE(rawExchange("CANALE", line));
    }
    // The handler must not run for a rejected line. The valid line that follows shows that the
    // server still works after the six bad ones.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rawExchange("CANALE", "CANALE 5 6\n"), QByteArray("1\n"));
    EXPECT_EQ(calls, 1);
}

TEST(LocalChannel, AStaleSocketIsReplacedALiveOneIsLeft)
{
    RuntimeSandbox runtime;
    // A socket file whose program died: bound, then its descriptor closed.
    const QByteArray path = QFile::encodeName(socketPath("CANALE"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind creates the socket file and close does not remove it, so the path remains with nobody
    // listening behind it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(S_ISSOCK(modeOf(socketPath("CANALE"))));

    LocalChannelServer first("CANALE", [](qint64, qint64) { return qint64(1); });
    EXPECT_TRUE(first.listen()) << first.errorString().toStdString();
    LocalChannelServer second("CANALE", [](qint64, qint64) { return qint64(2); });
    // A live server has to keep its socket, since replacing the file would cut the first program
    // off from new messages.
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(second.errorString(), "Il canale CANALE è già servito da un altro programma");
    // The first program still receives the messages.
    EXPECT_EQ(sendMessage("CANALE", 0, 0), 1);
}

TEST(LocalChannel, AFolderOthersCanEnterIsNotUsed)
{
    RuntimeSandbox runtime;
    // Others can now read and enter the folder, so runtimeFolder has to pass it over and use one
    // under TMPDIR.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    QTemporaryDir temp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = runtimeFolder();
    // The user's id in the name keeps users who share a temporary folder apart, and the folder
    // must be open to its owner alone.
    EXPECT_EQ(folder, temp.path() + QStringLiteral("/lantica-%1").arg(::getuid()));
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    qputenv("TMPDIR", savedTmp);
}

} // namespace
