#pragma once

// The signals one part of the program has taken over, each with the
// disposition found before it: that one's handler still runs after ours, and
// it goes back in place when the part lets go. What a handler reads here is
// plain data, set up before the signal could come.

#include <array>
#include <csignal>

namespace platform::process {

[[nodiscard]] bool IsDefaultDisposition(const struct sigaction& disposition);
[[nodiscard]] bool IsIgnoredDisposition(const struct sigaction& disposition);

// What signalNumber does now; nothing is changed. False when it cannot be asked.
bool CurrentDisposition(int signalNumber, struct sigaction& disposition);

class SignalDispositions {
  public:
    static constexpr int kSlots = 65;

    // Puts ours in place and keeps what was there; false when it cannot.
    bool TakeOver(int signalNumber, const struct sigaction& ours);
    [[nodiscard]] bool Holds(int signalNumber) const;
    // The disposition found when signalNumber was taken over.
    [[nodiscard]] const struct sigaction& Previous(int signalNumber) const;
    // Puts the disposition found back in place. Async-signal-safe.
    void GiveBack(int signalNumber);
    // Lets go of signalNumber without touching its disposition (someone
    // else has changed it since).
    void Forget(int signalNumber);

    // Runs the handler found before, when it was one (neither the default
    // nor ignore); false when there was none. Async-signal-safe.
    bool CallPrevious(int signalNumber, siginfo_t* info, void* context) const;

  private:
    static bool InRange(int signalNumber) { return signalNumber > 0 && signalNumber < kSlots; }
    std::array<struct sigaction, kSlots> previous_{};
    std::array<bool, kSlots> held_{};
};

}  // namespace platform::process
