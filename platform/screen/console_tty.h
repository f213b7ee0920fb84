#pragma once

// The sysop's terminal as a device: which one it is, raw mode and the
// alternate screen while the door runs, and the terminal's modes and the
// signal dispositions given back on every end, a fatal signal included.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/process/wake_source.h"
#include "platform/screen/terminfo.h"

namespace platform::screen {

// The serial layer calls this when the caller is on the door's stdin/stdout:
// from then on the console leaves them alone (a console already drawing on
// them gives the terminal back and goes headless).
void ConsoleMustNotUseStdio();
[[nodiscard]] bool StdioBelongsToCaller();

enum class ConsoleDevice { kNone, kStdio, kPath };

struct ConsoleChoice {
    ConsoleDevice device = ConsoleDevice::kNone;
    std::string path;  // for kPath
    bool operator==(const ConsoleChoice&) const = default;
};

// desireConsole is DESIRE_CONSOLE (empty when unset): a tty path, or "none"
// for no console. Unset, the door's own stdin/stdout serve when both are
// terminals and the caller is not on them.
ConsoleChoice ChooseConsole(std::string_view desireConsole, bool stdioIsTerminal, bool stdioTaken);
// The choice for this process: its environment and descriptors.
ConsoleChoice ChooseConsoleForProcess();

struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

// An open sysop terminal. At most one exists at a time: the signal handlers
// restore the terminal of the one that is open.
class ConsoleTty {
  public:
    // Takes the terminal over (raw mode, alternate screen, signal handlers,
    // closing lines); nullptr when the choice is none or the device is no
    // usable terminal.
    static std::unique_ptr<ConsoleTty> Open(const ConsoleChoice& choice);
    ~ConsoleTty();
    ConsoleTty(const ConsoleTty&) = delete;
    ConsoleTty& operator=(const ConsoleTty&) = delete;

    [[nodiscard]] const TerminalDescription& Description() const { return description_; }
    [[nodiscard]] bool Utf8Input() const { return utf8Input_; }
    [[nodiscard]] bool UsesStdio() const { return usesStdio_; }
    [[nodiscard]] int InputDescriptor() const { return input_; }
    // Raised by a resize of the terminal (SIGWINCH).
    [[nodiscard]] process::WakeSource ResizeWakes() const;
    // True once for each run of resizes since the last call.
    bool TakeResize();
    [[nodiscard]] TerminalSize Size() const;

    // Writes all of bytes; false (and Gone) when the terminal went away.
    bool Write(std::string_view bytes);
    // Reads what the terminal has without waiting; 0 when nothing. A hung-up
    // terminal reads nothing and is Gone from then on.
    std::size_t ReadAvailable(std::span<std::uint8_t> buffer);
    [[nodiscard]] bool Gone() const { return gone_; }

    // Gives the terminal back: original modes, ordinary screen, cursor shown,
    // original signal dispositions. Runs once; the closing lines still reach
    // the terminal afterwards.
    void GiveBack();

  private:
    ConsoleTty() = default;
    void KeepClosingLinesOnThisTerminal();

    int input_ = -1;
    int output_ = -1;
    bool ownsDescriptor_ = false;
    bool usesStdio_ = false;
    bool utf8Input_ = true;
    bool gone_ = false;
    TerminalDescription description_;
};

}  // namespace platform::screen
