/*
 * These tests drive TextScreen, a grid of character and attribute cells with a window, a cursor
 * and display modes, and read the outcome from its cells and from Frame. Calls that move or clear
 * take 1-based positions relative to the window, column first, whereas At takes 0-based screen
 * positions, row first, so many expected values are shifted by one or by the window's origin. The
 * second half writes the same bytes once as a run and once singly to two identical screens, and
 * requires equal frames.
 */
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::screen::Cell;
using platform::screen::TextScreen;

// The characters of a 0-based screen row.
std::string RowText(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
        text.push_back(static_cast<char>(screen.At(row, column).character));
    }
    return text;
}

// Each byte lands at the cursor in the current attribute and moves the cursor on, so where the
// text goes depends on the window and position set before.
void Put(platform::screen::TextScreen& screen, std::string_view text) {
    for (const char c : text) {
        screen.PutGlyph(static_cast<std::uint8_t>(c));
    }
}

TEST(TextScreen, ModeSetClearsAndResetsEverythingButTheBlanker) {
    platform::screen::TextScreen screen(25);
    // Every setting is first moved away from its default; otherwise a reset that did nothing would
    // pass.
    screen.SetWindow(10, 5, 20, 8);
    screen.SetAttribute(0x1E);
    Put(screen, "abc");
    screen.SetBrightBackground(true);
    screen.SetBorderColour(4);
    screen.SetCursorVisible(false);
    screen.SetScreenOn(false);

    screen.SetMode(50, true);
    EXPECT_EQ(screen.Rows(), 50);
    EXPECT_TRUE(screen.Monochrome());
    EXPECT_EQ(screen.Window(), (platform::screen::TextWindow{1, 1, 80, 50}));
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 1);
    EXPECT_EQ(screen.Attribute(), 0x07);
    EXPECT_FALSE(screen.BrightBackground());
    EXPECT_EQ(screen.BorderColour(), 0);
    EXPECT_TRUE(screen.CursorVisible());
    // The blanker is the one setting that survives: a program changing mode must not light up a
    // screen that was turned off.
    EXPECT_FALSE(screen.ScreenOn());
    const platform::screen::ScreenFrame frame = screen.Frame();
    ASSERT_EQ(frame.cells.size(), 50u * 80u);
    for (const Cell& cell : frame.cells) {
        // ASSERT stops at the first wrong cell instead of reporting up to 4000 of them.
        ASSERT_EQ(cell, (Cell{' ', 0x07}));
    }
}

// A row takes 80 cells of 2 bytes, hence 160. Any other row count, even a near one such as 24 or
// 26, falls back to 25.
TEST(TextScreen, OnlySupportedRowCountsAreModes) {
    for (const int rows : {25, 30, 34, 43, 50, 60}) {
        platform::screen::TextScreen screen(rows);
        EXPECT_EQ(screen.Rows(), rows);
        EXPECT_EQ(screen.CellBytes(), static_cast<std::size_t>(rows) * 160);
    }
    for (const int rows : {0, -1, 24, 26, 61, 1000}) {
        EXPECT_EQ(platform::screen::TextScreen(rows).Rows(), 25) << rows;
    }
}

