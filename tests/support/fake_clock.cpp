/*
 * Advances the shown time by turning it into milliseconds since midnight and splitting the sum
 * again.
 */
#include "tests/support/fake_clock.h"

namespace door_test {

void FakeClock::Advance(std::chrono::milliseconds duration) {
    delayed_ += duration;
    long long ms = now_.millisecond + 1000LL * (now_.second + 60LL * (now_.minute + 60LL * now_.hour));
    // 23:59:59.500 plus 1000 ms is 86400500 ms: one day more, and 500 ms left for 00:00:00.500.
    ms += duration.count();
    constexpr long long kDay = 24LL * 3600 * 1000;
    now_.day += static_cast<int>(ms / kDay);  // good enough for a test: no month roll-over
    ms %= kDay;
    now_.hour = static_cast<int>(ms / 3600000);
    now_.minute = static_cast<int>(ms / 60000 % 60);
    now_.second = static_cast<int>(ms / 1000 % 60);
    now_.millisecond = static_cast<int>(ms % 1000);
}

}  // namespace door_test
