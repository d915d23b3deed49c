#pragma once
// A lock on a file that lasts as long as its holder: released when the
// holder lets it go or when its process ends, however it ends (a crash, a
// kill, a power cut leave no stale lock). Two holders exclude each other
// whether they are in two processes or in one.

#include <QByteArray>
#include <QString>

namespace platform
{

class ProcessLock
{
public:
    enum Result {
        Locked, // this holder has the lock now
        Busy,   // another holder has it
        Failed, // the lock file cannot be made (a read-only folder)
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(ProcessLock &&other) noexcept;
    ProcessLock &operator=(ProcessLock &&other) noexcept;
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    // Takes the lock of `path`, creating the file when it is missing.
    Result tryLock(const QString &path);
    // Lets the lock go and removes its file.
    void release();
    // Lets the lock go and keeps its file, with its note, for whoever comes
    // next.
    void leave();
    bool isLocked() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // A note for whoever finds the lock file (what it guards).
    bool setNote(const QByteArray &note);
    static QByteArray note(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace platform
