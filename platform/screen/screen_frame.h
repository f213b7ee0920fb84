#pragma once

// One picture of the PC text screen: what the screen model holds and what the
// display draws on the sysop's terminal. The display is a function from the
// last frame drawn and the next one to the bytes that turn one into the other.

#include <cstdint>
#include <vector>

namespace platform::screen {

constexpr int kScreenColumns = 80;

// A character cell: a code page 437 byte and a PC attribute (low nibble
// foreground, bits 4-6 background, bit 7 blink or bright background).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

struct ScreenFrame {
    int rows = 25;            // 25, 30, 34, 43, 50 or 60
    std::vector<Cell> cells;  // rows * kScreenColumns, row by row
    int cursorRow = 0;        // 0-based, on the whole screen
    int cursorColumn = 0;     // 0-based
    bool cursorVisible = true;
    bool brightBackground = false;  // attribute bit 7: bright background, else blink
    bool screenOn = true;           // false: the display shows nothing (blanker)
    std::uint8_t borderColour = 0;

    bool operator==(const ScreenFrame&) const = default;
    [[nodiscard]] const Cell& At(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
    }
};

}  // namespace platform::screen
