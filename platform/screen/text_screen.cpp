/*
 * Models a PC text screen in memory: cells, a cursor, a text window and display settings. The
 * cursor is stored 1-based on the whole screen and stays inside the window, while MoveCursor and
 * ClearWindowRows take positions relative to the window. Rows are found through rowStart_, so
 * cells_ may be out of screen order after a scroll and must not be read straight through. Public
 * changes report through Changed(); the helpers ScrollWindowUp, BlankRun and Advance leave that to
 * their callers.
 */
#include "platform/screen/text_screen.h"

#include <algorithm>
#include <array>

namespace platform::screen {

namespace {

constexpr std::array<int, 6> kRowCounts{25, 30, 34, 43, 50, 60};
constexpr std::uint8_t kBlank = ' ';

// The bytes ConsoleWrite does not draw as glyphs.
bool IsConsoleControl(std::uint8_t ch) {
    // Must name the same bytes as the cases in ConsoleWrite for one byte. Other control codes,
    // such as Tab or Escape, are drawn as glyphs.
    return ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D;
}

}  // namespace

bool IsScreenRowCount(int rows) {
    return std::find(kRowCounts.begin(), kRowCounts.end(), rows) != kRowCounts.end();
}

TextScreen::TextScreen(int rows) {
    SetMode(rows);
}

void TextScreen::SetMode(int rows, bool monochrome) {
    // An unsupported count falls back to 25 rows, so 40 gives 25. The bell count and the screen-on
    // state are not reset here.
    rows_ = IsScreenRowCount(rows) ? rows : 25;
    monochrome_ = monochrome;
    cells_.assign(static_cast<std::size_t>(rows_ * kScreenColumns), Cell{kBlank, kNormalAttribute});
    rowStart_.resize(static_cast<std::size_t>(rows_));
    for (std::size_t row = 0; row < rowStart_.size(); ++row) {
        rowStart_[row] = row * kScreenColumns;
    }
    window_ = TextWindow{1, 1, kScreenColumns, rows_};
    cursorColumn_ = 1;
    cursorRow_ = 1;
    cursorVisible_ = true;
    attribute_ = kNormalAttribute;
    brightBackground_ = false;
    borderColour_ = 0;
    Changed();
}

// Edges are clamped to the screen first; a window that is then empty, such as left 90 and right
// 100, changes nothing. A valid one puts the cursor in its top left corner.
void TextScreen::SetWindow(int left, int top, int right, int bottom) {
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, kScreenColumns);
    bottom = std::min(bottom, rows_);
    if (left > right || top > bottom) {
        return;
    }
    window_ = TextWindow{left, top, right, bottom};
    cursorColumn_ = left;
    cursorRow_ = top;
    Changed();
}

// Positions outside the window are ignored, not clamped. In a window whose left edge is 11, column
// 5 is screen column 15.
void TextScreen::MoveCursor(int column, int row) {
    if (column < 1 || row < 1 || column > WindowWidth() || row > WindowHeight()) {
        return;
    }
    cursorColumn_ = window_.left + column - 1;
    cursorRow_ = window_.top + row - 1;
    Changed();
}

void TextScreen::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    Changed();
}

// Takes 1-based screen positions and checks no bounds; At is the 0-based, checked counterpart.
Cell& TextScreen::CellAt(int row, int column) {
    return cells_[rowStart_[static_cast<std::size_t>(row - 1)] +
                  static_cast<std::size_t>(column - 1)];
}

void TextScreen::PutGlyph(std::uint8_t ch) {
    CellAt(cursorRow_, cursorColumn_) = Cell{ch, attribute_};
    Advance();
    Changed();
}

