#pragma once

// Where the pause prompts get the caller's answer. The key and line input
// sit above the output layer, so they install themselves here at start-up;
// until then a key reads as Enter (13) and a line as empty, so no prompt
// can hang.

#include <cstdint>

#include "kit/text/counted_string.h"

struct KeySource {
    // One key, as DoorGetKey answers it.
    std::uint8_t (*getKey)() = nullptr;
    // One edited line of at most maxLength characters, as DoorReadLine answers it.
    Text (*readLine)(std::uint8_t maxLength) = nullptr;
};

// Puts source in place; an empty member keeps its default.
void UseKeySource(const KeySource& source);
// Back to the defaults (Enter and the empty line).
void ResetKeySource();

// The key and the line as the pause prompts read them.
std::uint8_t SourceGetKey();
Text SourceReadLine(std::uint8_t maxLength);
