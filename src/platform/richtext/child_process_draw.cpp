#include "platform/richtext/child_process_draw.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace richtext
{

namespace
{

// No picture on a page needs more pixels than this; a child that announces
// more is not believed.
constexpr qint64 MaxPixels = 4096LL * 4096;

// What the child may allocate beyond what it inherits: a damaged picture
// can make a library ask for gigabytes.
constexpr unsigned long long ChildMemory = 1ULL << 30;

void limitMemory()
{
    unsigned long long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages == 0)
        return;
    const unsigned long long size = pages * unsigned(::sysconf(_SC_PAGESIZE)) + ChildMemory;
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_AS, &limit);
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

[[noreturn]] void runChild(int fd, const std::function<QImage()> &draw)
{
    // A crash must end the child quietly, not reach handlers the parent set.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE})
        std::signal(s, SIG_DFL);
    limitMemory();
    const QImage image = draw().convertToFormat(QImage::Format_ARGB32);
    int32_t size[2] = {image.width(), image.height()};
    bool ok = !image.isNull() && writeAll(fd, reinterpret_cast<const char *>(size), sizeof size);
    for (int y = 0; ok && y < image.height(); ++y)
        ok = writeAll(fd, reinterpret_cast<const char *>(image.constScanLine(y)),
                      size_t(image.width()) * 4);
    ::_exit(ok ? 0 : 1);
}

// Reads exactly `size` bytes before the deadline.
bool readAll(int fd, char *data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<int64_t>(left.count(), 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

QImage readImage(int fd, std::chrono::steady_clock::time_point deadline)
{
    int32_t size[2] = {0, 0};
    if (!readAll(fd, reinterpret_cast<char *>(size), sizeof size, deadline))
        return {};
    if (size[0] <= 0 || size[1] <= 0 || qint64(size[0]) * size[1] > MaxPixels)
        return {};
    QImage image(size[0], size[1], QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        if (!readAll(fd, reinterpret_cast<char *>(image.scanLine(y)), size_t(image.width()) * 4,
                     deadline))
            return {};
    }
    return image;
}

// True when the child closes its end of the pipe (it has exited) before the
// deadline without sending anything more.
bool waitForEnd(int fd, std::chrono::steady_clock::time_point deadline)
{
    char extra;
    return !readAll(fd, &extra, 1, deadline) && std::chrono::steady_clock::now() < deadline;
}

} // namespace

QImage drawInChildProcess(const std::function<QImage()> &draw, std::chrono::milliseconds limit)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], draw);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QImage image = readImage(fds[0], deadline);
    const bool ended = !image.isNull() && waitForEnd(fds[0], deadline);
    ::close(fds[0]);
    // A child that is late or sends more than a picture is ended here; the
    // exit status of one that ended by itself tells whether it succeeded.
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return image;
}

} // namespace richtext
