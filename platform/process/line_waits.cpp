#include "platform/process/line_waits.h"

#include <atomic>
#include <vector>

namespace platform::process {
namespace {

constexpr std::chrono::milliseconds kModemLineLook{1000};

std::vector<std::function<void()>>& Senders() {
    static std::vector<std::function<void()>> senders;
    return senders;
}

std::atomic<bool> modemLinesWatched{false};

}  // namespace

void HoldOutput(std::function<void()> send) {
    Senders().push_back(std::move(send));
}

void SendHeldOutput() {
    for (const std::function<void()>& send : Senders()) {
        send();
    }
}

void WatchModemLines() {
    modemLinesWatched = true;
}

std::optional<std::chrono::milliseconds> LongestLineSleep() {
    if (modemLinesWatched.load()) {
        return kModemLineLook;
    }
    return std::nullopt;
}

}  // namespace platform::process
