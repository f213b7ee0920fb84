#pragma once

// Which signals end the door, and how: the one list the console's handlers
// and the lines follow.
//
// - Answered (kAnsweredEndSignals: SIGHUP, SIGTERM, SIGINT, SIGQUIT): the
//   board, the line or the terminal asking the door to end. The door must
//   still leave its node record behind and the sysop a working terminal, and
//   a signal handler can do neither in the ordinary way. So the first such
//   signal is only noted: the door's waits see it (PendingEndSignal, or its
//   wake source raised) and end the session in the ordinary way. Should the
//   program not do so in time (a second end signal, or kEndSignalGrace gone
//   by), the handler ends it itself: it writes the last-word file, gives every
//   terminal its modes back and lets the signal take its course.
// - At once (kAtOnceEndSignals: SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, and a
//   SIGALRM the door did not ask for): the program ends at once, as their
//   default does, but through that same last word and give-back.
// - Faults (SIGSEGV and the like): the console's handler gives the
//   terminals back before the fault takes its course.
// - SIGPIPE ends nothing: it is ignored from the start, so a write to a reader
//   that has gone fails (EPIPE) and its writer answers that as any failed
//   write (on a line: the caller is gone).
//
// Take the signals over first thing: a signal that comes before is the
// system's to handle, and ends the door without its node record.

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/process/wake_source.h"

namespace platform::process {

inline constexpr std::array kAnsweredEndSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
inline constexpr std::array kAtOnceEndSignals = {SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

inline constexpr std::chrono::seconds kEndSignalGrace{5};

// The end signal a terminal or line sends when it hangs up.
inline constexpr int kHangupSignal = SIGHUP;

// Takes the end signals over (an ignored one stays ignored), SIGALRM for the
// grace period, and ignores SIGPIPE. A second call changes nothing.
void CatchEndSignals();

// Puts back the dispositions CatchEndSignals found; SIGPIPE stays ignored to
// the program's last write.
void ReleaseEndSignals();

// A write to a pipe or socket whose reader has gone fails instead of ending
// the program.
void IgnoreBrokenPipes();

// The end signal that came and was not answered yet; 0 when none.
[[nodiscard]] int PendingEndSignal();

// Takes back a pending signalNumber the program decided is no end after all
// (the grace period stops); another pending signal stays.
void DismissEndSignal(int signalNumber);

// Raised once an end signal came; none when the signals are not caught.
[[nodiscard]] WakeSource EndSignalWakes();

// What the handler writes when it ends the program itself.
class LastWord {
  public:
    LastWord() = default;
    LastWord(const LastWord&) = delete;
    LastWord& operator=(const LastWord&) = delete;
    // A word that goes is no longer written: the handler never reads it freed.
    virtual ~LastWord();
    // Fills buffer with the file's contents and answers their length. Runs
    // inside a signal handler: it may only read and copy plain memory.
    virtual std::size_t Fill(std::span<std::uint8_t> buffer) const = 0;
};
inline constexpr std::size_t kLastWordCapacity = 1024;

// The file the handler writes when it ends the program itself (the name is
// resolved now, while that is still safe); word nullptr: no file. The word
// must stay in place until another call replaces it.
void SetLastWordFile(std::string_view dosName, const LastWord* word);

}  // namespace platform::process
