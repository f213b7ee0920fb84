#pragma once

// The signals one part of the program has taken over, each with the
// disposition found before it: that one's handler still runs after ours, and
// it goes back in place when the part lets go. What a handler reads here is
// plain data, set up before the signal could come. A part takes over a few
// signals: only those have room, side by side, so the pages a taking over
// writes are few.

#include <array>
#include <csignal>
#include <cstddef>

namespace platform::process {

[[nodiscard]] bool IsDefaultDisposition(const struct sigaction& disposition);
[[nodiscard]] bool IsIgnoredDisposition(const struct sigaction& disposition);

// What signalNumber does now; nothing is changed. False when it cannot be asked.
bool CurrentDisposition(int signalNumber, struct sigaction& disposition);

class SignalDispositions {
  public:
    // Signal numbers are 1 to kSlots - 1.
    static constexpr int kSlots = 65;
    // Different signals one part takes over.
    static constexpr std::size_t kCapacity = 24;

    // Puts ours in place and keeps what was there (a signal held already
    // keeps what was found before); false when it cannot, kCapacity other
    // signals having been taken over.
    bool TakeOver(int signalNumber, const struct sigaction& ours);
    [[nodiscard]] bool Holds(int signalNumber) const;
    // The disposition found when signalNumber was last taken over (also
    // once given back); the default when it never was.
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
    struct Held {
        int signalNumber = 0;  // 0: a free place
        bool held = false;
        struct sigaction previous {};
    };
    static bool InRange(int signalNumber) { return signalNumber > 0 && signalNumber < kSlots; }
    // The place kept for signalNumber; nullptr when it was never taken over.
    [[nodiscard]] const Held* Find(int signalNumber) const;
    Held* Find(int signalNumber);

    std::array<Held, kCapacity> held_{};
};

}  // namespace platform::process
