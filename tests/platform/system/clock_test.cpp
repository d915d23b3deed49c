/*
 * Pins the program's clock to one moment, reads it back, then checks that a reset returns to real
 * time.
 */
#include "platform/system/clock.h"

#include <gtest/gtest.h>

using platform::Clock;

TEST(Clock, FixedMomentHoldsUntilReset)
{
    const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 30));
    Clock::setFixed(moment);
    EXPECT_EQ(Clock::now(), moment);
    EXPECT_EQ(Clock::today(), QDate(2024, 2, 29));
    Clock::reset();
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}
