#pragma once
// Another process for tests that need one: a second copy of the program that
// holds a lock, or a program that dies in the middle of its work. The child
// runs `body` and then, as a program that keeps running would, waits until
// it is killed; with `die` it ends at once without any clean-up, as a
// program that crashed would.

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess
{
public:
    enum Then { KeepRunning, Die };

    explicit ChildProcess(const std::function<void()> &body, Then then = KeepRunning)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            body();
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
            if (then == Die)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // The body has run (or the child ended) when this returns.
        [[maybe_unused]] const ssize_t n = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (then == Die)
            waitForExit();
    }
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return m_pid > 0 || m_exited; }

    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        waitForExit();
    }

private:
    void waitForExit()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_exited = true;
    }

    pid_t m_pid = -1;
    bool m_exited = false;
};
