#pragma once

// One window of the split chat: rows of the caller's screen in which one
// side types, with its own cursor, current and previous line, word wrap and
// scrolling. Everything is drawn with cursor placement through the print
// routines, so the other window is left alone.

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

class SplitChatWindow {
  public:
    // The column where a line's text starts, and the last one it may reach
    // before the next character wraps.
    static constexpr int kFirstColumn = 2;
    static constexpr int kLastColumn = 78;

    SplitChatWindow(output::Door& door, int firstRow, int lastRow)
        : door_(door), firstRow_(firstRow), lastRow_(lastRow), row_(firstRow) {}

    // One character (32 and above, 13 or 8) of this window's side, in colour.
    void Type(std::uint8_t character, const Text& colour);

    // Blanks every row, shows the previous and the current line in the first
    // two and goes on typing in the third.
    void Scroll(const Text& colour);

    // The cursor put where the next character of this window goes.
    void PlaceCursor() const;

    [[nodiscard]] int column() const { return column_; }
    [[nodiscard]] int row() const { return row_; }
    [[nodiscard]] const CountedString<80>& current() const { return current_; }
    [[nodiscard]] const CountedString<80>& previous() const { return previous_; }

  private:
    void Backspace();
    void Enter(const Text& colour);
    void Append(std::uint8_t character, const Text& colour);
    void Wrap(std::uint8_t character, const Text& colour);
    void ScrollWhenBelow(const Text& colour);

    output::Door& door_;
    int firstRow_;
    int lastRow_;
    int column_ = kFirstColumn;
    int row_;
    CountedString<80> previous_;
    CountedString<80> current_;
};

}  // namespace kit::input
