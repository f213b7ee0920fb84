#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/screen/display_renderer.h"
#include "tests/unit/platform/screen/display_test_terminal.h"

namespace platform::screen {
namespace {

using display_test::TerminalCell;
using display_test::TestTerminal;

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

ScreenFrame BlankFrame(int rows = 25) {
    ScreenFrame frame;
    frame.rows = rows;
    frame.cells.assign(static_cast<std::size_t>(rows * kScreenColumns), Cell{});
    return frame;
}

Cell& CellOf(ScreenFrame& frame, int row, int column) {
    return frame.cells[static_cast<std::size_t>(row * kScreenColumns + column)];
}

// Every character and every attribute somewhere on the screen.
ScreenFrame BusyFrame(int rows = 25) {
    ScreenFrame frame = BlankFrame(rows);
    for (std::size_t i = 0; i < frame.cells.size(); ++i) {
        frame.cells[i].character = static_cast<std::uint8_t>(i % 256);
        frame.cells[i].attribute = static_cast<std::uint8_t>((i * 7) % 256);
    }
    frame.cursorRow = 12;
    frame.cursorColumn = 40;
    return frame;
}

// Compares what the terminal shows with the frame, cell by cell, as far as the terminal reaches.
void ExpectShows(const TestTerminal& terminal, const ScreenFrame& frame,
                 const RenderTarget& target) {
    const int rows = std::min(frame.rows, target.rows);
    const int columns = std::min(kScreenColumns, target.columns);
    int mismatches = 0;
    for (int row = 0; row < rows && mismatches < 5; ++row) {
        for (int column = 0; column < columns && mismatches < 5; ++column) {
            const Cell& cell = frame.At(row, column);
            const TerminalCell& shown = terminal.At(row, column);
            const char32_t glyph = cell.character == 0 ? U' ' : dos::Cp437Glyph(cell.character);
            const bool bright = (cell.attribute & 8) != 0;
            const bool bit7 = (cell.attribute & 0x80) != 0;
            const bool ok =
                shown.glyph == glyph && shown.foreground == kAnsiOfPc[cell.attribute & 7] &&
                shown.background == kAnsiOfPc[(cell.attribute >> 4) & 7] &&
                shown.brightForeground == (bright && target.sixteenColours) &&
                shown.bold == (bright && !target.sixteenColours) &&
                shown.blink == (bit7 && !frame.brightBackground) &&
                shown.brightBackground == (bit7 && frame.brightBackground && target.sixteenColours);
            if (!ok) {
                ++mismatches;
                ADD_FAILURE() << "cell " << row << "," << column << " char " << int{cell.character}
                              << " attribute " << int{cell.attribute};
            }
        }
    }
    const bool cursorInside = frame.cursorRow < rows && frame.cursorColumn < columns;
    EXPECT_EQ(terminal.CursorVisible(), frame.cursorVisible && cursorInside);
    if (cursorInside) {
        EXPECT_EQ(terminal.CursorRow(), frame.cursorRow);
        EXPECT_EQ(terminal.CursorColumn(), frame.cursorColumn);
    }
    EXPECT_EQ(terminal.Scrolls(), 0);
}

struct TargetCase {
    const char* name;
    int rows;
    int columns;
    bool sixteenColours;
    bool brightBackground;
    bool autoMarginsOff;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class RendererOnTarget : public ::testing::TestWithParam<TargetCase> {
  protected:
    RenderTarget Target() const {
        RenderTarget target;
        target.rows = GetParam().rows;
        target.columns = GetParam().columns;
        target.sixteenColours = GetParam().sixteenColours;
        if (!GetParam().autoMarginsOff) {
            target.autoMarginsOff.clear();
        }
        return target;
    }
};

TEST_P(RendererOnTarget, FullDrawShowsTheFrame) {
    const RenderTarget target = Target();
    ScreenFrame frame = BusyFrame();
    frame.brightBackground = GetParam().brightBackground;
    TestTerminal terminal(target.rows, target.columns);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    ExpectShows(terminal, frame, target);
}

TEST_P(RendererOnTarget, SuccessiveChangesKeepTheTerminalInStep) {
    const RenderTarget target = Target();
    std::mt19937 random(7);
    ScreenFrame frame = BusyFrame();
    frame.brightBackground = GetParam().brightBackground;
    TestTerminal terminal(target.rows, target.columns);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    for (int step = 0; step < 60; ++step) {
        ScreenFrame next = frame;
        const int changes = static_cast<int>(random() % 40);
        for (int k = 0; k < changes; ++k) {
            Cell& cell = next.cells[random() % next.cells.size()];
            cell.character = static_cast<std::uint8_t>(random());
            cell.attribute = static_cast<std::uint8_t>(random());
        }
        next.cursorRow = static_cast<int>(random() % 25);
        next.cursorColumn = static_cast<int>(random() % 80);
        next.cursorVisible = random() % 3 != 0;
        terminal.Feed(RenderFrameUpdate(&frame, next, target));
        ExpectShows(terminal, next, target);
        if (HasFailure()) {
            return;
        }
        frame = next;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RendererOnTarget,
    ::testing::Values(TargetCase{"Exact16", 25, 80, true, false, true},
                      TargetCase{"Exact8", 25, 80, false, false, true},
                      TargetCase{"BrightBackground", 25, 80, true, true, true},
                      TargetCase{"EightColoursBrightBackground", 25, 80, false, true, true},
                      TargetCase{"NoMarginControl", 25, 80, true, false, false},
                      TargetCase{"Small", 20, 60, true, false, true},
                      TargetCase{"SmallNoMarginControl", 10, 30, false, false, false},
                      TargetCase{"Large", 50, 132, true, false, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Renderer, UnchangedFrameSendsNothing) {
    const RenderTarget target;
    const ScreenFrame frame = BusyFrame();
    EXPECT_EQ(RenderFrameUpdate(&frame, frame, target), "");
}

TEST(Renderer, OneChangedCellRedrawsOnlyThatCell) {
    const RenderTarget target;
    const ScreenFrame frame = BusyFrame();
    TestTerminal terminal(25, 80);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    terminal.ResetCounts();
    ScreenFrame next = frame;
    CellOf(next, 3, 70) = Cell{'X', 0x1E};
    const std::string bytes = RenderFrameUpdate(&frame, next, target);
    terminal.Feed(bytes);
    EXPECT_EQ(terminal.CellsDrawn(), 1);
    EXPECT_LT(bytes.size(), 30u);
    ExpectShows(terminal, next, target);
}

TEST(Renderer, CloseChangesOnARowUseShortMoves) {
    const RenderTarget target;
    ScreenFrame frame = BlankFrame();
    frame.cursorRow = 5;
    frame.cursorColumn = 10;
    ScreenFrame next = frame;
    CellOf(next, 5, 10) = Cell{'a', 0x07};
    CellOf(next, 5, 12) = Cell{'b', 0x07};
    next.cursorColumn = 13;
    // One SGR, 'a', a rewritten blank, 'b': no cursor sequence at all.
    EXPECT_EQ(RenderFrameUpdate(&frame, next, target), "\x1b[0;37;40ma b");
}

TEST(Renderer, CursorOnlyMovesTheCursor) {
    const RenderTarget target;
    ScreenFrame frame = BlankFrame();
    ScreenFrame next = frame;
    next.cursorRow = 9;
    next.cursorColumn = 4;
    EXPECT_EQ(RenderFrameUpdate(&frame, next, target), "\x1b[10;5H");
    ScreenFrame hidden = next;
    hidden.cursorVisible = false;
    EXPECT_EQ(RenderFrameUpdate(&next, hidden, target), target.hideCursor);
    EXPECT_EQ(RenderFrameUpdate(&hidden, next, target), target.showCursor);
}

TEST(Renderer, ScreenOffBlanksAndScreenOnBringsThePictureBack) {
    const RenderTarget target;
    const ScreenFrame frame = BusyFrame();
    TestTerminal terminal(25, 80);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    ScreenFrame off = frame;
    off.screenOn = false;
    terminal.Feed(RenderFrameUpdate(&frame, off, target));
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(terminal.At(row, column).glyph, U' ');
        }
    }
    EXPECT_FALSE(terminal.CursorVisible());
    // Changes while dark show nothing; they appear when the screen comes back.
    ScreenFrame darkChange = off;
    CellOf(darkChange, 0, 0) = Cell{'Q', 0x4F};
    EXPECT_EQ(RenderFrameUpdate(&off, darkChange, target), "");
    ScreenFrame on = darkChange;
    on.screenOn = true;
    terminal.Feed(RenderFrameUpdate(&darkChange, on, target));
    ExpectShows(terminal, on, target);
}

TEST(Renderer, CursorBeyondASmallTerminalIsHidden) {
    RenderTarget target;
    target.rows = 10;
    target.columns = 40;
    ScreenFrame frame = BusyFrame();
    frame.cursorRow = 20;
    frame.cursorColumn = 5;
    TestTerminal terminal(10, 40);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    EXPECT_FALSE(terminal.CursorVisible());
    ExpectShows(terminal, frame, target);
}

TEST(Renderer, ShortCellMemoryIsDrawnAsBlanks) {
    const RenderTarget target;
    ScreenFrame frame = BlankFrame();
    frame.cells.resize(100, Cell{'#', 0x07});
    frame.cells[5] = Cell{'#', 0x07};
    TestTerminal terminal(25, 80);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    EXPECT_EQ(terminal.At(0, 5).glyph, U'#');
    EXPECT_EQ(terminal.At(24, 79).glyph, U' ');
    EXPECT_EQ(terminal.Scrolls(), 0);
}

TEST(Renderer, ModeChangesRedrawEverything) {
    const RenderTarget target;
    ScreenFrame frame = BusyFrame();
    for (Cell& cell : frame.cells) {
        cell.attribute |= 0x80;
    }
    TestTerminal terminal(50, 80);
    terminal.Feed(RenderFrameUpdate(nullptr, frame, target));
    ScreenFrame bright = frame;
    bright.brightBackground = true;
    terminal.Feed(RenderFrameUpdate(&frame, bright, target));
    ExpectShows(terminal, bright, target);
    ScreenFrame tall = BusyFrame(50);
    RenderTarget tallTarget = target;
    tallTarget.rows = 50;
    terminal.Feed(RenderFrameUpdate(&bright, tall, tallTarget));
    ExpectShows(terminal, tall, tallTarget);
}

struct AttributeCase {
    std::uint8_t attribute;
    bool brightBackground;
    bool sixteenColours;
    const char* parameters;
};

void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << "attribute " << static_cast<int>(c.attribute)
        << (c.brightBackground ? ", bright background" : "")
        << (c.sixteenColours ? ", 16 colours" : ", 8 colours");
}

class AttributeColours : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeColours, PcColoursBecomeAnsiColours) {
    const AttributeCase& c = GetParam();
    EXPECT_EQ(AttributeParameters(c.attribute, c.brightBackground, c.sixteenColours), c.parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeColours,
    ::testing::Values(
        AttributeCase{0x07, false, true, "0;37;40"},
        AttributeCase{0x01, false, true, "0;34;40"},  // blue stays blue
        AttributeCase{0x04, false, true, "0;31;40"},  // red stays red
        AttributeCase{0x03, false, true, "0;36;40"}, AttributeCase{0x06, false, true, "0;33;40"},
        AttributeCase{0x1E, false, true, "0;93;44"}, AttributeCase{0x1E, false, false, "0;1;33;44"},
        AttributeCase{0x4C, false, true, "0;91;41"}, AttributeCase{0x9F, false, true, "0;5;97;44"},
        AttributeCase{0x9F, true, true, "0;97;104"}, AttributeCase{0xC8, true, false, "0;1;30;41"},
        AttributeCase{0x70, false, true, "0;30;47"}));

}  // namespace
}  // namespace platform::screen