// Gives the same result as PutGlyph for each byte, but fills one row's stretch at a time. With the
// cursor at column 78 and the right edge at 80, five glyphs put three here and two on the next
// row.
void TextScreen::PutGlyphs(std::string_view glyphs) {
    while (!glyphs.empty()) {
        const auto room = static_cast<std::size_t>(window_.right - cursorColumn_ + 1);
        const std::size_t n = std::min(room, glyphs.size());
        // Fetched anew in each round, since the LineFeed below can change which cells belong to
        // the row.
        Cell* cell = &CellAt(cursorRow_, cursorColumn_);
        for (const char ch : glyphs.substr(0, n)) {
            *cell++ = Cell{static_cast<std::uint8_t>(ch), attribute_};
        }
        glyphs.remove_prefix(n);
        // A row filled exactly wraps at once, so the cursor never rests beyond the right edge.
        if (n == room) {
            cursorColumn_ = window_.left;
            LineFeed();
        } else {
            cursorColumn_ += static_cast<int>(n);
        }
    }
    Changed();
}

void TextScreen::ConsoleWrite(std::string_view text) {
    while (!text.empty()) {
        std::size_t glyphs = 0;
        while (glyphs < text.size() && !IsConsoleControl(static_cast<std::uint8_t>(text[glyphs]))) {
            ++glyphs;
        }
        // A control byte is handled singly and counted as one, so each round consumes something.
        if (glyphs == 0) {
            ConsoleWrite(static_cast<std::uint8_t>(text.front()));
            glyphs = 1;
        } else {
            PutGlyphs(text.substr(0, glyphs));
        }
        text.remove_prefix(glyphs);
    }
}

void TextScreen::ConsoleWrite(std::uint8_t ch) {
    switch (ch) {
        case 0x07:
            // The bell is only counted here; LocalConsole::Flush compares the count and sounds it.
            ++bells_;
            Changed();
            break;
        case 0x08:
            // Moves without erasing, and stops at the window's left edge instead of going up a
            // row.
            CursorLeft();
            break;
        case 0x0A:
            // Keeps the column; a new line from its start also needs a carriage return.
            LineFeed();
            break;
        case 0x0D:
            CarriageReturn();
            break;
        default:
            PutGlyph(ch);
            break;
    }
}

// Leaves the cursor in place, which lets ReadLine blank a character after stepping back onto it.
void TextScreen::WriteAtCursor(std::uint8_t ch, std::uint8_t attribute) {
    CellAt(cursorRow_, cursorColumn_) = Cell{ch, attribute};
    Changed();
}

void TextScreen::Advance() {
    if (cursorColumn_ < window_.right) {
        ++cursorColumn_;
        return;
    }
    cursorColumn_ = window_.left;
    LineFeed();
}

void TextScreen::CursorLeft() {
    if (cursorColumn_ > window_.left) {
        --cursorColumn_;
        Changed();
    }
}

void TextScreen::LineFeed() {
    if (cursorRow_ < window_.bottom) {
        ++cursorRow_;
    } else {
        ScrollWindowUp();
    }
    Changed();
}

void TextScreen::CarriageReturn() {
    cursorColumn_ = window_.left;
    Changed();
}

void TextScreen::ScrollWindowUp() {
    if (window_.left == 1 && window_.right == kScreenColumns) {
        // Whole rows scroll: the top one's cells become the bottom one, to be
        // blanked, and no cell moves.
        const auto top = rowStart_.begin() + (window_.top - 1);
        // The end is exclusive, so the bottom row takes part: starts 0, 80, 160 become 80, 160, 0.
        std::rotate(top, top + 1, rowStart_.begin() + window_.bottom);
    } else {
        // A narrower window shares its rows with cells outside it, so cells are copied. Going from
        // the top down reads each row before it is overwritten.
        for (int row = window_.top; row < window_.bottom; ++row) {
            const Cell* from = &CellAt(row + 1, window_.left);
            std::copy(from, from + WindowWidth(), &CellAt(row, window_.left));
        }
    }
    // The new row takes the current attribute, so it shows the background colour now in use.
    BlankRun(window_.bottom, window_.left, window_.right, attribute_);
}

