#include "platform/held_output.h"

#include <vector>

namespace platform {
namespace {

std::vector<std::function<void()>>& Senders() {
    static std::vector<std::function<void()>> senders;
    return senders;
}

}  // namespace

void HoldOutput(std::function<void()> send) {
    Senders().push_back(std::move(send));
}

void SendHeldOutput() {
    for (const std::function<void()>& send : Senders()) {
        send();
    }
}

}  // namespace platform
