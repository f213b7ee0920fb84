#pragma once

// A terminal's modes as they were found, kept to be given back once, by
// whoever comes first: the owner letting go, the program's end, or a signal
// that ends the program. Every kept terminal is on one list a signal
// handler can walk, so an end by signal gives back each of them (the
// sysop's console and the caller's line alike), not only the one whose
// handler happens to run.

#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace platform::process {

class SavedTerminalModes {
  public:
    static constexpr std::size_t kLeavingCapacity = 512;

    SavedTerminalModes() = default;
    ~SavedTerminalModes();
    SavedTerminalModes(const SavedTerminalModes&) = delete;
    SavedTerminalModes& operator=(const SavedTerminalModes&) = delete;

    // Keeps fd's modes; false, and nothing kept, when fd is no terminal.
    bool Save(int fd);
    // Bytes written to output, before the modes go back, by the give-back
    // (the console's way back to its ordinary screen); false when they do not
    // fit, and none are kept.
    bool SetLeavingBytes(int output, std::string_view bytes);
    [[nodiscard]] const termios& Modes() const { return modes_; }
    [[nodiscard]] int Descriptor() const { return fd_; }
    // Writes the leaving bytes and sets the kept modes again (when: TCSANOW,
    // TCSAFLUSH), the first time only. Async-signal-safe.
    void GiveBack(int when);

  private:
    int fd_ = -1;
    termios modes_{};
    int leavingOutput_ = -1;
    std::array<char, kLeavingCapacity> leaving_{};
    std::size_t leavingLength_ = 0;
    std::atomic<bool> active_{false};
};

// Gives every terminal kept and not given back yet its modes back, now
// (TCSANOW). For a signal that ends the program. Async-signal-safe.
void GiveBackEveryTerminal();

}  // namespace platform::process
