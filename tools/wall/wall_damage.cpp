#include "tools/wall/wall_damage.h"

#include <type_traits>

#include "wall/wall_entry.h"

namespace wall_tool {

std::vector<std::string> WallDamage(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kRow = wall::WallEntry::recordSize;
    std::vector<std::string> leftOut;
    const std::size_t rows = bytes.size() / kRow;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::span<const std::uint8_t> record = bytes.subspan(row * kRow, kRow);
        const wall::WallEntry layout{};
        wall::VisitFields(layout, [&](kit::session::FieldName name, std::size_t offset,
                                      const auto& field) {
            const std::size_t capacity = std::remove_cvref_t<decltype(field)>::capacity;
            if (record[offset] > capacity) {
                leftOut.push_back("row " + std::to_string(row + 1) + ": " + std::string(name.name) +
                                  " is " + std::to_string(record[offset]) +
                                  " characters long, more than " + std::to_string(capacity) +
                                  "; its first " + std::to_string(capacity) + " are shown");
            }
        });
    }
    if (const std::size_t tail = bytes.size() % kRow; tail != 0) {
        leftOut.push_back("the last " + std::to_string(tail) +
                          (tail == 1 ? " byte is" : " bytes are") + " no whole row and " +
                          (tail == 1 ? "is" : "are") + " left out");
    }
    return leftOut;
}

}  // namespace wall_tool
