#pragma once
// The file an archive is written to: bytes gathered in a large buffer and
// written a megabyte at a time, headers patched once the sizes that follow
// them are known, and, when asked, each run of written bytes handed to the
// disk while the rest is still being made, so that the final sync waits for
// little more than the tail.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace archive
{

class ArchiveOutput
{
public:
    ArchiveOutput(int fd, bool handToDiskWhileWriting);

    bool write(const void *bytes, size_t size);
    // Overwrites bytes already written at `offset` (still in the buffer or
    // already in the file).
    bool patch(uint64_t offset, const void *bytes, size_t size);
    bool flush();
    uint64_t position() const { return m_bufferStart + m_used; }
    // The errno of the first failure, 0 while none.
    int error() const { return m_error; }

private:
    bool writeAt(const char *bytes, size_t size, uint64_t offset);
    void handToDisk();

    int m_fd;
    bool m_handToDisk;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    uint64_t m_bufferStart = 0; // file offset of the buffer's first byte
    uint64_t m_handed = 0;      // bytes already handed to the disk
    int m_error = 0;
};

} // namespace archive
