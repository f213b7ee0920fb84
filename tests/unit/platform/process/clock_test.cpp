#include "platform/process/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/process/line_waits.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A delay is a wait like any other: what the lines hold goes out as it
// begins (a modem's guard time runs after "+++" has left), not as it ends.
TEST(SystemClock, ADelaySendsWhatIsHeldBeforeItWaits) {
    std::optional<SteadyClock::time_point> sent;
    const platform::process::HeldOutput held([&sent] {
        if (!sent) {
            sent = SteadyClock::now();
        }
    });
    platform::process::SystemClock().Delay(std::chrono::milliseconds(300));
    const SteadyClock::time_point ended = SteadyClock::now();
    ASSERT_TRUE(sent) << "nothing was sent";
    // The whole delay lies between the send and the return.
    EXPECT_GE(ended - *sent, std::chrono::milliseconds(300));
}

}  // namespace
