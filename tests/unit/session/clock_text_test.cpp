#include "kit/session/clock_text.h"

#include <gtest/gtest.h>

#include <chrono>

#include "kit/session/session.h"
#include "tests/support/fake_clock.h"

using namespace kit::text;
using namespace kit::session;

namespace {

TEST(ClockText, ReadsTheSessionsClock) {
    door_test::FakeClock clock({2005, 7, 4, 9, 5, 3, 999});
    Session session;
    session.clock = &clock;
    EXPECT_EQ(TimeText(session).str(), "09:05:03");
    EXPECT_EQ(DateText(session).str(), "07-04-05");
    EXPECT_EQ(ClockText(session).str(), "09:05");
}

TEST(ClockText, ASessionReadsTheSystemClockUntilGivenAnother) {
    const Session session;
    EXPECT_EQ(session.clock, &platform::process::SystemClock());
}

TEST(ClockText, FollowsTheClockAsItMoves) {
    door_test::FakeClock clock({1999, 12, 31, 23, 59, 58, 0});
    Session session;
    session.clock = &clock;
    EXPECT_EQ(TimeText(session).str(), "23:59:58");
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(TimeText(session).str(), "23:59:59");
    EXPECT_EQ(ClockText(session).str(), "23:59");
    EXPECT_EQ(DateText(session).str(), "12-31-99");
    clock.Set({2000, 1, 1, 0, 0, 5, 0});
    EXPECT_EQ(TimeText(session).str(), "00:00:05");
    EXPECT_EQ(ClockText(session).str(), "00:00");
    EXPECT_EQ(DateText(session).str(), "01-01-00");
}

}  // namespace
