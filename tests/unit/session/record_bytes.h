#pragma once

// Building board records byte by byte, the way the board writes them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace record_bytes {

inline void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view text) {
    bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes.at(offset + 1 + i) = static_cast<std::uint8_t>(text[i]);
    }
}

inline void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width,
                            std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline void PutLong(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    PutLittleEndian(bytes, offset, 4, static_cast<std::uint32_t>(value));
}

}  // namespace record_bytes
