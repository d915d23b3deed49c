/*
 * Gives the local date and time as a count of days, read from the system clock or from a
 * replacement function. One mutex covers both the swap of that function and its use.
 */
#include "tables/storage/table_clock.h"

#include <mutex>
#include <sys/time.h>

namespace storage
{

namespace
{

std::mutex ClockMutex;
std::function<std::time_t()> FixedClock;

constexpr double SecondsPerDay = 86400.0;
// Days from 1899-12-30 to 1970-01-01.
constexpr double UnixEpochDays = 25569.0;

} // namespace

void SetTableFilesClock(std::function<std::time_t()> Clock)
{
    std::lock_guard guard(ClockMutex);
    FixedClock = std::move(Clock);
}

double TableFilesNow()
{
    std::time_t seconds = 0;
    long microseconds = 0;
    {
        std::lock_guard guard(ClockMutex);
        if (FixedClock) {
            // Runs with the mutex held, so the replacement must not call back into either function
            // here.
            seconds = FixedClock();
        } else {
            timeval now{};
            gettimeofday(&now, nullptr);
            seconds = now.tv_sec;
            microseconds = now.tv_usec;
        }
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock time, as the Windows program read it.
    const double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
    // Noon on 2 January 1970 local time gives 25569 + 1.5 = 25570.5.
    return UnixEpochDays + (localSeconds + microseconds / 1e6) / SecondsPerDay;
}

} // namespace storage
