#pragma once
// The running processes, as far as /proc shows them to this user.

#include <QList>
#include <QString>

namespace platform
{

struct ProcessInfo {
    qint64 pid = 0;
    QString name; // the executable's bare file name
    QString path; // its full path, when known
};

// Every process but the program itself.
QList<ProcessInfo> runningProcesses();

// Asks the process to end (SIGTERM); false when it cannot be signalled.
bool terminateProcess(qint64 pid);

} // namespace platform
