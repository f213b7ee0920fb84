#include "kit/input/key_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "platform/process/end_signals.h"
#include "tests/unit/input/input_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using input_test::InputTest;
using SteadyClock = std::chrono::steady_clock;

// The idle wait itself, not the tests' timeline: it must return at once for
// input that is already there, and otherwise sleep to the next clock minute.
class IdleWaitTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        door.console.idleWait = nullptr;  // the console's own wait, not the timeline
        ASSERT_EQ(::pipe(pipe_.data()), 0);
    }
    void TearDown() override {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        InputTest::TearDown();
    }

    std::chrono::milliseconds Timed(void (*wait)(Door& door)) {
        const auto start = SteadyClock::now();
        wait(door);
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
    }

    std::array<int, 2> pipe_{-1, -1};
};

TEST_F(IdleWaitTest, WakesAtOnceForTheCallersInput) {
    port.descriptor = pipe_[0];
    ASSERT_EQ(::write(pipe_[1], "x", 1), 1);
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});  // a whole second to sleep
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
}

TEST_F(IdleWaitTest, WakesAtOnceForALocalKey) {
    Press("k");
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
}

TEST_F(IdleWaitTest, SleepsUntilTheNextClockMinuteWhenNothingComes) {
    port.descriptor = pipe_[0];
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 59, 850});
    const auto slept = Timed(WaitForInputOrTimeout);
    EXPECT_GE(slept.count(), 140);
    EXPECT_LT(slept.count(), 900);
}

TEST_F(IdleWaitTest, TheNextClockMinuteIsWhatTheChecksWaitFor) {
    struct Case {
        int second, millisecond;
        long expected;
    };
    for (const Case c :
         {Case{0, 0, 60000}, Case{0, 1, 59999}, Case{30, 500, 29500}, Case{59, 999, 1}}) {
        clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, c.second, c.millisecond});
        EXPECT_EQ(UntilTheNextClockMinute(door.session).count(), c.expected)
            << c.second << "." << c.millisecond;
    }
}

TEST_F(IdleWaitTest, APortWithoutADescriptorIsLookedAtAgainSoon) {
    port.descriptor = -1;
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
}

TEST_F(IdleWaitTest, AWaitingKeyIsReturnedWithoutAnIdlePass) {
    port.Type("p");
    EXPECT_EQ(WaitKey(door), 'p');
    EXPECT_EQ(State().lastKeySource, 2);
}

}  // namespace
