#pragma once

// What reads like an advertisement of another board (a phone number, or
// "call" or "ring" with several digits) is not refused but rewritten into a
// rebuke naming the caller, signed "MoRDaX" in red.

#include <cstddef>
#include <string_view>

#include "kit/text/counted_string.h"
#include "wall/wall_entry.h"

namespace wall {

inline constexpr std::string_view kRebuke = "NO FUCKING BOARD ADVERTISMENTS!!!!!";
inline constexpr std::string_view kRebukeHandle = "MoRDaX";
inline constexpr std::string_view kRebukeColour = "@X0F@X04";

// Digits "0" to "9" in the comment.
std::size_t DigitCount(std::string_view comment);
// The n-th digit of the comment (n from 1), or 0 when it has fewer.
char NthDigit(std::string_view comment, std::size_t n);

bool IsAdvertisement(std::string_view comment);

// Rewrites entry into the rebuke when its comment is an advertisement.
// copyPrefix: the caller's real handle and ": ", which opens the rebuke.
void FilterContribution(WallEntry& entry, const kit::Text& copyPrefix);

}  // namespace wall
