// The program's start beside a bare Qt main window with a menu: each started
// as a whole process with "--benchmark-start", timed from exec to the line
// it writes when its main window is mapped and exposed, and measured once it
// has sat idle (proportional set size, resident size, threads, shared
// libraries mapped). Runs on the X display it is given, or under its own
// Xvfb when there is none. Both programs share one home folder made for the
// run, filled by an untimed first start.

#include "interleaved.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace
{

using Clock = std::chrono::steady_clock;

struct Program {
    const char *name;
    const char *path;
};

const Program kPrograms[] = {{"lantica", LANTICA_PROGRAM}, {"bare_window", LANTICA_BARE_WINDOW}};

std::string gHome;
// Exec-to-window times of every timed start, in milliseconds, by program.
std::map<std::string, std::vector<double>> gStarts;
std::map<std::string, std::vector<double>> gPss;

struct Started {
    pid_t pid = 0;
    double milliseconds = 0;
};

// Starts the program and waits for its line; pid 0 when it died first.
Started startAndWait(const char *path)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = path;
    std::string option = "--benchmark-start";
    char *argv[] = {program.data(), option.data(), nullptr};
    Started started;
    const Clock::time_point begin = Clock::now();
    const int spawned = posix_spawn(&started.pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {};
    }
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    started.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    close(pipeFds[0]);
    if (line != "mostrata") {
        waitpid(started.pid, nullptr, 0);
        return {};
    }
    return started;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A "Name:  value kB" field of a /proc file, 0 when missing.
double procField(pid_t pid, const char *file, const std::string &field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr);
    return 0;
}

double sharedLibraries(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return static_cast<double>(libraries.size());
}

// Starts the program once an iteration, timed to its window; `meanwhile`
// looks at the running process before it is ended.
template <class Meanwhile>
void timedStarts(benchmark::State &state, const Program &program, Meanwhile meanwhile)
{
    for (auto _ : state) {
        const Started started = startAndWait(program.path);
        if (!started.pid) {
            state.SkipWithError("the program did not show its window");
            break;
        }
        state.SetIterationTime(started.milliseconds / 1000);
        meanwhile(started);
        stop(started.pid);
    }
}

void BM_StartToWindow(benchmark::State &state, Program program)
{
    timedStarts(state, program, [&](const Started &started) {
        gStarts[program.name].push_back(started.milliseconds);
    });
}

// Idle for two seconds after the window: what start-up left running.
void BM_IdleFootprint(benchmark::State &state, Program program)
{
    timedStarts(state, program, [&](const Started &started) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double pss = procField(started.pid, "smaps_rollup", "Pss") / 1024;
        gPss[program.name].push_back(pss);
        state.counters["PSS_MB"] = pss;
        state.counters["RSS_MB"] = procField(started.pid, "status", "VmRSS") / 1024;
        state.counters["threads"] = procField(started.pid, "status", "Threads");
        state.counters["libraries"] = sharedLibraries(started.pid);
    });
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printRatio(const char *what, const std::map<std::string, std::vector<double>> &figures,
                const char *unit)
{
    const double ours =
        median(figures.count("lantica") ? figures.at("lantica") : std::vector<double>{});
    const double bare =
        median(figures.count("bare_window") ? figures.at("bare_window") : std::vector<double>{});
    if (ours > 0 && bare > 0)
        std::printf("%s: lantica %.1f %s, bare window %.1f %s, ratio %.2f (limit 3)\n", what, ours,
                    unit, bare, unit, ours / bare);
}

// Runs under its own X server when there is no display.
void ensureDisplay(int argc, char **argv)
{
    const char *display = std::getenv("DISPLAY");
    if (display && *display)
        return;
    std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                             const_cast<char *>("-s"), const_cast<char *>("-screen 0 1280x800x24")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    ensureDisplay(argc, argv);
    // Both programs on the X display, with a home of their own.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        unsetenv(variable);
    char home[] = "/tmp/lantica-startup-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    gHome = home;
    setenv("HOME", home, 1);
    // The first start fills the home; later ones find it ready.
    for (const Program &program : kPrograms)
        if (const Started started = startAndWait(program.path); started.pid)
            stop(started.pid);

    // Many short starts timed, a few long idle ones measured.
    const struct {
        const char *name;
        void (*function)(benchmark::State &, Program);
        int iterations, repetitions;
    } kinds[] = {{"BM_StartToWindow/", BM_StartToWindow, 5, 4},
                 {"BM_IdleFootprint/", BM_IdleFootprint, 1, 2}};
    for (const Program &program : kPrograms)
        for (const auto &kind : kinds)
            benchmark::RegisterBenchmark((std::string(kind.name) + program.name).c_str(),
                                         kind.function, program)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kind.iterations)
                ->Repetitions(kind.repetitions);
    // The two programs' repetitions interleaved, so that a change in the
    // machine's load falls on both.
    const int result = RunInterleaved(argc, argv);
    printRatio("exec to main window (median)", gStarts, "ms");
    printRatio("idle PSS (median)", gPss, "MB");
    std::filesystem::remove_all(gHome);
    return result;
}
