// Numbers read from texts and written as texts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "kit/text/text_functions.h"

namespace kit::text {

namespace {

std::optional<int> DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    if (value < 0) {
        return std::nullopt;
    }
    return value;
}

// The whole text as a signed 32-bit number, or nothing when any part of it is no number.
std::optional<std::int32_t> ReadNumber(const Text& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;  // no digits at all
    }
    // The magnitude may reach 2^31 for the most negative value; anything more is out of range.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const std::optional<int> digit = DigitValue(text[i], base);
        if (!digit) {
            return std::nullopt;  // trailing blanks and any other character spoil the number
        }
        magnitude = magnitude * base + *digit;
        if (magnitude > kLimit) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Decimal digits with "-" first when negative, filled on the left with blanks to width.
Text WholeNumberText(bool negative, std::uint64_t magnitude, std::uint16_t width) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    // The digits always fit; the filling is what gives way to the capacity of a text.
    const std::size_t written = count + (negative ? 1 : 0);
    const std::size_t fitted = std::min<std::size_t>(width, Text::capacity);
    Text result;
    for (std::size_t filled = written; filled < fitted; ++filled) {
        result.Append(' ');
    }
    if (negative) {
        result.Append('-');
    }
    while (count > 0) {
        result.Append(digits[--count]);
    }
    return result;
}

Text SignedText(std::int64_t value, std::uint16_t width) {
    // Negating in unsigned arithmetic keeps the most negative value defined.
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    return WholeNumberText(value < 0, magnitude, width);
}

}  // namespace

std::int16_t TextToInt(const Text& text) {
    const std::optional<std::int32_t> value = ReadNumber(text);
    if (!value) {
        return 0;
    }
    // The low 16 bits, read as a signed number: 70000 gives 4464, 65535 gives -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF));
}

Text IntToText(std::int16_t value, std::uint16_t width) {
    return SignedText(value, width);
}

Text LongToText(std::int32_t value, std::uint16_t width) {
    return SignedText(value, width);
}

Text FloatToText(double value, std::uint16_t width) {
    if (value != value) {  // NaN
        return SignedText(0, width);
    }
    // Whole values beyond the 64-bit range (infinities included) are written as the
    // nearest end of that range.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (value >= kTwoTo63) {
        return SignedText(std::numeric_limits<std::int64_t>::max(), width);
    }
    if (value < -kTwoTo63) {
        return SignedText(std::numeric_limits<std::int64_t>::min(), width);
    }
    // Exact halves go away from zero (2.5 gives 3, -2.5 gives -3). The fraction is
    // exact: a value and its truncation lie within a factor of two of each other,
    // and from 2^52 on every value is whole. By hand, as the door links no maths library.
    auto whole = static_cast<std::int64_t>(value);
    const double fraction = value - static_cast<double>(whole);
    if (fraction >= 0.5) {
        ++whole;
    } else if (fraction <= -0.5) {
        --whole;
    }
    return SignedText(whole, width);
}

}  // namespace kit::text
