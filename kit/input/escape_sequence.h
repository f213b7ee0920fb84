#pragma once

#include <cstdint>

namespace kit::input {

// A caller's terminal sends its function and editing keys as ESC [, then
// parameter bytes (digits, ';' ...), then one final byte: F5 is ESC [ 1 5 ~,
// Home ESC [ 1 ~, an arrow ESC [ A. The parameters belong to the key too.
// xterm sends F1-F4, and arrows, Home and End in application mode, as
// ESC O and one final byte (ESC O P, ESC O A, ESC O H); the Linux console
// its F1-F5 as ESC [ [ A to E.
constexpr std::uint8_t kSequenceIntroducer = '[';
constexpr std::uint8_t kSingleShiftIntroducer = 'O';
// After ESC [: the Linux console's function keys, one final byte follows.
constexpr std::uint8_t kConsoleFunctionKey = '[';

constexpr bool IsSequenceParameter(std::uint8_t key) {
    return key >= 0x20 && key <= 0x3F;
}

// A terminal's longest key sequence has a handful of parameters; a caller who
// types digits after ESC [ without end gets them back as keys after this many.
constexpr int kMaxSequenceParameters = 16;

}  // namespace kit::input
