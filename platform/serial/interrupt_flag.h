#pragma once

// The virtual PC's interrupt flag. The foreground clears it (cli) around a
// few register accesses many times a line, so its pair costs one
// interlocked store and nothing else while no interrupt is being raised;
// the reader threads that raise interrupts pay the rest. Either side holds
// the other off exactly as a lock would: while the foreground has it
// cleared, no interrupt thread does, and the other way round.

#include <atomic>
#include <mutex>

namespace platform::serial {

class InterruptFlag {
  public:
    // The thread that runs the program (or a test): returns with interrupts
    // off. Inline: a driver clears and sets the flag around every FIFO it fills.
    void ClearForForeground() {
        if (foreground_.exchange(true)) {
            WaitForOtherForeground();
        }
        if (interrupt_.load()) {
            WaitForInterruptEnd();
        }
    }
    void SetForForeground() { foreground_.store(false, std::memory_order_release); }
    // A thread that raises interrupts: returns once no foreground has them
    // off and no other interrupt thread holds them.
    void ClearForInterrupt();
    void SetForInterrupt();

  private:
    // The slow parts of ClearForForeground: another foreground thread holds
    // the flag (returns once this one does), or an interrupt is being served.
    void WaitForOtherForeground();
    void WaitForInterruptEnd();

    // Each side raises its own before it looks at the other's (sequentially
    // consistent, so both cannot miss each other); the interrupt side backs
    // off when it finds the foreground's up, so the foreground never waits
    // for more than an interrupt's entry or its end.
    std::atomic<bool> foreground_{false};
    std::atomic<bool> interrupt_{false};
    std::mutex interruptThreads_;
};

}  // namespace platform::serial
