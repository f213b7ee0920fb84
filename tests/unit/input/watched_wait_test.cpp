#include "kit/input/watched_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/process/end_signals.h"
#include "tests/unit/input/input_fixture.h"

using namespace kit::input;

namespace {

using input_test::InputTest;
using ::testing::AllOf;
using ::testing::HasSubstr;

std::string Reason(std::string_view reason) {
    return std::string(input_test::kBullet) + std::string(reason);
}

TEST_F(InputTest, AWatchedWaitAsksAgainUntilItIsAnswered) {
    int asked = 0;
    EXPECT_TRUE(DoorWaitWatched(
        door, [&] { return ++asked == 3; }, std::chrono::seconds(30)));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(clock.delayed(), 2 * kWatchedWaitRetry);
    EXPECT_EQ(port.sent, "");
}

TEST_F(InputTest, AWatchedWaitGivesUpWhenItsPatienceIsGone) {
    clock.SetTime(23, 59, 50);  // across midnight as well
    int asked = 0;
    EXPECT_FALSE(DoorWaitWatched(
        door, [&] { return ++asked < 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(30));
    EXPECT_EQ(input_test::ClockNow(clock), "00:00:20");
    EXPECT_EQ(asked, 30 * 1000 / kWatchedWaitRetry.count() + 1);
}

// Something that stops the clock cannot hold the door: the time slept counts.
TEST_F(InputTest, AWatchedWaitOnAClockThatStandsStillStillEnds) {
    struct StillClock final : platform::process::Clock {
        platform::process::LocalTime Now() override { return {2026, 1, 1, 12, 0, 0, 0}; }
        void Delay(std::chrono::milliseconds duration) override { slept += duration; }
        std::chrono::milliseconds slept{0};
    } still;
    door.session.clock = &still;
    EXPECT_FALSE(DoorWaitWatched(
        door, [] { return false; }, std::chrono::seconds(2)));
    EXPECT_EQ(still.slept, std::chrono::seconds(2));
}

struct WatchedEndCase {
    const char* name;
    const char* reason;
};

void PrintTo(const WatchedEndCase& c, std::ostream* os) {
    *os << c.name;
}

class WatchedWaitEnds : public InputTest, public ::testing::WithParamInterface<WatchedEndCase> {};

// What ends the session at a prompt ends it in a watched wait, a few seconds in.
TEST_P(WatchedWaitEnds, AsAtAnyPrompt) {
    const std::string which = GetParam().name;
    State().timeLeftAtStart = 3 * 3600;
    const auto body = [&] {
        ReportAtEnd();
        platform::process::CatchEndSignals();
        int asked = 0;
        DoorWaitWatched(
            door,
            [&] {
                if (++asked == 40) {  // two seconds in
                    if (which == "LostCarrier") {
                        port.carrier = false;
                    } else if (which == "TimeUp") {
                        State().timeLeftAtStart = 0;
                    } else {
                        ::raise(SIGTERM);
                    }
                }
                return false;
            },
            std::chrono::seconds(30));
        std::fputs("the wait returned\n", stderr);
        std::_Exit(7);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("ended at 12:00:01\n"), HasSubstr(Reason(GetParam().reason))));
}

INSTANTIATE_TEST_SUITE_P(Ends, WatchedWaitEnds,
                         ::testing::Values(WatchedEndCase{"LostCarrier", "Lost carrier"},
                                           WatchedEndCase{"TimeUp", "Usertime expired"},
                                           WatchedEndCase{"Terminate", "Forced logoff"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Without a session (the wall tool, a test of the store) only the patience counts.
TEST(WatchedWait, WithoutASessionOnlyThePatienceCounts) {
    kit::output::Door door;
    door_test::FakeClock clock;
    door.session.clock = &clock;
    EXPECT_FALSE(DoorWaitWatched(
        door, [] { return false; }, std::chrono::seconds(1)));
    EXPECT_EQ(clock.delayed(), std::chrono::seconds(1));
}

}  // namespace
