#pragma once

// Reading what a terminal or line descriptor holds right now, without waiting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::process {

// Reads what input holds now into buffer (a non-empty one); 0 when nothing
// is waiting, nothing when the other side has hung up.
std::optional<std::size_t> ReadIfReady(int input, std::span<std::uint8_t> buffer);

}  // namespace platform::process
