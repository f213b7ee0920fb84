// Cutting, filling, upper-casing and picking words out of texts.

#include <cstddef>

#include "kit/text/text_functions.h"

namespace kit::text {

namespace {

constexpr char kBlank = ' ';

}  // namespace

Text StripBackslash(const Text& text) {
    Text result = text;
    if (!result.empty() && result[result.size() - 1] == '\\') {
        result.Truncate(result.size() - 1);
    }
    return result;
}

Text UpperCase(const Text& text) {
    Text result;
    for (const char c : text) {
        result.Append(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return result;
}

Text FitText(const Text& text, std::uint16_t width, bool fill) {
    Text result = text;
    result.Truncate(width);
    // Filling stops at the capacity; a width beyond it fills to 255.
    while (fill && result.size() < width && result.size() < Text::capacity) {
        result.Append(kBlank);
    }
    return result;
}

Text WordAt(const Text& text, std::uint8_t n) {
    // Positions count from 1 as the board's texts do; at(p) is valid for 1 <= p <= length.
    const std::size_t length = text.size();
    const auto at = [&text](std::size_t p) { return text[p - 1]; };

    // The scan stops on the last character even when that is a blank, so a text of
    // blanks has one blank as its first word.
    std::size_t p = 1;
    while (p < length && at(p) == kBlank) {
        ++p;
    }
    for (int skipped = 1; skipped < n; ++skipped) {
        ++p;
        while (p < length && at(p) != kBlank) {
            ++p;
        }
        ++p;
        while (p < length && at(p) == kBlank) {
            ++p;
        }
    }
    if (p > length) {
        return Text();
    }
    // The character at p is taken even when it is a blank (a trailing run of blanks).
    Text word;
    word.Append(at(p));
    for (std::size_t q = p + 1; q <= length && at(q) != kBlank; ++q) {
        word.Append(at(q));
    }
    return word;
}

}  // namespace kit::text
