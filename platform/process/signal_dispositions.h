#pragma once

// The signals one part of the program has taken over, each with the
// disposition found before it: that one's handler still runs after ours, and
// it goes back in place when the part lets go. What a handler reads here is
// plain data, set up before the signal could come. A part takes over a few
// signals and keeps room for just those, side by side, so the pages a
// taking over writes are few.

#include <array>
#include <csignal>
#include <cstddef>
#include <span>

namespace platform::process {

[[nodiscard]] bool IsDefaultDisposition(const struct sigaction& disposition);
[[nodiscard]] bool IsIgnoredDisposition(const struct sigaction& disposition);

// What signalNumber does now; nothing is changed. False when it cannot be asked.
bool CurrentDisposition(int signalNumber, struct sigaction& disposition);

// One place of a part's room: a signal taken over and what was found.
struct HeldSignal {
    int signalNumber = 0;  // 0: a free place
    bool held = false;
    struct sigaction previous {};
};

// The room for count different signals, as a part keeps it.
template <std::size_t count>
using HeldSignals = std::array<HeldSignal, count>;

class SignalDispositions {
  public:
    // Signal numbers are 1 to kSlots - 1.
    static constexpr int kSlots = 65;

    // Works in room, the part's own, which outlives it.
    explicit constexpr SignalDispositions(std::span<HeldSignal> room) : held_(room) {}
    SignalDispositions(const SignalDispositions&) = delete;
    SignalDispositions& operator=(const SignalDispositions&) = delete;

    // Puts ours in place and keeps what was there (a signal held already
    // keeps what was found before); false when it cannot, as many other
    // signals as there is room for having been taken over.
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
    using Held = HeldSignal;
    static bool InRange(int signalNumber) { return signalNumber > 0 && signalNumber < kSlots; }
    // The place kept for signalNumber; nullptr when it was never taken over.
    [[nodiscard]] const Held* Find(int signalNumber) const;
    Held* Find(int signalNumber);

    std::span<Held> held_;
};

}  // namespace platform::process
