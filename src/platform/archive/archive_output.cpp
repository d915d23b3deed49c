#include "platform/archive/archive_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace archive
{

namespace
{
constexpr size_t kBufferSize = size_t(1) << 20;
// Writeback starts once this much is waiting: large enough for the disk to
// take it in long requests, small enough to keep it busy from the start.
constexpr uint64_t kHandOverSize = uint64_t(8) << 20;
} // namespace

ArchiveOutput::ArchiveOutput(int fd, bool handToDiskWhileWriting)
    : m_fd(fd), m_handToDisk(handToDiskWhileWriting), m_buffer(kBufferSize)
{
}

bool ArchiveOutput::writeAt(const char *bytes, size_t size, uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!m_error)
                m_error = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

void ArchiveOutput::handToDisk()
{
    const uint64_t written = m_bufferStart;
    if (!m_handToDisk || written - m_handed < kHandOverSize)
        return;
    // Only starts the writeback: the caller's fsync is what waits for it.
    ::sync_file_range(m_fd, off_t(m_handed), off_t(written - m_handed), SYNC_FILE_RANGE_WRITE);
    m_handed = written;
}

bool ArchiveOutput::flush()
{
    if (m_error)
        return false;
    if (m_used == 0)
        return true;
    if (!writeAt(m_buffer.data(), m_used, m_bufferStart))
        return false;
    m_bufferStart += m_used;
    m_used = 0;
    handToDisk();
    return true;
}

bool ArchiveOutput::write(const void *bytes, size_t size)
{
    if (m_error)
        return false;
    const char *p = static_cast<const char *>(bytes);
    if (m_used + size > m_buffer.size() && !flush())
        return false;
    if (size >= m_buffer.size()) {
        // A large block goes to the file as it is, without passing through
        // the buffer.
        if (!writeAt(p, size, m_bufferStart))
            return false;
        m_bufferStart += size;
        handToDisk();
        return true;
    }
    std::memcpy(m_buffer.data() + m_used, p, size);
    m_used += size;
    return true;
}

bool ArchiveOutput::patch(uint64_t offset, const void *bytes, size_t size)
{
    if (m_error)
        return false;
    const char *p = static_cast<const char *>(bytes);
    // The part still in the buffer is changed there, the rest in the file.
    if (offset + size > m_bufferStart) {
        const uint64_t from = offset > m_bufferStart ? offset : m_bufferStart;
        const size_t skip = size_t(from - offset);
        std::memcpy(m_buffer.data() + (from - m_bufferStart), p + skip, size - skip);
        size = skip;
    }
    return size == 0 || writeAt(p, size, offset);
}

} // namespace archive
