#pragma once

// What the sysop's terminal can do and what its keys send, asked of the
// terminfo database. This is the one place that talks to terminfo.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A byte sequence of the terminal and the PC scan code of the key it stands for.
struct KeySequence {
    std::string bytes;
    std::uint8_t scanCode = 0;
    bool operator==(const KeySequence&) const = default;
};

struct TerminalDescription {
    bool known = false;  // the terminal was found in the terminfo database
    bool canPlaceCursor = true;
    int colours = 8;
    std::string enterAlternateScreen;  // empty when the terminal has none
    std::string exitAlternateScreen;
    std::string hideCursor;
    std::string showCursor;
    std::string autoMarginsOff;
    std::string autoMarginsOn;
    std::vector<KeySequence> keys;  // terminfo's first, then the xterm-like fallbacks
};

// The PC scan codes of the keys the door cares about.
namespace scan {
constexpr std::uint8_t kF1 = 59;       // F1..F10: 59..68
constexpr std::uint8_t kShiftF1 = 84;  // Shift-F1..F10: 84..93
constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10: 94..103
constexpr std::uint8_t kAlt1 = 120;    // Alt-1..Alt-9, Alt-0: 120..129
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kAltX = 45;
}  // namespace scan

// Sequences and capabilities of an xterm-like terminal: what is used when the
// database lacks an entry or a key.
TerminalDescription XtermDescription();

// Looks up terminalName (the TERM value) in the terminfo database, for the
// terminal on descriptor fd. A terminal the database does not know gets the
// xterm-like description with known = false.
TerminalDescription DescribeTerminal(const std::string& terminalName, int fd);

// Adds the fallback keys whose byte sequence is not already taken.
void AddMissingKeys(std::vector<KeySequence>& keys, const std::vector<KeySequence>& fallbacks);

}  // namespace platform
