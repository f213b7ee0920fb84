#include "platform/process/clock.h"

#include <ctime>
#include <thread>

#include "platform/process/line_waits.h"

namespace platform::process {
namespace {

class LocalSystemClock final : public Clock {
  public:
    LocalTime Now() override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // The key wait asks several times a pass; the local time of one
        // second is worked out once (the zone's rules are the C library's,
        // read once anyway).
        thread_local std::time_t convertedSecond = -1;
        thread_local std::tm converted{};
        if (seconds != convertedSecond) {
            ::localtime_r(&seconds, &converted);
            convertedSecond = seconds;
        }
        const std::tm& parts = converted;
        const auto sinceEpoch = now.time_since_epoch();
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
        return LocalTime{parts.tm_year + 1900,    parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,           parts.tm_min,     parts.tm_sec,
                         static_cast<int>(millis)};
    }

    void Delay(std::chrono::milliseconds duration) override {
        SendHeldOutput();
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace

Clock& SystemClock() {
    static LocalSystemClock clock;
    return clock;
}

}  // namespace platform::process
