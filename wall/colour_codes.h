#pragma once

// Colour numbers 1 to 15, their keys, names and code texts, and the rule that
// turns the key a caller typed for a colour into the colour stored.

#include <optional>
#include <string_view>

#include "kit/text/counted_string.h"
#include "wall/wall_settings.h"

namespace wall {

// "blue" to "lightwhite" for 1 to 15; empty for any other number.
std::string_view ColourName(int number);

// "@X0F@X0" and the number as one upper-case hexadecimal digit: bright white
// on black first, then the colour on black.
ColourSetting ColourCodeText(int number);

// The colour number a key character stands for: "1" to "9" and "A" to "F";
// 0 for every other character, lower-case letters included.
int KeyColourNumber(char key);

// The code text of colour number from its decimal text, "@X0F@X0" and the
// text cut to 8 characters, then the hexadecimal digit for 10 to 15.
ColourSetting MakeColourCodes(int number);

// What the colour rule makes of one answer.
struct ColourChoice {
    ColourSetting code;           // the colour stored
    bool emptyAnswer = false;     // the echoed blank is erased, the name line shown at once
    std::optional<int> nameLine;  // the colour whose name line shows, if any (never two)
};

// answer: the key typed (empty for Enter alone). A key that is no colour
// falls back to defaultColour; the default's 8th character is stored in upper
// case, as the colour codes read only upper-case text colours.
ColourChoice ApplyColourRule(const kit::Text& answer, const ColourSetting& defaultColour);

}  // namespace wall
