#pragma once

// The local clock and calendar, and the delay. Everything that reads the time
// or waits goes through the current Clock, which tests replace.

#include <chrono>

namespace platform {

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

// The clock in use: the system's local time unless a test set another.
Clock& CurrentClock();
// Makes clock the current one; nullptr goes back to the system clock.
void UseClock(Clock* clock);

inline LocalTime Now() { return CurrentClock().Now(); }
inline void Delay(std::chrono::milliseconds duration) { CurrentClock().Delay(duration); }

}  // namespace platform
