#pragma once

// Where the pause prompts get the caller's answer. The key and line input
// sit above the output layer, so they install themselves here at start-up;
// until then a key reads as Enter (13) and a line as empty, so no prompt
// can hang.

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// The console holds one; an empty member reads as Enter and the empty line.
struct KeySource {
    // One key, as DoorGetKey answers it.
    std::uint8_t (*getKey)(Door& door) = nullptr;
    // One edited line of at most maxLength characters, as DoorReadLine answers it.
    Text (*readLine)(Door& door, std::uint8_t maxLength) = nullptr;
};

// The key and the line as the pause prompts read them, through door's console.
std::uint8_t SourceGetKey(Door& door);
Text SourceReadLine(Door& door, std::uint8_t maxLength);

}  // namespace kit::output
