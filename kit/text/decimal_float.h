#pragma once

// Doubles as decimal texts, the way a text form of a record writes and reads
// them: the shortest text that reads back as the same double, and the whole
// of a text read as one. Built on the C library's printf and strtod, so that
// the door needs no maths library for the few floats its records hold.

#include <optional>
#include <string>
#include <string_view>

namespace kit::text {

struct DecimalFloat {
    double value = 0.0;
    bool outOfRange = false;  // beyond a double's range, or too small to keep its digits
};

// Digits with an optional "-", one optional point and an optional exponent
// ("1e300", "-.25", "7."), or "inf", "infinity" or "nan" in any case; nothing
// else (no blanks, no "+" in front, no hexadecimal). Rounded to nearest.
std::optional<DecimalFloat> ReadDecimalFloat(std::string_view text);

// The fewest significant digits that read back as value, in plain form or in
// exponent form ("1e+300") whichever is shorter, plain on a tie; "inf",
// "-inf", "nan", "-0" as such.
std::string ShortestDecimal(double value);

}  // namespace kit::text
