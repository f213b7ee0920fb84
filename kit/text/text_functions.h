#pragma once

// Pure functions on texts, numbers and clock values, used throughout the kit.
// Each takes its arguments by value and returns a new value; none keeps state.

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::text {

// A reading of the local clock and calendar, as the clock formats take it.
struct ClockReading {
    int year = 1980;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;
    int second = 0;
};

// The text without its last character when that is a backslash (only one is removed).
Text StripBackslash(const Text& text);
// The text with every "@X"/"@x" colour code dropped; at most 79 characters are kept.
Text StripCodes(const Text& text);
// a to z become A to Z; nothing else changes.
Text UpperCase(const Text& text);
// Cut to width characters; when fill, a shorter text is filled with blanks to width.
Text FitText(const Text& text, std::uint16_t width, bool fill);
// The n-th blank-separated word (n of 0 or 1: the first); empty when there are fewer.
Text WordAt(const Text& text, std::uint8_t n);
// Decimal or "$" hexadecimal, optional sign; anything else in the text gives 0.
// Computed in 32 bits and cut to the low 16.
std::int16_t TextToInt(const Text& text);
// Decimal digits, "-" first when negative, filled on the left with blanks to width; never cut.
Text IntToText(std::int16_t value, std::uint16_t width);
Text LongToText(std::int32_t value, std::uint16_t width);
// Rounded to a whole number (halves away from zero) and written like LongToText; NaN
// gives 0, values beyond the 64-bit range the nearest end of it.
Text FloatToText(double value, std::uint16_t width);
// What SecondsUntil gives for texts that are no valid time; the event schedule reads it
// as "no event".
inline constexpr std::int32_t kNoValidTime = 2147483647;
// Seconds, in whole minutes, from clock text a (HH:MM:SS) forward to b, across midnight
// when b is earlier; kNoValidTime when either text is no clock time (8 characters,
// hours 00-23, minutes and seconds 00-59; the separators may be anything).
std::int32_t SecondsUntil(const Text& a, const Text& b);
// "7" gives "07"; two digits stay as they are.
Text TwoDigits(int value);
// HH:MM:SS, MM-DD-YY and HH:MM of a clock reading.
Text TimeText(const ClockReading& now);
Text DateText(const ClockReading& now);
Text ClockText(const ClockReading& now);

}  // namespace kit::text
