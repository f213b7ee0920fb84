#pragma once

// The local clock and calendar, and the delay. Everything that reads the time
// or waits goes through the Clock its session holds, which tests replace.

#include <chrono>

namespace platform::process {

struct LocalTime {
    int year = 1980;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
    virtual void Delay(std::chrono::milliseconds duration) = 0;
};

// The system's local time; its Delay sends the lines' held output, then
// sleeps. It holds no state, so one object serves every session.
Clock& SystemClock();

}  // namespace platform::process