void TextScreen::BlankRun(int row, int fromColumn, int toColumn, std::uint8_t attribute) {
    for (int column = fromColumn; column <= toColumn; ++column) {
        CellAt(row, column) = Cell{kBlank, attribute};
    }
}

void TextScreen::ClearToEndOfRow(std::uint8_t attribute) {
    BlankRun(cursorRow_, cursorColumn_, window_.right, attribute);
    Changed();
}

// Rows count from the window's top: with the top at 5, row 2 is screen row 6. Clamping makes an
// oversized range harmless, and the cursor stays put.
void TextScreen::ClearWindowRows(int first, int last, std::uint8_t attribute) {
    first = std::max(first, 1);
    last = std::min(last, WindowHeight());
    for (int row = first; row <= last; ++row) {
        BlankRun(window_.top + row - 1, window_.left, window_.right, attribute);
    }
    Changed();
}

void TextScreen::ClearWindow(std::uint8_t attribute) {
    ClearWindowRows(1, WindowHeight(), attribute);
    cursorColumn_ = window_.left;
    cursorRow_ = window_.top;
}

void TextScreen::SetBrightBackground(bool bright) {
    brightBackground_ = bright;
    Changed();
}

void TextScreen::SetBorderColour(std::uint8_t colour) {
    borderColour_ = colour;
    Changed();
}

void TextScreen::SetScreenOn(bool on) {
    screenOn_ = on;
    Changed();
}

// Delivers character and attribute alternately in screen order, whatever the storage order, and
// stops at the shorter of buffer and screen.
std::size_t TextScreen::ReadCellBytes(std::span<std::uint8_t> out) const {
    const std::size_t n = std::min(out.size(), CellBytes());
    for (std::size_t i = 0; i < n; ++i) {
        const Cell& cell = cells_[StorageIndex(i / kBytesPerCell)];
        out[i] = (i % kBytesPerCell == 0) ? cell.character : cell.attribute;
    }
    return n;
}

// Input that ends in the middle of a cell replaces its character and keeps its old attribute.
std::size_t TextScreen::WriteCellBytes(std::span<const std::uint8_t> in) {
    const std::size_t n = std::min(in.size(), CellBytes());
    for (std::size_t i = 0; i < n; ++i) {
        Cell& cell = cells_[StorageIndex(i / kBytesPerCell)];
        (i % kBytesPerCell == 0 ? cell.character : cell.attribute) = in[i];
    }
    Changed();
    return n;
}

// Takes a 0-based cell number in screen order: cell 165 is row 2, column 5, so the result is
// rowStart_[2] + 5.
std::size_t TextScreen::StorageIndex(std::size_t cell) const {
    return rowStart_[cell / kScreenColumns] + cell % kScreenColumns;
}

Cell TextScreen::At(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= kScreenColumns) {
        return Cell{kBlank, kNormalAttribute};
    }
    return cells_[rowStart_[static_cast<std::size_t>(row)] + static_cast<std::size_t>(column)];
}

// Copies the rows in screen order, which undoes the rotation left by scrolling, and turns the
// cursor to 0-based. The result is a snapshot that later changes do not touch.
ScreenFrame TextScreen::Frame() const {
    ScreenFrame frame;
    frame.rows = rows_;
    frame.cells.reserve(cells_.size());
    for (const std::size_t start : rowStart_) {
        frame.cells.insert(frame.cells.end(), cells_.begin() + static_cast<std::ptrdiff_t>(start),
                           cells_.begin() + static_cast<std::ptrdiff_t>(start + kScreenColumns));
    }
    frame.cursorRow = cursorRow_ - 1;
    frame.cursorColumn = cursorColumn_ - 1;
    frame.cursorVisible = cursorVisible_;
    frame.brightBackground = brightBackground_;
    frame.screenOn = screenOn_;
    frame.borderColour = borderColour_;
    return frame;
}

}  // namespace platform::screen
