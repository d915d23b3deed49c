/*
 * Keeps one process-wide map from start-up step to routine, which the static methods fill, query,
 * run and clear. Beside it stand two helpers for the routines themselves: one runs a list to its
 * end and raises the collected failures as one error, the other prefixes a failure with a table
 * name.
 */
#include "common/passi_avvio.h"

#include "base/database_error.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

namespace
{

std::map<StartupStep, StartupRoutine> &routines()
{
    // Built on first use, so a step can be filled even during static initialisation.
    static std::map<StartupStep, StartupRoutine> filled;
    return filled;
}

} // namespace

void EseguiTutti(const std::vector<std::function<void()>> &routines)
{
    // Several routines read the same table: its failure is told once.
    std::vector<std::string> failures;
    for (const auto &routine : routines) {
        try {
            routine();
        } catch (const std::exception &error) {
            // Compared by whole text: failures A, B, A are raised as A and B on two lines.
            if (std::find(failures.begin(), failures.end(), error.what()) == failures.end())
                failures.emplace_back(error.what());
        }
    }
    if (failures.empty())
        return;
    std::string text = failures.front();
    for (size_t i = 1; i < failures.size(); ++i)
        text += "\r\n" + failures[i];
    throw EDatabaseError(text);
}

std::function<void()> ConNomeTabella(const char *cNome, std::function<void()> routine)
{
    // Only the pointer is captured, so the name must outlive the returned routine; a string
    // literal does.
    return [cNome, routine = std::move(routine)] {
        try {
            routine();
        } catch (const std::exception &error) {
            throw EDatabaseError(std::string(cNome) + ": " + error.what());
        }
    };
}

void StartupSteps::fill(StartupStep step, StartupRoutine routine)
{
    Q_ASSERT_X(!routines().count(step), "StartupSteps::fill",
               "a start-up step is filled by one part only");
    routines()[step] = std::move(routine);
}

bool StartupSteps::isFilled(StartupStep step)
{
    return routines().count(step) != 0;
}

bool StartupSteps::run(StartupStep step, StartupContext &context)
{
    const auto it = routines().find(step);
    if (it == routines().end())
        return false;
    // An exception from the routine passes through to the caller.
    it->second(context);
    return true;
}

void StartupSteps::clear(StartupStep step)
{
    routines().erase(step);
}

void StartupSteps::clearAll()
{
    routines().clear();
}
