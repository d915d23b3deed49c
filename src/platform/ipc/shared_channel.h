#pragma once
// A message name that several running copies of one program serve. Each copy
// serves a name of its own (the name, "_" and the copy's instance, by default
// its process id); the first copy started also holds the name itself, and a
// copy takes it over when the holder is gone. The holder passes a message
// its own handler cannot serve (the handler answers `notServed`) to the other
// copies in turn and answers what the first that served it answered, so the
// message reaches the copy that can serve it whichever copy started first.

#include "platform/ipc/local_channel.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace platform::ipc
{

class SharedChannelServer : public QObject
{
public:
    SharedChannelServer(const QString &name, LocalChannelServer::Handler handler, qint64 notServed,
                        QObject *parent = nullptr, const QString &instance = {});

    // Starts serving the copy's own name, and the shared one when no other
    // copy holds it; false when not even the own name could be served.
    bool listen();
    bool isListening() const;
    bool holdsSharedName() const;
    QString errorString() const;

private:
    qint64 serveShared(qint64 wParam, qint64 lParam);
    void claimSharedName();

    QString fName;
    QString fOwnName;
    LocalChannelServer::Handler fHandler;
    qint64 fNotServed;
    LocalChannelServer *fOwn;
    LocalChannelServer *fShared;
    QTimer fClaim;
};

} // namespace platform::ipc
