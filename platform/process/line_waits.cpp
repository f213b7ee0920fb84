#include "platform/process/line_waits.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace platform::process {
namespace {

constexpr std::chrono::milliseconds kModemLineLook{1000};

struct Sender {
    std::uint64_t id = 0;
    std::function<void()> send;
};

// Every wait and the program's end reach the devices through here, from
// wherever they run, so the registry is the process's own.
std::vector<Sender>& Senders() {
    static std::vector<Sender> senders;
    return senders;
}

std::uint64_t lastSenderId = 0;

std::atomic<bool> modemLinesWatched{false};

}  // namespace

HeldOutput::HeldOutput(std::function<void()> send) : id_(++lastSenderId) {
    Senders().push_back(Sender{id_, std::move(send)});
}

HeldOutput::~HeldOutput() {
    Release();
}

HeldOutput::HeldOutput(HeldOutput&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

HeldOutput& HeldOutput::operator=(HeldOutput&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void HeldOutput::Release() {
    if (id_ == 0) {
        return;
    }
    std::vector<Sender>& senders = Senders();
    std::erase_if(senders, [this](const Sender& sender) { return sender.id == id_; });
    id_ = 0;
}

void SendHeldOutput() {
    for (const Sender& sender : Senders()) {
        sender.send();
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
