/*
 * Lists the other processes found under /proc and asks one to end; those for which no path or name
 * can be read are left out.
 */
#include "platform/system/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The executable's path: the /proc link when this user may read it, else
// the first word of the command line.
QString executablePath(const QString &procDir)
{
    const QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    // Linux adds " (deleted)", ten characters, when the running executable has been removed or
    // replaced on disk.
    if (!exe.isEmpty())
        return exe.endsWith(QStringLiteral(" (deleted)")) ? exe.chopped(10) : exe;
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray args = cmdline.read(4096);
        // Arguments are separated by null bytes; without one the whole of what was read is taken.
        const qsizetype end = args.indexOf('\0');
        const QByteArray first = end >= 0 ? args.left(end) : args;
        if (!first.isEmpty())
            return QFile::decodeName(first);
    }
    // Kernel threads have an empty command line, so only this bare name is left for them.
    QFile comm(procDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

} // namespace

QList<ProcessInfo> runningProcesses()
{
    QList<ProcessInfo> processes;
    const qint64 self = ::getpid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString path = executablePath(proc.filePath(entry));
        if (path.isEmpty())
            continue;
        processes.append({pid, QFileInfo(path).fileName(), path});
    }
    return processes;
}

bool terminateProcess(qint64 pid)
{
    // kill treats zero and negative numbers as process groups, hence the check. True means the
    // signal was sent, not that the process has ended.
    return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0;
}

} // namespace platform
