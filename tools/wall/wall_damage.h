#pragma once

// What the door leaves out when it reads a wall file's bytes: a tail shorter
// than a row is never read, and a text whose length byte says more than its
// field holds is cut to the field. The tool reads the wall the same way and
// tells the sysop, on standard error, what it left out.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wall_tool {

// One line for the sysop per thing left out; none for a wall read whole.
std::vector<std::string> WallDamage(std::span<const std::uint8_t> bytes);

}  // namespace wall_tool
