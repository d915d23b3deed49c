/*
 * Keeps one optional moment shared by readers and setters: while it is empty the system clock
 * answers, otherwise the stored moment does.
 */
#include "platform/system/clock.h"

#include <optional>

namespace platform
{

namespace
{
std::optional<QDateTime> &fixedMoment()
{
    static std::optional<QDateTime> moment;
    return moment;
}
} // namespace

QDateTime Clock::now()
{
    return fixedMoment().value_or(QDateTime::currentDateTime());
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &moment)
{
    fixedMoment() = moment;
}

void Clock::reset()
{
    fixedMoment().reset();
}

} // namespace platform
