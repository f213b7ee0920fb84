/*
 * Feed turns the renderer's bytes into a grid of cells that a test reads back through At and the
 * cursor getters. It hands printable bytes to Glyph and escapes to Escape, and each returns the
 * index of the next unread byte, so the loop continues where the sequence ended. Escape moves the
 * cursor, switches modes, erases, or passes colour parameters to Graphics, which changes only the
 * pen; Glyph then stamps that pen into the cell at the cursor. The two share the pending-wrap
 * flag, which carries a full row over to the next glyph and is dropped by cursor movement and
 * escapes.
 */
#pragma once

// A small terminal for the display tests: it understands the sequences the
// renderer may send and fails the test on anything else, so a test can feed
// the renderer's bytes in and compare what it shows with the frame.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace display_test {

// The colour number and its brightness are held apart: SGR 31 and 91 both give foreground 1, and
// only 91 sets brightForeground. A default cell is a blank in the terminal's own colours.
struct TerminalCell {
    char32_t glyph = U' ';
    int foreground = -1;  // ANSI 0-7, -1 for the terminal's default
    int background = -1;
    bool brightForeground = false;
    bool brightBackground = false;
    bool bold = false;
    bool blink = false;
};

class TestTerminal {
  public:
    // Both sizes must be positive, since the cursor starts on cell 0 and the limits are worked out
    // as rows - 1 and columns - 1.
    TestTerminal(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

    // No partial state is kept between calls, so a sequence or UTF-8 character has to arrive whole
    // in one call; a cut one fails the test.
    void Feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1b) {
                i = Escape(bytes, i);
            } else if (byte == '\r') {
                // The return belongs to the row just filled. With the wrap still pending, the next
                // glyph would start a row lower than it should.
                Settle();
                column_ = 0;
                ++i;
            } else if (byte == '\b') {
                Settle();
                column_ = std::max(0, column_ - 1);
                ++i;
            } else if (byte < 0x20) {
                // A line feed ends up here too, so the renderer has to move down with cursor
                // sequences. The braces widen the byte to an int so that the message shows its
                // number.
                ADD_FAILURE() << "unexpected control byte " << int{byte};
                ++i;
            } else {
                i = Glyph(bytes, i);
            }
        }
    }

    // Row and column are zero-based and not checked, so the caller has to stay within the
    // terminal's size.
    [[nodiscard]] const TerminalCell& At(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    [[nodiscard]] int CursorRow() const { return row_; }
    [[nodiscard]] int CursorColumn() const { return column_; }
    [[nodiscard]] bool CursorVisible() const { return cursorVisible_; }
    [[nodiscard]] int CellsDrawn() const { return cellsDrawn_; }
    [[nodiscard]] int Scrolls() const { return scrolls_; }
    // Only the drawn-cell count restarts, letting a test measure what one update draws; the scroll
    // count runs for the terminal's whole life.
    void ResetCounts() { cellsDrawn_ = 0; }

  private:
    // xterm's pending wrap: a glyph at the last column leaves the cursor there
    // and the next glyph wraps first (scrolling at the bottom) when wrapping is on.
    void Settle() { pendingWrap_ = false; }

    // Decodes one character, wraps if a wrap is owed, and stores it. For E2 96 91 the lead gives
    // 2, the second byte makes it 0x96 and the third 0x2591, the light shade block.
    std::size_t Glyph(std::string_view bytes, std::size_t i) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        char32_t glyph = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            length = 4;
            glyph = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            glyph = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            glyph = lead & 0x1Fu;
        }
        // Checked before the continuation bytes are read, which would otherwise run past the end
        // of the view. Returning the size ends the loop in Feed.
        if (i + length > bytes.size()) {
            ADD_FAILURE() << "UTF-8 character cut short";
            return bytes.size();
        }
        for (std::size_t k = 1; k < length; ++k) {
            glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
        }
        // The wrap happens here rather than after the last column was drawn, so a glyph in the
        // bottom-right cell does not scroll by itself. With wrapping off the flag stays set and
        // further glyphs overwrite the last column.
        if (pendingWrap_ && autoWrap_) {
            pendingWrap_ = false;
            column_ = 0;
            if (++row_ >= rows_) {
                row_ = rows_ - 1;
                ++scrolls_;
            }
        }
        TerminalCell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
        // The whole pen is copied first, attributes included, and the glyph is put in afterwards;
        // the other order would lose the glyph.
        cell = pen_;
        cell.glyph = glyph;
        ++cellsDrawn_;
        if (column_ + 1 >= columns_) {
            pendingWrap_ = true;
        } else {
            ++column_;
        }
        return i + length;
    }

    // Parses a CSI sequence into numbers and a final byte. ESC [12;40H gives 12 and 40 and puts
    // the cursor at row 11, column 39 counted from zero.
    std::size_t Escape(std::string_view bytes, std::size_t i) {
        Settle();
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            ADD_FAILURE() << "unexpected escape";
            // Only the escape byte is skipped, so what follows it is read as ordinary input.
            return i + 1;
        }
        std::size_t k = i + 2;
        const bool privateMode = k < bytes.size() && bytes[k] == '?';
        if (privateMode) {
            ++k;
        }
        std::vector<int> parameters;
        std::string number;
        for (; k < bytes.size() && ((bytes[k] >= '0' && bytes[k] <= '9') || bytes[k] == ';'); ++k) {
            if (bytes[k] == ';') {
                // An empty parameter counts as 0, which keeps later ones in their places: in ESC
                // [;5H the 5 is still the column.
                parameters.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                number += bytes[k];
            }
        }
        if (!number.empty()) {
            parameters.push_back(std::stoi(number));
        }
        if (k >= bytes.size()) {
            ADD_FAILURE() << "sequence cut short";
            return k;
        }
        const char final = bytes[k];
        // A missing parameter and an explicit 0 both mean the default, so ESC [A and ESC [0A each
        // move up one row.
        auto first = [&](int fallback) {
            return parameters.empty() || parameters[0] == 0 ? fallback : parameters[0];
        };
        // Private modes are dealt with before the switch, because their finals have a different
        // meaning there.
        if (privateMode) {
            const int mode = first(0);
            if (mode == 25) {
                cursorVisible_ = final == 'h';
            } else if (mode == 7) {
                autoWrap_ = final == 'h';
            } else {
                ADD_FAILURE() << "unexpected private mode " << mode;
            }
            return k + 1;
        }
        switch (final) {
            case 'H':
                row_ = std::min(first(1), rows_) - 1;
                column_ = std::min(parameters.size() > 1 && parameters[1] > 0 ? parameters[1] : 1,
                                   columns_) -
                          1;
                break;
            case 'A':
                // Relative moves stop at the edges and do not scroll.
                row_ = std::max(0, row_ - first(1));
                break;
            case 'B':
                row_ = std::min(rows_ - 1, row_ + first(1));
                break;
            case 'C':
                column_ = std::min(columns_ - 1, column_ + first(1));
                break;
            case 'D':
                column_ = std::max(0, column_ - first(1));
                break;
            case 'J':
                // Only the whole-screen erase is expected. It fills with the pen's colour numbers
                // and leaves the cursor where it is.
                EXPECT_EQ(first(0), 2);
                for (TerminalCell& cell : cells_) {
                    cell = TerminalCell{};
                    cell.foreground = pen_.foreground;
                    cell.background = pen_.background;
                }
                break;
            case 'm':
                Graphics(parameters);
                break;
            default:
                ADD_FAILURE() << "unexpected sequence final " << final;
        }
        return k + 1;
    }

    // Taken by value so that an empty list, as in ESC [m, can become a single 0. Parameters apply
    // from left to right: 0;1;37;44 resets the pen, then makes it bold with foreground 7 on
    // background 4.
    void Graphics(std::vector<int> parameters) {
        if (parameters.empty()) {
            parameters.push_back(0);
        }
        for (const int p : parameters) {
            if (p == 0) {
                pen_ = TerminalCell{};
            } else if (p == 1) {
                pen_.bold = true;
            } else if (p == 22) {
                pen_.bold = false;
            } else if (p == 5) {
                pen_.blink = true;
            } else if (p == 25) {
                pen_.blink = false;
            } else if (p >= 30 && p <= 37) {
                pen_.foreground = p - 30;
                pen_.brightForeground = false;
            } else if (p >= 90 && p <= 97) {
                pen_.foreground = p - 90;
                pen_.brightForeground = true;
            } else if (p >= 40 && p <= 47) {
                pen_.background = p - 40;
                pen_.brightBackground = false;
            } else if (p >= 100 && p <= 107) {
                pen_.background = p - 100;
                pen_.brightBackground = true;
            } else {
                ADD_FAILURE() << "unexpected SGR " << p;
            }
        }
    }

    int rows_;
    int columns_;
    // Stored row after row: with 80 columns, row 2, column 5 is cell 165.
    std::vector<TerminalCell> cells_;
    // The attributes for the next glyph. Its own glyph stays a blank, as Graphics does not touch
    // that field except to reset it.
    TerminalCell pen_;
    int row_ = 0;
    int column_ = 0;
    bool pendingWrap_ = false;
    bool autoWrap_ = true;
    bool cursorVisible_ = true;
    int cellsDrawn_ = 0;
    int scrolls_ = 0;
};

}  // namespace display_test
