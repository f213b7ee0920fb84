#pragma once

// The length of a run of ordinary bytes, looked at eight at a time: text is
// mostly long runs between the few bytes a reader acts on, and a byte-wise
// scan of every run is much of the cost of showing a file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kit::output {

// A 64-bit word with 1 in each byte, and with each byte's top bit.
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t kEveryTopBit = 0x8080808080808080ULL;

// Whether some byte of word is below limit (at most 128).
constexpr bool AnyByteBelow(std::uint64_t word, std::uint8_t limit) {
    return ((word - kEveryByte * limit) & ~word & kEveryTopBit) != 0;
}

// Whether some byte of word is value.
constexpr bool AnyByteIs(std::uint64_t word, std::uint8_t value) {
    return AnyByteBelow(word ^ (kEveryByte * value), 1);
}

// The length of text's first run of bytes that are ordinary. mayStop(word)
// is false only for eight bytes none of which stops the run; a word it
// cannot rule out is looked at byte by byte.
template <typename Ordinary, typename MayStop>
std::size_t OrdinaryLength(std::string_view text, Ordinary ordinary, MayStop mayStop) {
    std::size_t n = 0;
    while (text.size() - n >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + n, sizeof word);
        if (mayStop(word)) {
            for (std::size_t end = n + sizeof word; n < end; ++n) {
                if (!ordinary(text[n])) {
                    return n;
                }
            }
        } else {
            n += sizeof word;
        }
    }
    while (n < text.size() && ordinary(text[n])) {
        ++n;
    }
    return n;
}

}  // namespace kit::output
