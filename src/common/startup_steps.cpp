/*
 * Holds one routine per start-up step, filled by other parts and run on request. A step without a
 * routine is skipped with false, so the caller can tell that nothing ran.
 */
#include "common/startup_steps.h"

#include <map>

namespace
{

std::map<StartupStep, StartupRoutine> &routines()
{
    static std::map<StartupStep, StartupRoutine> filled;
    return filled;
}

} // namespace

void StartupSteps::fill(StartupStep step, StartupRoutine routine)
{
    // Checked in debug builds only; otherwise the later routine replaces the earlier one.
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
    // Called in place in the map, so a routine must not clear its own step while it runs.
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
