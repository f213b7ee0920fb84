// Dropping the "@X" colour codes from a text.

#include <cstddef>

#include "kit/text/text_functions.h"

namespace kit::text {

namespace {

// What the stripped text may hold: one line of the screen, short of its last column.
constexpr std::size_t kStrippedLimit = 79;
// "@", the letter X, a background and a foreground character.
constexpr std::size_t kCodeLength = 4;

bool StartsColourCode(const Text& text, std::size_t i) {
    return text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'X' || text[i + 1] == 'x');
}

}  // namespace

Text StripCodes(const Text& text) {
    Text result;
    std::size_t i = 0;
    while (i < text.size() && result.size() < kStrippedLimit) {
        if (StartsColourCode(text, i)) {
            if (i + kCodeLength > text.size()) {
                break;  // a code cut off by the end of the text ends the walk
            }
            i += kCodeLength;
            continue;
        }
        result.Append(text[i]);
        ++i;
    }
    return result;
}

}  // namespace kit::text
