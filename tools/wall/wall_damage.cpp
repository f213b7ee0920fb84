#include "tools/wall/wall_damage.h"

#include <type_traits>

#include "wall/wall_entry.h"

namespace wall_tool {

std::optional<std::string> WallDamage(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kRow = wall::WallEntry::recordSize;
    if (bytes.size() % kRow != 0) {
        return "holds " + std::to_string(bytes.size()) + " bytes, not a whole number of " +
               std::to_string(kRow) + "-byte rows";
    }
    std::optional<std::string> damage;
    for (std::size_t row = 0; row < bytes.size() / kRow && !damage; ++row) {
        const std::span<const std::uint8_t> record = bytes.subspan(row * kRow, kRow);
        const wall::WallEntry layout{};
        wall::VisitFields(
            layout, [&](kit::session::FieldName name, std::size_t offset, const auto& field) {
                const std::size_t capacity = std::remove_cvref_t<decltype(field)>::capacity;
                if (!damage && record[offset] > capacity) {
                    damage = "row " + std::to_string(row + 1) + ": " + std::string(name.name) +
                             " is " + std::to_string(record[offset]) +
                             " characters long, more than " + std::to_string(capacity);
                }
            });
    }
    return damage;
}

}  // namespace wall_tool
