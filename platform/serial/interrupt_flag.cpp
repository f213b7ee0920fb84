#include "platform/serial/interrupt_flag.h"

#include <chrono>
#include <thread>

namespace platform::serial {
namespace {

// A wait for the other side: a few looks straight on (its hold is usually a
// few register accesses), then the processor to others, then short sleeps
// (a foreground that is handing a full FIFO to a slow line).
template <typename Held>
void WaitWhile(Held held) {
    constexpr int kSpins = 256;
    constexpr int kYields = 64;
    constexpr std::chrono::microseconds kSleep{50};
    for (int look = 0; held(); ++look) {
        if (look < kSpins) {
            continue;
        }
        if (look < kSpins + kYields) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(kSleep);
        }
    }
}

}  // namespace

void InterruptFlag::WaitForOtherForeground() {
    // Another foreground thread (a test's) holds it: this one waits its turn.
    do {
        WaitWhile([this] { return foreground_.load(std::memory_order_relaxed); });
    } while (foreground_.exchange(true));
}

void InterruptFlag::WaitForInterruptEnd() {
    WaitWhile([this] { return interrupt_.load(); });
}

void InterruptFlag::ClearForInterrupt() {
    interruptThreads_.lock();
    for (;;) {
        interrupt_.store(true);
        if (!foreground_.load()) {
            return;
        }
        interrupt_.store(false);
        WaitWhile([this] { return foreground_.load(std::memory_order_relaxed); });
    }
}

void InterruptFlag::SetForInterrupt() {
    interrupt_.store(false, std::memory_order_release);
    interruptThreads_.unlock();
}

}  // namespace platform::serial
