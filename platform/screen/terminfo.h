#pragma once

// What the sysop's terminal can do and what its keys send, asked of the
// terminfo database. This is the one place that talks to terminfo, whose
// library is loaded only when a console is made.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libraries/library_names.h"
#include "platform/screen/pc_keys.h"

namespace platform::screen {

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

// Sequences and capabilities of an xterm-like terminal: what is used when the
// database lacks an entry or a key.
TerminalDescription XtermDescription();

// Looks up terminalName (the TERM value) in the terminfo database, for the
// terminal on descriptor fd. A terminal the database does not know gets the
// xterm-like description with known = false; so does every terminal when
// the terminfo library (library) does not load, and then failure (when
// given) says why.
TerminalDescription DescribeTerminal(const std::string& terminalName, int fd,
                                     std::string* failure = nullptr,
                                     std::string_view library = kTerminfoLibrary);

// Adds the fallback keys whose byte sequence is not already taken.
void AddMissingKeys(std::vector<KeySequence>& keys, const std::vector<KeySequence>& fallbacks);

}  // namespace platform::screen
