#pragma once

// The local screen's ANSI terminal: everything shown to the caller is fed to
// it one character at a time, so the sysop sees what the caller sees. It
// collects escape sequences, carries out the few it knows (cursor moves,
// clearing, colours, saving and restoring the cursor) inside the local text
// window, and draws every other character. Whatever it cannot use is shown as
// text, never treated as an error.

#include <cstdint>
#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// The escape sequence collected so far: empty, ESC, or ESC "[" and digits and
// semicolons. Never more than 51 characters.
using EscapeBuffer = CountedString<51>;

struct TerminalState {
    EscapeBuffer escBuffer;
    std::uint8_t fgColour = 7;  // PC colour 0 to 7; intensity comes from boldOn
    std::uint8_t bgColour = 0;  // PC colour 0 to 7
    bool boldOn = false;
    bool blinkOn = false;
    bool reverseOn = false;
    std::int16_t savedRow = -1;  // ESC [ s; -1 = nothing saved
    std::int16_t savedCol = -1;
};

// Back to the start values (start-up does this first).
void ResetTerminalState(Door& door);

// The attribute a character is drawn in: foreground fgColour (+8 when bold),
// background bgColour, bit 7 when blinking; in reverse the two colours swap
// and the new background keeps its low three bits only.
std::uint8_t DisplayedAttribute(const TerminalState& state);

// One parameter of the sequence in buffer, read from the characters after
// ESC "[": absent when none of them is a digit; 0 for a leading ";" (which is
// taken off); else the value of one or two digits, taken off together with one
// ";" after them. Three digits make the whole sequence unusable: tooLong, and
// the buffer is left as it was.
struct EscapeParam {
    enum class Kind { absent, value, tooLong };
    Kind kind = Kind::absent;
    int value = 0;
};
EscapeParam NextParam(EscapeBuffer& buffer);

// Feeds one character to the terminal.
void TerminalPut(Door& door, char ch);
// Feeds every character of text in turn, as TerminalPut would; a run of
// characters that are drawn as they are goes onto the screen in one go.
void TerminalWrite(Door& door, std::string_view text);

// Clears the whole local screen, sets the text window and redraws the status
// rows when they are shown; the cursor ends at the window's top-left.
void ClearLocalScreen(Door& door);

// Prints on the local screen only (not to the port or the capture file),
// without the terminal: "@CLS@" clears the screen, "@X" and two characters set
// the colours (background 0-9/A-F, else 7, low three bits; foreground 0-9/A-F,
// else 3), every other character is written as it is in those colours. At most
// the first 254 characters are printed.
void LocalWrite(Door& door, const Text& text);

}  // namespace kit::output
