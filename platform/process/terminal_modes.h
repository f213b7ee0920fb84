#pragma once

// A terminal's modes as they were found, kept to be given back once, by
// whoever comes first: the owner letting go, the program's end, or a fatal
// signal's handler.

#include <termios.h>

#include <atomic>

namespace platform::process {

class SavedTerminalModes {
  public:
    // Keeps fd's modes; false, and nothing kept, when fd is no terminal.
    bool Save(int fd);
    [[nodiscard]] const termios& Modes() const { return modes_; }
    [[nodiscard]] int Descriptor() const { return fd_; }
    // Sets the kept modes again (when: TCSANOW, TCSAFLUSH), the first time
    // only. Async-signal-safe.
    void GiveBack(int when);

  private:
    int fd_ = -1;
    termios modes_{};
    std::atomic<bool> active_{false};
};

}  // namespace platform::process
