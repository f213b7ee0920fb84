#pragma once

// A clock for tests: it shows a set time and moves only when told, or when
// the code under test delays. A test puts it in the session it drives.

#include "platform/process/clock.h"

namespace door_test {

class FakeClock final : public platform::process::Clock {
  public:
    FakeClock() = default;
    explicit FakeClock(platform::process::LocalTime start) : now_(start) {}
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    platform::process::LocalTime Now() override { return now_; }
    void Delay(std::chrono::milliseconds duration) override { Advance(duration); }

    void Set(platform::process::LocalTime time) { now_ = time; }
    void SetTime(int hour, int minute, int second) {
        now_.hour = hour;
        now_.minute = minute;
        now_.second = second;
        now_.millisecond = 0;
    }
    // Moves the time of day forward; the date follows across midnight.
    void Advance(std::chrono::milliseconds duration);
    [[nodiscard]] std::chrono::milliseconds delayed() const { return delayed_; }

  private:
    platform::process::LocalTime now_{2026, 12, 22, 12, 0, 0, 0};
    std::chrono::milliseconds delayed_{0};
};

}  // namespace door_test
