/*
 * Runs two channel servers per program copy, one under a name of its own and one under the shared
 * name if it can be had. Messages to the own name go straight to the handler. Messages to the
 * shared name pass through a step that asks the handler first and then the other copies by their
 * own names. Forwarding to own names keeps a message from circling between copies.
 */
#include "platform/ipc/shared_channel.h"

#include <QCoreApplication>
#include <QDir>

namespace platform::ipc
{

namespace
{

// How often a copy without the shared name looks whether its holder is gone.
constexpr int kClaimIntervalMs = 5000;

} // namespace

// fOwn is built from fOwnName and fHandler, so those members must stay declared before it.
SharedChannelServer::SharedChannelServer(const QString &name, LocalChannelServer::Handler handler,
                                         qint64 notServed, QObject *parent, const QString &instance)
    : QObject(parent), fName(name),
      fOwnName(
          name + QLatin1Char('_') +
          (instance.isEmpty() ? QString::number(QCoreApplication::applicationPid()) : instance)),
      fHandler(std::move(handler)), fNotServed(notServed),
      fOwn(new LocalChannelServer(fOwnName, fHandler, this)),
      fShared(new LocalChannelServer(
          name, [this](qint64 w, qint64 l) { return serveShared(w, l); }, this))
{
    fClaim.setInterval(kClaimIntervalMs);
    connect(&fClaim, &QTimer::timeout, this, &SharedChannelServer::claimSharedName);
}

bool SharedChannelServer::listen()
{
    // Only the own name decides the result. A repeated call skips a server that already listens.
    if (!fOwn->isListening() && !fOwn->listen())
        return false;
    claimSharedName();
    return true;
}

void SharedChannelServer::claimSharedName()
{
    // The timer runs only while the name is held elsewhere; its ticks come back here until
    // listening succeeds.
    if (fShared->isListening() || fShared->listen())
        fClaim.stop();
    else if (!fClaim.isActive())
        fClaim.start();
}

bool SharedChannelServer::isListening() const
{
    return fOwn->isListening();
}

bool SharedChannelServer::holdsSharedName() const
{
    return fShared->isListening();
}

QString SharedChannelServer::errorString() const
{
    return fOwn->errorString();
}

qint64 SharedChannelServer::serveShared(qint64 wParam, qint64 lParam)
{
    const qint64 own = fHandler ? fHandler(wParam, lParam) : fNotServed;
    if (own != fNotServed)
        return own;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return fNotServed;
    // Sockets are neither plain files nor folders, so QDir lists them only with the System filter.
    const QStringList peers = QDir(folder).entryList({fName + QStringLiteral("_*")},
                                                     QDir::System | QDir::Files, QDir::Name);
    for (const QString &peer : peers) {
        // This copy's handler has already declined the message.
        if (peer == fOwnName)
            continue;
        // A copy that died left its socket: nobody answers there.
        const std::optional<qint64> answer = sendMessage(peer, wParam, lParam);
        if (answer && *answer != fNotServed)
            return *answer;
    }
    return fNotServed;
}

} // namespace platform::ipc
