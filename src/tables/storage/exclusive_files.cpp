/*
 * Claims names on disk and publishes content under them. Creation fails when the name already
 * exists, and finished content reaches its final name through a hard link rather than by writing
 * in place. Both functions that need a sibling name draw it from one process-wide counter.
 * Failures come back through errno or as its value, so a caller must read errno before its next
 * system call.
 */
#include "tables/storage/exclusive_files.h"

#include "tables/storage/disk_names.h"
#include "tables/storage/os_wrappers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace storage
{

namespace
{

int OpenNew(const std::string &SystemName)
{
    int Handle;
    do {
        Handle =
            ::open(SystemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (Handle < 0 && errno == EINTR);
    return Handle;
}

// Loops because write may accept only part of a request: if 6 of 10 bytes are taken, the next call
// continues at offset 6 with 4 left.
bool WriteAll(int Handle, const std::vector<uint8_t> &Bytes)
{
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Count = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Done += static_cast<size_t>(Count);
    }
    return true;
}

// The process id and the counter keep names apart between processes and threads, as in
// data.4711-0.tmp followed by data.4711-1.tmp.
std::string SiblingCandidate(const std::string &EngineName)
{
    static std::atomic<uint32_t> Counter{0};
    return EngineName + "." + std::to_string(::getpid()) + "-" + std::to_string(Counter++) + ".tmp";
}

} // namespace

bool ReserveNewDiskFile(const std::string &EngineName)
{
    const int Handle = OpenNew(ToSystemPath(EngineName));
    if (Handle < 0)
        return false;
    ::close(Handle);
    return true;
}

std::string ReserveSiblingDiskFile(const std::string &EngineName)
{
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const std::string Candidate = SiblingCandidate(EngineName);
        if (ReserveNewDiskFile(Candidate))
            return Candidate;
        // Only a taken name justifies another candidate; a different error ends the search at
        // once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

int CreateCompleteDiskFile(const std::string &EngineName, const std::vector<uint8_t> &Bytes)
{
    const std::string Target = ToSystemPath(EngineName);
    std::string Temporary;
    int Handle = -1;
    for (int Attempt = 0; Attempt < 100 && Handle < 0; ++Attempt) {
        Temporary = ToSystemPath(SiblingCandidate(EngineName));
        Handle = OpenNew(Temporary);
        if (Handle < 0 && errno != EEXIST)
            return errno;
    }
    if (Handle < 0)
        return EEXIST;
    int Error = 0;
    if (!WriteAll(Handle, Bytes) || ::fsync(Handle) != 0)
        Error = errno ? errno : EIO;
    ::close(Handle);
    // link refuses an existing target where rename would replace it. It runs after fsync, so the
    // final name never shows unflushed content.
    if (Error == 0 && ::link(Temporary.c_str(), Target.c_str()) != 0)
        Error = errno;
    ::unlink(Temporary.c_str());
    return Error;
}

bool ReplaceDiskFile(const std::string &From, const std::string &To)
{
    return ::rename(ToSystemPath(From).c_str(), ToSystemPath(To).c_str()) == 0;
}

TExclusiveDiskHold::TExclusiveDiskHold(const std::string &EngineName)
    : FHandle(OpenFileHandle(ToSystemPath(EngineName), false, true))
{
}

TExclusiveDiskHold::~TExclusiveDiskHold()
{
    if (FHandle >= 0)
        CloseFileHandle(FHandle);
}

TExclusiveDiskHold::TExclusiveDiskHold(TExclusiveDiskHold &&Other) noexcept
    : FHandle(std::exchange(Other.FHandle, -1))
{
}

TExclusiveDiskHold &TExclusiveDiskHold::operator=(TExclusiveDiskHold &&Other) noexcept
{
    // Without this test, self-assignment would close the handle and then keep its number.
    if (this != &Other) {
        if (FHandle >= 0)
            CloseFileHandle(FHandle);
        FHandle = std::exchange(Other.FHandle, -1);
    }
    return *this;
}

} // namespace storage
