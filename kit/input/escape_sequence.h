#pragma once

#include <cstdint>

namespace kit::input {

// A caller's terminal sends its function and editing keys as ESC [, then
// parameter bytes (digits, ';' ...), then one final byte: F5 is ESC [ 1 5 ~,
// Home ESC [ 1 ~, an arrow ESC [ A. The parameters belong to the key too.
constexpr bool IsSequenceParameter(std::uint8_t key) {
    return key >= 0x20 && key <= 0x3F;
}

// A terminal's longest key sequence has a handful of parameters; a caller who
// types digits after ESC [ without end gets them back as keys after this many.
constexpr int kMaxSequenceParameters = 16;

}  // namespace kit::input
