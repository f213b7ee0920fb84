#include "kit/output/colour_sequences.h"

#include <array>
#include <string_view>

namespace kit::output {

namespace {

// PC colours 0 to 7 in ANSI order: blue and red change places.
constexpr std::array<char, 8> kAnsiColour{'0', '4', '2', '6', '1', '5', '3', '7'};

// The colour number of a hexadecimal digit, or -1.
int DigitValue(int c, bool lowerCaseToo) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (lowerCaseToo && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::uint8_t ColourCodeAttribute(int background, int foreground) {
    int back = DigitValue(background, true);
    if (back < 0) {
        back = 7;
    }
    int fore = DigitValue(foreground, false);
    if (fore < 0) {
        fore = 8;
    }
    return static_cast<std::uint8_t>(back << 4 | fore);
}

ColourSequenceText ColourSequence(int background, int foreground) {
    const std::uint8_t attribute = ColourCodeAttribute(background, foreground);
    const int back = attribute >> 4;
    const int fore = attribute & 0x0F;
    ColourSequenceText sequence;
    sequence.Append('\x1B');
    sequence.Append(fore >= 8 ? std::string_view("[1;3") : std::string_view("[0;3"));
    sequence.Append(kAnsiColour[static_cast<std::size_t>(fore & 7)]);
    sequence.Append(";4");
    sequence.Append(kAnsiColour[static_cast<std::size_t>(back & 7)]);
    if (back >= 8) {
        sequence.Append(";5");  // a bright background is shown blinking
    }
    sequence.Append('m');
    return sequence;
}

}  // namespace kit::output
