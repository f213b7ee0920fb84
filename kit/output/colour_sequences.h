#pragma once

// The ANSI sequence a colour code "@X" b f stands for: b the background and
// f the foreground colour number of the PC text screen (0 to F).

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::output {

// The longest sequence: ESC "[1;30" ";40;5" "m".
using ColourSequenceText = CountedString<12>;

// ESC, the foreground part, the background part, "m". The characters are
// bytes 0 to 255, or -1 where the text ended before the digit; a background
// digit is read in either case, a foreground digit in upper case only, and a
// character that is no digit counts as 7 in the background and 8 in the
// foreground.
ColourSequenceText ColourSequence(int background, int foreground);

// The PC attribute the same code gives a cell (background in the high
// nibble, its bit 7 blinking), by the same reading of the two characters.
std::uint8_t ColourCodeAttribute(int background, int foreground);

}  // namespace kit::output
