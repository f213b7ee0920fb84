#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/process/line_waits.h"
#include "platform/screen/local_console.h"

// The program's one wait for input: the key wait, the chats and the wait
// for a caller all sleep here, on the console's keyboard, the wake sources
// they hand it, the terminal's resizes and the key decoder's settling time.

namespace platform::screen {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The wait in whole milliseconds for poll, at most longest.
int PollMilliseconds(SteadyClock::duration wait, std::chrono::milliseconds longest) {
    if (wait <= SteadyClock::duration::zero()) {
        return 0;
    }
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait);
    return static_cast<int>(std::min(milliseconds, longest).count());
}

}  // namespace

InputWake LocalConsole::WaitForInput(std::chrono::milliseconds timeout,
                                     std::span<const process::WakeSource> sources) {
    process::SendHeldOutput();
    Flush();
    if (const auto longest = process::LongestLineSleep()) {
        timeout = std::min(timeout, *longest);
    }
    const auto deadline = SteadyClock::now() + timeout;
    std::vector<pollfd>& watched = watched_;
    while (true) {
        InputWake wake;
        if (KeyWaiting()) {
            wake.key = true;
            return wake;
        }
        watched.clear();
        for (const process::WakeSource& source : sources) {
            watched.push_back(pollfd{source.Descriptor(), POLLIN, 0});
        }
        if (tty_) {
            watched.push_back(pollfd{tty_->InputDescriptor(), POLLIN, 0});
            if (const process::WakeSource resize = tty_->ResizeWakes(); resize.Exists()) {
                watched.push_back(pollfd{resize.Descriptor(), POLLIN, 0});
            }
        }
        const auto now = SteadyClock::now();
        auto wait = deadline - now;
        if (decoder_) {
            if (const auto settle = decoder_->Deadline()) {
                wait = std::min(wait, *settle - now);
            }
        }
        const int result =
            ::poll(watched.data(), watched.size(), PollMilliseconds(wait, kLongestPoll));
        if (result < 0 && errno != EINTR) {
            return wake;
        }
        for (std::size_t i = 0; i < sources.size() && result > 0; ++i) {
            if (watched[i].revents != 0) {
                wake.ready.push_back(sources[i]);
            }
        }
        Pump();
        if (decoder_) {  // headless, a wake reads no clock on its way to the caller's key
            Settle(SteadyClock::now());
        }
        wake.key = HaveKey();
        if (!wake.TimedOut()) {
            return wake;
        }
        Flush();  // a resize redraws at once
        if (SteadyClock::now() >= deadline) {
            return wake;
        }
    }
}

}  // namespace platform::screen