TEST(TextScreen, GlyphsWrapAtTheWindowEdgeAndScrollOnlyTheWindow) {
    platform::screen::TextScreen screen(25);
    Put(screen, "top");  // row 1 lies outside the window below
    screen.SetWindow(1, 3, 80, 5);
    screen.SetAttribute(0x1F);
    Put(screen, std::string(80, 'a'));  // fills row 3, wraps to row 4
    // The cursor wraps as soon as the last column is filled. There is no pending wrap as on a
    // terminal, so filling the bottom row scrolls at once.
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 2);
    Put(screen, std::string(80, 'b'));
    Put(screen, std::string(80, 'c'));  // row 5 full: the window scrolls once
    // Filling window row 3 moved the cursor past the bottom. The a row is lost, the b and c rows
    // move up one, and the cursor stays on the new blank row.
    EXPECT_EQ(screen.CursorRow(), 3);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(RowText(screen, 0).substr(0, 3), "top");
    EXPECT_EQ(RowText(screen, 2), std::string(80, 'b'));
    EXPECT_EQ(RowText(screen, 3), std::string(80, 'c'));
    EXPECT_EQ(RowText(screen, 4), std::string(80, ' '));
    // The row scrolled in takes the current attribute.
    EXPECT_EQ(screen.At(4, 0).attribute, 0x1F);
    // The row just below the window keeps its original attribute, so the scroll did not reach it.
    EXPECT_EQ(screen.At(5, 0), (platform::screen::Cell{' ', 0x07}));
}

// The window is columns 11 to 14, four wide, so abcd fills its first row and ef starts the second.
// At(1, 14) is column 15, the first one to the right of the window, and has to stay blank.
TEST(TextScreen, NarrowWindowWrapsAtItsOwnRightEdge) {
    platform::screen::TextScreen screen(25);
    screen.SetWindow(11, 2, 14, 3);
    Put(screen, "abcdef");
    EXPECT_EQ(RowText(screen, 1).substr(10, 4), "abcd");
    EXPECT_EQ(RowText(screen, 2).substr(10, 2), "ef");
    EXPECT_EQ(screen.At(1, 14).character, ' ');
    EXPECT_EQ(screen.CursorColumn(), 3);
    EXPECT_EQ(screen.CursorRow(), 2);
}

struct MoveCase {
    int column;
    int row;
    // Whether the move takes effect; if not, the cursor is expected to stay at column 5, row 6.
    bool applied;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << "column " << c.column << ", row " << c.row;
}

class CursorMoves : public ::testing::TestWithParam<MoveCase> {};

// A move outside the window is ignored as a whole and not clipped: column 81, row 1 changes
// neither the column nor the row.
TEST_P(CursorMoves, OutsideTheWindowTheCursorStays) {
    const MoveCase c = GetParam();
    platform::screen::TextScreen screen(25);
    screen.SetWindow(1, 3, 80, 25);  // 80 columns, 23 rows
    screen.MoveCursor(5, 6);
    screen.MoveCursor(c.column, c.row);
    EXPECT_EQ(screen.CursorColumn(), c.applied ? c.column : 5);
    EXPECT_EQ(screen.CursorRow(), c.applied ? c.row : 6);
    const platform::screen::ScreenFrame frame = screen.Frame();
    // The frame counts from 0 on the whole screen. The window starts at column 1, row 3, so window
    // row 6 becomes 6 - 1 + 2 = 7.
    EXPECT_EQ(frame.cursorColumn, screen.CursorColumn() - 1);
    EXPECT_EQ(frame.cursorRow, screen.CursorRow() + 1);  // two rows above the window
}

// The two opposite corners are accepted, and one step past each edge is refused.
INSTANTIATE_TEST_SUITE_P(TextScreen, CursorMoves,
                         ::testing::Values(MoveCase{1, 1, true}, MoveCase{80, 23, true},
                                           MoveCase{81, 1, false}, MoveCase{1, 24, false},
                                           MoveCase{0, 5, false}, MoveCase{5, 0, false},
                                           MoveCase{-3, -3, false},
                                           MoveCase{100000, 100000, false}));

