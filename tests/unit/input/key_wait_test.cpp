#include "kit/input/key_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/process/end_signals.h"
#include "tests/support/descriptors.h"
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
        pipe_.emplace();
        ASSERT_TRUE(pipe_->ok());
    }
    void TearDown() override {
        pipe_.reset();
        InputTest::TearDown();
    }

    std::chrono::milliseconds Timed(void (*wait)(Door& door)) {
        const auto start = SteadyClock::now();
        wait(door);
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
    }

    std::optional<door_test::Pipe> pipe_;  // the caller's line, made in SetUp
};

TEST_F(IdleWaitTest, WakesAtOnceForTheCallersInput) {
    port.descriptor = pipe_->readEnd.get();
    ASSERT_EQ(pipe_->writeEnd.Write("x"), 1);
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});  // a whole second to sleep
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
}

TEST_F(IdleWaitTest, WakesAtOnceForALocalKey) {
    Press("k");
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
}

TEST_F(IdleWaitTest, SleepsUntilTheNextClockMinuteWhenNothingComes) {
    port.descriptor = pipe_->readEnd.get();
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

// A key taken in by the carrier's look, after the key's own look found
// nothing, wakes no descriptor: the pass must not sleep on it.
TEST_F(IdleWaitTest, InputTheDriverHoldsLeavesNoSleep) {
    port.descriptor = pipe_->readEnd.get();
    port.held = true;
    clock.Set(platform::process::LocalTime{2026, 12, 22, 12, 0, 0, 0});
    EXPECT_LT(Timed(WaitForInputOrTimeout).count(), 500);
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
