#pragma once

// The PC text screen, held in memory: 80 columns by 25 to 60 rows of cells,
// with the console's text window, cursor and current attribute. The kit does
// everything to the local screen here; the display draws Frame() on the
// sysop's terminal. Nothing outside this class touches the cells, and every
// coordinate given to it is checked, so no call can reach outside them.
//
// Coordinates follow the PC console: the window's corners are 1-based screen
// columns and rows, inclusive; the cursor is read and set 1-based relative to
// the window (column 1, row 1 is the window's top-left cell).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/screen/screen_frame.h"

namespace platform::screen {

// True for the row counts the screen offers: 25, 30, 34, 43, 50 and 60.
bool IsScreenRowCount(int rows);

// The text window, in 1-based screen columns and rows, inclusive.
struct TextWindow {
    int left = 1;
    int top = 1;
    int right = kScreenColumns;
    int bottom = 25;
    bool operator==(const TextWindow&) const = default;
};

inline constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black
inline constexpr std::size_t kBytesPerCell = 2;         // character, then attribute

class TextScreen {
  public:
    explicit TextScreen(int rows = 25);

    // Switches the text mode: every cell becomes a blank in light grey on
    // black, the window is the whole screen, the cursor is at its top-left and
    // shown, the attribute is light grey on black, bit 7 blinks again and the
    // border is black. The blanker's darkness (SetScreenOn) is left as it is.
    // An unsupported row count gives 25 rows.
    void SetMode(int rows, bool monochrome = false);
    [[nodiscard]] int Rows() const { return rows_; }
    [[nodiscard]] bool Monochrome() const { return monochrome_; }

    // The window's corners are kept within the screen; a window left with no
    // cell (left beyond right, top beyond bottom) is ignored. As on the PC,
    // a new window puts the cursor at its top-left.
    void SetWindow(int left, int top, int right, int bottom);
    [[nodiscard]] TextWindow Window() const { return window_; }
    [[nodiscard]] int WindowWidth() const { return window_.right - window_.left + 1; }
    [[nodiscard]] int WindowHeight() const { return window_.bottom - window_.top + 1; }

    // The cursor, window-relative and 1-based. A position outside the window
    // is ignored and the cursor stays where it is.
    [[nodiscard]] int CursorColumn() const { return cursorColumn_ - window_.left + 1; }
    [[nodiscard]] int CursorRow() const { return cursorRow_ - window_.top + 1; }
    void MoveCursor(int column, int row);
    void SetCursorVisible(bool visible);
    [[nodiscard]] bool CursorVisible() const { return cursorVisible_; }

    // The attribute characters are drawn in and rows scroll in with.
    [[nodiscard]] std::uint8_t Attribute() const { return attribute_; }
    void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
    // Black background for what follows (blink or bright bit included); the
    // foreground stays.
    void SetBlackBackground() { attribute_ = static_cast<std::uint8_t>(attribute_ & 0x0F); }

    // Draws ch as its glyph at the cursor in the current attribute and
    // advances; past the window's right edge the cursor goes to the start of
    // the next row, and below the window's bottom the window scrolls up.
    void PutGlyph(std::uint8_t ch);
    // PutGlyph of each byte of glyphs in turn, a row's stretch at a time.
    void PutGlyphs(std::string_view glyphs);
    // Writes like the PC console: 07h rings the bell, 08h moves left (not
    // beyond the window's first column), 0Ah goes down a row (scrolling at
    // the bottom), 0Dh goes to column 1; every other byte is PutGlyph.
    void ConsoleWrite(std::uint8_t ch);
    void ConsoleWrite(std::string_view text);
    // Puts ch in attribute under the cursor; the cursor does not move.
    void WriteAtCursor(std::uint8_t ch, std::uint8_t attribute);
    // One column left, not beyond the window's first column.
    void CursorLeft();
    // One row down in the same column; at the window's bottom the window scrolls up.
    void LineFeed();
    // To column 1 of the cursor's row.
    void CarriageReturn();

    // Blanks from the cursor to the window's right edge in attribute.
    void ClearToEndOfRow(std::uint8_t attribute);
    // Blanks the window's rows first to last (window-relative, clipped to the
    // window) across the window's width; the cursor stays.
    void ClearWindowRows(int first, int last, std::uint8_t attribute);
    // Blanks the whole window and puts the cursor at its top-left.
    void ClearWindow(std::uint8_t attribute);

    // false: attribute bit 7 blinks; true: it gives a bright background.
    void SetBrightBackground(bool bright);
    [[nodiscard]] bool BrightBackground() const { return brightBackground_; }
    void SetBorderColour(std::uint8_t colour);
    [[nodiscard]] std::uint8_t BorderColour() const { return borderColour_; }
    // The video refresh: off darkens the display while every cell keeps its
    // contents and goes on changing; on shows the screen as it is then. This
    // is the screen blanker's darkness, carried to the display as screenOn.
    void SetScreenOn(bool on);
    [[nodiscard]] bool ScreenOn() const { return screenOn_; }

    // The cell memory as the PC lays it out: row by row, a character byte and
    // an attribute byte per cell, Rows() * 160 bytes in all. Reading copies
    // as many bytes as both sides hold; writing likewise. Both return the
    // number of bytes copied.
    [[nodiscard]] std::size_t CellBytes() const { return cells_.size() * kBytesPerCell; }
    std::size_t ReadCellBytes(std::span<std::uint8_t> out) const;
    std::size_t WriteCellBytes(std::span<const std::uint8_t> in);

    // The cell at a 0-based screen row and column; a blank outside the screen.
    [[nodiscard]] Cell At(int row, int column) const;
    // The picture for the display: cells, cursor (0-based, screen), modes.
    [[nodiscard]] ScreenFrame Frame() const;
    // Counts every change, so a display can tell whether anything happened.
    [[nodiscard]] std::uint64_t Revision() const { return revision_; }
    // Bells rung by ConsoleWrite; the screen has no speaker, the display may ring one.
    [[nodiscard]] std::uint64_t Bells() const { return bells_; }

  private:
    Cell& CellAt(int row, int column);  // 1-based screen coordinates, already checked
    // The place in cells_ of the cell-th cell in screen order.
    [[nodiscard]] std::size_t StorageIndex(std::size_t cell) const;
    void Advance();
    void ScrollWindowUp();
    void BlankRun(int row, int fromColumn, int toColumn, std::uint8_t attribute);
    void Changed() { ++revision_; }

    int rows_ = 25;
    bool monochrome_ = false;
    std::vector<Cell> cells_;
    // Where each screen row's cells begin in cells_: scrolling whole rows
    // changes only this order.
    std::vector<std::size_t> rowStart_;
    TextWindow window_{};
    int cursorColumn_ = 1;  // 1-based screen coordinates, always inside the window
    int cursorRow_ = 1;
    bool cursorVisible_ = true;
    std::uint8_t attribute_ = kNormalAttribute;
    bool brightBackground_ = false;
    std::uint8_t borderColour_ = 0;
    bool screenOn_ = true;
    std::uint64_t revision_ = 0;
    std::uint64_t bells_ = 0;
};

}  // namespace platform::screen
