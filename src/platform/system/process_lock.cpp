#include "platform/system/process_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

ProcessLock::~ProcessLock()
{
    release();
}

ProcessLock::ProcessLock(ProcessLock &&other) noexcept : m_fd(other.m_fd), m_path(other.m_path)
{
    other.m_fd = -1;
    other.m_path.clear();
}

ProcessLock &ProcessLock::operator=(ProcessLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = other.m_path;
        other.m_fd = -1;
        other.m_path.clear();
    }
    return *this;
}

ProcessLock::Result ProcessLock::tryLock(const QString &path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        // A lock file made by another user of a shared folder may be
        // read-only here: a read lock on it still meets the holder's lock.
        bool shared = false;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EACCES) {
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            shared = true;
        }
        if (fd < 0)
            return Failed;
        // Open-file-description locks belong to this open, not to the
        // process: a second holder in the same process is refused too.
        struct flock range = {};
        range.l_type = shared ? F_RDLCK : F_WRLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EAGAIN || error == EACCES ? Busy : Failed;
        }
        // The previous holder removes the file as it lets go: a lock taken on
        // a file that is no longer under the name guards nothing.
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            m_fd = fd;
            m_path = path;
            return Locked;
        }
        ::close(fd);
    }
}

void ProcessLock::release()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void ProcessLock::leave()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool ProcessLock::setNote(const QByteArray &note)
{
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    return ::pwrite(m_fd, note.constData(), size_t(note.size()), 0) == note.size();
}

QByteArray ProcessLock::note(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

} // namespace platform