// A window is first cut to the screen and then judged. Rows 26 to 30 become 26 to 25 and are
// empty, like a bottom above its top or a right edge left of its left one. An empty window changes
// nothing, not even the cursor.
TEST(TextScreen, WindowsAreKeptOnTheScreenAndEmptyOnesIgnored) {
    platform::screen::TextScreen screen(25);
    screen.SetWindow(-5, 0, 200, 90);
    EXPECT_EQ(screen.Window(), (platform::screen::TextWindow{1, 1, 80, 25}));
    screen.SetWindow(1, 3, 80, 50);  // 50 rows asked of a 25-row screen
    EXPECT_EQ(screen.Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
    screen.MoveCursor(4, 4);
    screen.SetWindow(1, 10, 80, 9);
    screen.SetWindow(50, 1, 40, 25);
    screen.SetWindow(1, 26, 80, 30);
    EXPECT_EQ(screen.Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
    EXPECT_EQ(screen.CursorColumn(), 4);
    // A window that is set puts the cursor at its top-left.
    screen.SetWindow(1, 1, 80, 25);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(TextScreen, ConsoleWriteHonoursBellBackspaceLineFeedAndReturn) {
    platform::screen::TextScreen screen(25);
    screen.SetWindow(1, 1, 80, 2);
    // Backspace only moves, so X overwrites the b. The bell is counted without taking a cell, and
    // return and line feed put Z at the start of row 2. Z survives the three backspaces because
    // they do not erase.
    for (const char c : std::string("ab\x08X\x07\r\nZ\x08\x08\x08")) {
        screen.ConsoleWrite(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(RowText(screen, 0).substr(0, 3), "aX ");
    EXPECT_EQ(RowText(screen, 1).substr(0, 2), "Z ");
    EXPECT_EQ(screen.Bells(), 1u);
    EXPECT_EQ(screen.CursorColumn(), 1);  // backspace stops at column 1
    EXPECT_EQ(screen.CursorRow(), 2);
    screen.ConsoleWrite('\n');  // at the bottom: the window scrolls
    EXPECT_EQ(RowText(screen, 0).substr(0, 1), "Z");
    EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(TextScreen, WriteAtCursorLeavesTheCursorAndAttributeAlone) {
    platform::screen::TextScreen screen(25);
    // The last cell is the telling one: a glyph put there in the normal way would wrap and scroll
    // the screen.
    screen.MoveCursor(80, 25);
    screen.WriteAtCursor('x', 0x4E);
    EXPECT_EQ(screen.At(24, 79), (platform::screen::Cell{'x', 0x4E}));
    EXPECT_EQ(screen.CursorColumn(), 80);
    EXPECT_EQ(screen.CursorRow(), 25);
    EXPECT_EQ(screen.Attribute(), 0x07);
}

TEST(TextScreen, ClearsStayInsideTheWindow) {
    platform::screen::TextScreen screen(25);
    // One glyph short of the full 2000, because the last one would scroll the screen and leave a
    // blank row at the bottom.
    for (int i = 0; i < 25 * 80 - 1; ++i) {
        screen.PutGlyph('#');
    }
    screen.SetWindow(11, 3, 20, 6);
    screen.MoveCursor(6, 1);
    // Window column 6 is screen column 16, so columns 16 to 20 are cleared.
    screen.ClearToEndOfRow(0x10);
    // The twelve characters are columns 10 to 21, one more than the window on each side, so a
    // clear that spills over would show.
    EXPECT_EQ(RowText(screen, 2).substr(9, 12), "######" + std::string(5, ' ') + "#");
    EXPECT_EQ(screen.At(2, 15).attribute, 0x10);
    screen.ClearWindowRows(-4, 2, 0x20);  // clipped to rows 1 and 2
    EXPECT_EQ(RowText(screen, 3).substr(9, 12), "#" + std::string(10, ' ') + "#");
    EXPECT_EQ(RowText(screen, 4).substr(9, 12), "############");
    // Clipped to window row 4, which is screen row 6; row 5 on the screen, window row 3, is left
    // full.
    screen.ClearWindowRows(4, 99, 0x30);
    EXPECT_EQ(RowText(screen, 5).substr(9, 12), "#" + std::string(10, ' ') + "#");
    EXPECT_EQ(RowText(screen, 6).substr(9, 12), "############");
    EXPECT_EQ(screen.CursorColumn(), 6);
    // Clearing the whole window sends the cursor home, while the partial clears above left it in
    // place.
    screen.ClearWindow(0x07);
    EXPECT_EQ(RowText(screen, 4).substr(9, 12), "#" + std::string(10, ' ') + "#");
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(TextScreen, CellMemoryIsCharacterThenAttributeRowByRow) {
    platform::screen::TextScreen screen(25);
    screen.MoveCursor(2, 2);
    screen.SetAttribute(0x4F);
    screen.PutGlyph('Q');
    // Ten bytes longer than needed and filled with a marker, so that a write past the 4000 cell
    // bytes can be seen.
    std::vector<std::uint8_t> bytes(screen.CellBytes() + 10, 0xEE);
    EXPECT_EQ(screen.ReadCellBytes(bytes), 4000u);
    // Column 2, row 2 is cell 80 + 1 = 81, so its character is byte 162 and its attribute byte
    // 163.
    EXPECT_EQ(bytes[(80 + 1) * 2], 'Q');
    EXPECT_EQ(bytes[(80 + 1) * 2 + 1], 0x4F);
    EXPECT_EQ(bytes[0], ' ');
    EXPECT_EQ(bytes[1], 0x07);
    EXPECT_EQ(bytes[4000], 0xEE);  // nothing beyond the screen's cells

    TextScreen other(25);
    std::vector<std::uint8_t> longer(9000, 'z');
    // Input beyond the screen's 4000 bytes is left unread, and the result says how much was taken.
    EXPECT_EQ(other.WriteCellBytes(longer), 4000u);
    EXPECT_EQ(other.At(24, 79), (platform::screen::Cell{'z', 'z'}));
    const std::vector<std::uint8_t> odd{'a', 0x12, 'b'};
    // An odd length ends in the middle of a cell: the third byte replaces the character of the
    // second cell, and its attribute keeps the earlier value.
    EXPECT_EQ(other.WriteCellBytes(odd), 3u);
    EXPECT_EQ(other.At(0, 0), (platform::screen::Cell{'a', 0x12}));
    EXPECT_EQ(other.At(0, 1), (platform::screen::Cell{'b', 'z'}));
}

// One step outside in any direction gives a blank in attribute 0x07 instead of reaching a
// neighbouring cell; column 80 of row 0 must not turn into row 1.
TEST(TextScreen, ReadsOutsideTheCellsGiveABlank) {
    platform::screen::TextScreen screen(25);
    EXPECT_EQ(screen.At(-1, 0), (platform::screen::Cell{' ', 0x07}));
    EXPECT_EQ(screen.At(25, 0), (platform::screen::Cell{' ', 0x07}));
    EXPECT_EQ(screen.At(0, 80), (platform::screen::Cell{' ', 0x07}));
}

TEST(TextScreen, FrameCarriesTheModesAndEveryChangeCounts) {
    platform::screen::TextScreen screen(30);
    const std::uint64_t before = screen.Revision();
    screen.SetBrightBackground(true);
    // The full byte has to come back in the frame, so the colour is not cut down to the 16 text
    // colours.
    screen.SetBorderColour(255);
    screen.SetCursorVisible(false);
    screen.SetScreenOn(false);
    EXPECT_GT(screen.Revision(), before);
    const platform::screen::ScreenFrame frame = screen.Frame();
    EXPECT_EQ(frame.rows, 30);
    EXPECT_TRUE(frame.brightBackground);
    EXPECT_EQ(frame.borderColour, 255);
    EXPECT_FALSE(frame.cursorVisible);
    EXPECT_FALSE(frame.screenOn);
}

}  // namespace

namespace {

// A run written at once leaves the screen as its bytes written one by one
// do: same cells, cursor and scrolling, in a full-width window and in a
// narrow one, from the window's corners and its last cell.
struct RunCase {
    const char* name;
    // Left, top, right and bottom in 1-based screen positions, both ends included.
    platform::screen::TextWindow window;
    int startColumn;  // window-relative
    int startRow;
    std::string bytes;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class GlyphRuns : public ::testing::TestWithParam<RunCase> {};

// A screen with something in every cell, so a scroll that moved the wrong cells shows.
TextScreen Patterned(const RunCase& c) {
    // Filled with WriteAtCursor, which neither moves the cursor nor scrolls, so the last cell can
    // be written too. The attribute is the row number, which shows where a moved row came from,
    // and the letter changes from one column to the next.
    TextScreen screen(25);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= platform::screen::kScreenColumns; ++column) {
            screen.MoveCursor(column, row);
            screen.WriteAtCursor(static_cast<std::uint8_t>('A' + (row + column) % 26),
                                 static_cast<std::uint8_t>(row));
        }
    }
    // The window comes after the pattern, which needs the whole screen, and before the cursor,
    // because setting a window sends the cursor to its top-left corner.
    screen.SetWindow(c.window.left, c.window.top, c.window.right, c.window.bottom);
    screen.MoveCursor(c.startColumn, c.startRow);
    screen.SetAttribute(0x1E);
    return screen;
}

TEST_P(GlyphRuns, PutGlyphsIsPutGlyphOfEachByte) {
    const RunCase& c = GetParam();
    // Both screens are built from the same case, so any difference in the end comes from how the
    // bytes were written.
    TextScreen one = Patterned(c);
    TextScreen run = Patterned(c);
    for (const char ch : c.bytes) {
        one.PutGlyph(static_cast<std::uint8_t>(ch));
    }
    run.PutGlyphs(c.bytes);
    EXPECT_EQ(run.Frame(), one.Frame());
}

TEST_P(GlyphRuns, ConsoleWriteOfATextIsConsoleWriteOfEachByte) {
    const RunCase& c = GetParam();
    TextScreen one = Patterned(c);
    TextScreen run = Patterned(c);
    // Controls stand before, between and after the runs, so the text has to be broken up correctly
    // around them. The backspace straight after the return meets the left edge, where it has
    // nowhere to go.
    const std::string withControls = "\x07" + c.bytes + "\r\n\x08z\x0A" + c.bytes + "\x0D";
    for (const char ch : withControls) {
        one.ConsoleWrite(static_cast<std::uint8_t>(ch));
    }
    run.ConsoleWrite(withControls);
    EXPECT_EQ(run.Frame(), one.Frame());
    EXPECT_EQ(run.Bells(), one.Bells());
}

// 475 bytes: nearly six full rows, and almost four times the 120 cells of the narrow window, so
// the run has to scroll again and again. The zero byte is added by count, since a literal would
// end at it.
const std::string kMixed =
    std::string(170, 'x') + "\xB0\xB1\xB2\xDB" + std::string(1, '\0') + std::string(300, 'y');

// The starting points leave little room: three cells in the narrow window, six above the status
// rows. In the one-column window each of the seven glyphs wraps and scrolls. Ten digits from
// column 71 end exactly on the last cell, where a run has to wrap and scroll as a single glyph
// would.
INSTANTIATE_TEST_SUITE_P(
    Windows, GlyphRuns,
    ::testing::Values(RunCase{"FullScreenFromTheTop", {1, 1, 80, 25}, 1, 1, kMixed},
                      RunCase{"FullScreenFromTheLastCell", {1, 1, 80, 25}, 80, 25, kMixed},
                      RunCase{"StatusRowsBelowTheWindow", {1, 1, 80, 23}, 75, 23, kMixed},
                      RunCase{"NarrowWindow", {11, 4, 30, 9}, 18, 6, kMixed},
                      RunCase{"OneColumnWindow", {40, 2, 40, 5}, 1, 4, "abcdefg"},
                      RunCase{"ExactlyToTheEdge", {1, 1, 80, 25}, 71, 25, "0123456789"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
