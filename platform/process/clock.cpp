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
        std::tm parts{};
        ::localtime_r(&seconds, &parts);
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
