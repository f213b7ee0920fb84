#pragma once

// Saving the local screen while something is drawn over it, and putting it
// back: the cells of the screen and the cursor, in one block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kit::output {

struct Door;

// The save block: the cells as the PC lays them out (character and attribute
// per cell, row by row) in bytes 0 to 9999, the cursor's window-relative
// column in byte 10000 and its row in byte 10001.
struct ScreenSaveBlock {
    static constexpr std::size_t cellBytes = 10000;
    static constexpr std::size_t columnByte = 10000;
    static constexpr std::size_t rowByte = 10001;
    std::array<std::uint8_t, 10002> bytes{};
};

// Empty while no save is held.
using ScreenSaveSlot = std::unique_ptr<ScreenSaveBlock>;

// The bytes a save copies, from the first line-mode flag of the configuration
// that is set (25, 30, 34, 43, 50, 60 lines: 160 bytes a line); with none set,
// the whole screen as it is.
std::size_t ScreenSaveSize(Door& door);

// Takes a new block holding the screen and the cursor into slot (a block the
// slot already held is dropped).
void SaveScreen(Door& door, ScreenSaveSlot& slot);

// Copies the block back (as much as the current line mode holds), puts the
// cursor back and empties the slot. An empty slot changes nothing.
void RestoreScreen(Door& door, ScreenSaveSlot& slot);

}  // namespace kit::output
