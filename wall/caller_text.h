#pragma once

// What a caller puts on the wall is shown to every later caller, so it may
// carry nothing the print routines act on: no "@" (codes and macros such as
// "@HANGUP@") and no byte below 32 or 127 (0x01 pauses, 0x0C clears a screen,
// ESC starts a sequence). Code page 437 characters from 128 up stay.

#include <string_view>

#include "kit/text/counted_string.h"

namespace wall {

// The text without any "@", control byte or 127; the rest in its order.
template <std::size_t N>
kit::CountedString<N> CleanCallerText(const kit::CountedString<N>& text) {
    kit::CountedString<N> clean;
    for (const char c : text.view()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '@' && byte >= 32 && byte != 127) {
            clean.Append(c);
        }
    }
    return clean;
}

// Only the whole "@X" colour codes of text (with two hexadecimal digits):
// the colour fields of a row read from the wall file can then do nothing
// but colour it.
kit::Text ColourCodesOnly(std::string_view text);

}  // namespace wall
