#pragma once

// Little-endian numbers in message base records. Callers check the bounds;
// these read and write only inside the span's or vector's bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wall::msgbase {

inline std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 2 > bytes.size()) {
        return 0;
    }
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) {
        return 0;
    }
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    if (at + 2 <= bytes.size()) {
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
        bytes[at + k] = static_cast<std::uint8_t>((value >> (8 * k)) & 0xFF);
    }
}

}  // namespace wall::msgbase
