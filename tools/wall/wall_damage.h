#pragma once

// Whether bytes are a wall file the tool may work on: whole 111-byte rows,
// each text's length byte within its field. The door shows what it can of
// anything; the sysop's tool says what is wrong instead of guessing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wall_tool {

// What is wrong with the wall file's bytes, for the sysop; nothing when they are a wall.
std::optional<std::string> WallDamage(std::span<const std::uint8_t> bytes);

}  // namespace wall_tool
