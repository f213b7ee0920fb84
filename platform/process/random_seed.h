#pragma once

// Seed words from the system's source of real randomness, for generators
// that must differ between runs started moments apart.

#include <cstdint>
#include <span>

namespace platform::process {

// Fills words; what the kernel cannot give comes from std::random_device.
void FillWithRandomWords(std::span<std::uint32_t> words);

}  // namespace platform::process
