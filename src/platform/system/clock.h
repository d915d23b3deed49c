#pragma once
// "Today" and "now" for the whole program. Tests fix the clock so that every
// date the program computes or prints is known in advance.

#include <QDate>
#include <QDateTime>

namespace platform
{

class Clock
{
public:
    static QDateTime now();
    static QDate today();

    // From now on the clock answers this moment, until reset().
    static void setFixed(const QDateTime &moment);
    static void reset();
};

} // namespace platform
