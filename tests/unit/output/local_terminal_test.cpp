/*
 * Feeds characters to the local terminal and checks the screen they leave: cells, colours, cursor
 * and window. An escape sequence gathers in the terminal's escBuffer until it runs as a command or
 * turns out unusable and is shown as text, so many cases also look at that buffer. With status
 * rows on, the text window starts at screen row 3 and cursor positions count from there, while
 * ScreenRow and At address the whole screen. LocalWrite, which reads @X colour codes instead of
 * escape sequences, is tested separately. The last part checks that TerminalWrite, given whole
 * texts, agrees with feeding single characters.
 */
#include "kit/output/local_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kit/output/door.h"
#include "kit/session/status_line.h"
#include "kit/text/text_functions.h"
#include "tests/unit/output/screen_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

using output_test::ScreenTest;

const std::string ESC = "\x1B";

// One sequence fed at a cursor position (window-relative, status rows off,
// screenLines 24): where the cursor ends and what shows from a cell on.
struct PutCase {
    // Also the name of the generated test, so it must be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    std::string input;
    int startColumn;
    int startRow;
    int endColumn;
    int endRow;
    std::string shown = "";  // the text at the start cell; empty: the cell stays blank
    std::optional<std::uint8_t> attribute = std::nullopt;  // of the start cell
};

// GoogleTest finds this by argument type and prints the name. Without it a failure would list the
// raw bytes of the struct.
void PrintTo(const PutCase& c, std::ostream* os) {
    *os << c.name;
}

// ScreenTest is already a fixture, so only the parameter interface is added. TestWithParam would
// bring in a second Test base.
class TerminalPutCases : public ScreenTest, public ::testing::WithParamInterface<PutCase> {};

// Runs one row of the table: place the cursor, feed the input, then compare cursor, text and,
// where given, the attribute.
TEST_P(TerminalPutCases, CursorAndCells) {
    const PutCase& c = GetParam();
    Screen().MoveCursor(c.startColumn, c.startRow);
    Feed(c.input);
    EXPECT_EQ(Screen().CursorColumn(), c.endColumn);
    EXPECT_EQ(Screen().CursorRow(), c.endRow);
    const std::string row = ScreenRow(c.startRow);
    // Cursor columns count from 1 and string positions from 0. The same shift is made for both
    // arguments of At below.
    const auto start = static_cast<std::size_t>(c.startColumn - 1);
    if (c.shown.empty()) {
        EXPECT_EQ(row[start], ' ');
    } else {
        EXPECT_EQ(row.substr(start, c.shown.size()), c.shown);
    }
    if (c.attribute) {
        EXPECT_EQ(Screen().At(c.startRow - 1, c.startColumn - 1).attribute, *c.attribute);
    }
    // Holds for the whole table: a sequence has either run or been shown by the end of its input,
    // so no case here may end in an unfinished one.
    EXPECT_TRUE(door.console.terminal.escBuffer.empty());
}

// Escape colours are reordered for the screen: 31 (red) becomes 4, and bold adds 8, giving 0x0C.
// 5;32;43 gives 0x80 + 0x60 + 0x02 = 0xE2. Reverse swaps the colours and drops bold and blink, so
// 1;33;44;7 gives 0x61. A go-to outside 24 lines or 80 columns is ignored, while relative moves
// stop at the window edge, row 25 here. An absent count means 1 but a written 0 moves nothing.
// Tabs stop at multiples of 8 up to 72; from column 72 on they go to the next row.
INSTANTIATE_TEST_SUITE_P(
    LocalTerminal, TerminalPutCases,
    ::testing::Values(
        PutCase{"PlainText", "ab", 1, 1, 3, 1, "ab", 0x07},
        PutCase{"BoldRed", ESC + "[1;31mx", 1, 1, 2, 1, "x", 0x0C},
        PutCase{"ColoursMapBlueAndRed", ESC + "[34;41mx", 1, 1, 2, 1, "x", 0x41},
        PutCase{"BlinkBit", ESC + "[5;32;43mx", 1, 1, 2, 1, "x", 0xE2},
        PutCase{"ResetAfterColour", ESC + "[1;31m" + ESC + "[0mx", 1, 1, 2, 1, "x", 0x07},
        PutCase{"BareMResets", ESC + "[1;5;7m" + ESC + "[mx", 1, 1, 2, 1, "x", 0x07},
        PutCase{"Reverse", ESC + "[7mx", 1, 1, 2, 1, "x", 0x70},
        PutCase{"ReverseDropsBoldAndBlink", ESC + "[7m" + ESC + "[1;5mx", 1, 1, 2, 1, "x", 0x70},
        PutCase{"ReverseOfColours", ESC + "[1;33;44;7mx", 1, 1, 2, 1, "x", 0x61},
        PutCase{"UnknownColourIgnored", ESC + "[38;49;2mx", 1, 1, 2, 1, "x", 0x07},
        PutCase{"GoTo", ESC + "[5;10H", 3, 3, 10, 5},
        PutCase{"GoToWithF", ESC + "[5;10f", 3, 3, 10, 5},
        PutCase{"GoToHome", ESC + "[H", 5, 5, 1, 1},
        PutCase{"GoToRowMissing", ESC + "[;5H", 5, 5, 5, 1},
        PutCase{"GoToZeros", ESC + "[0;0H", 5, 5, 1, 1},
        PutCase{"GoToRowOnly", ESC + "[7H", 5, 5, 1, 7},
        PutCase{"GoToBelowScreenLines", ESC + "[30;10H", 3, 3, 3, 3},
        PutCase{"GoToLastScreenLine", ESC + "[24;80H", 3, 3, 80, 24},
        PutCase{"GoToPastScreenLines", ESC + "[25;1H", 3, 3, 3, 3},
        PutCase{"GoToPastColumn80", ESC + "[5;81H", 3, 3, 3, 3},
        PutCase{"ThreeDigitsShowAsText", ESC + "[100A", 5, 5, 11, 5, ESC + "[100A"},
        PutCase{"ThreeDigitsUndoTheWholeSequence", ESC + "[1;100mx", 1, 1, 10, 1, ESC + "[1;100mx"},
        PutCase{"ThreeDigitsAfterGoTo", ESC + "[2;345H", 4, 4, 12, 4, ESC + "[2;345H"},
        PutCase{"UnknownLetterShowsAsText", ESC + "[2L", 1, 1, 5, 1, ESC + "[2L"},
        PutCase{"SecondBracket", ESC + "[1[", 1, 1, 5, 1, ESC + "[1["},
        PutCase{"EscThenLetter", ESC + "x", 1, 1, 3, 1, ESC + "x"},
        PutCase{"EscEsc", ESC + ESC, 1, 1, 3, 1, ESC + ESC},
        PutCase{"EscInsideSequence", ESC + "[12" + ESC, 1, 1, 6, 1, ESC + "[12" + ESC},
        PutCase{"Up", ESC + "[2A", 3, 5, 3, 3}, PutCase{"UpAbsentIsOne", ESC + "[A", 3, 5, 3, 4},
        PutCase{"UpStopsAtRow1", ESC + "[9A", 3, 5, 3, 1},
        PutCase{"UpZeroMovesNothing", ESC + "[0A", 3, 5, 3, 5},
        PutCase{"Down", ESC + "[3B", 3, 5, 3, 8},
        PutCase{"DownStopsAtTheBottom", ESC + "[99B", 3, 5, 3, 25},
        PutCase{"Right", ESC + "[C", 3, 5, 4, 5},
        PutCase{"RightStopsAt80", ESC + "[99C", 3, 5, 80, 5},
        PutCase{"Left", ESC + "[2D", 3, 5, 1, 5},
        PutCase{"LeftZeroMovesNothing", ESC + "[0D", 3, 5, 3, 5},
        PutCase{"SaveAndRestore", ESC + "[s" + "abc" + ESC + "[10;20H" + ESC + "[u", 4, 6, 4, 6,
                "abc"},
        PutCase{"RestoreForgets", ESC + "[s" + ESC + "[u" + ESC + "[10;20H" + ESC + "[u", 4, 6, 20,
                10},
        PutCase{"RestoreWithNothingSaved", ESC + "[u", 4, 6, 4, 6},
        PutCase{"Bell", "\x07", 4, 6, 4, 6}, PutCase{"TabFromColumn1", "\tx", 1, 2, 9, 2},
        PutCase{"TabToNextStop", "\t", 8, 2, 16, 2}, PutCase{"TabFromColumn72", "\t", 72, 2, 1, 3},
        PutCase{"TabFromColumn75", "\t", 75, 2, 1, 3},
        PutCase{"TabFromColumn80", "\t", 80, 2, 1, 3},
        PutCase{"BackspaceMidRow", "ab\b", 5, 2, 6, 2, "a"},
        PutCase{"BackspaceAtRow1Column1", "\b", 1, 1, 1, 1},
        PutCase{"VerticalTabGoesHome", "\x0B", 30, 9, 1, 1},
        PutCase{"CarriageReturn", "ab\r", 5, 2, 1, 2, "ab"},
        PutCase{"LineFeedKeepsColumn", "ab\n", 5, 2, 7, 3, "ab"}),
    [](const ::testing::TestParamInfo<PutCase>& param) { return std::string(param.param.name); });

// ESC, the bracket and 48 semicolons make exactly 50 characters, which are held back with the
// cursor still in column 1. The 51st makes the whole buffer appear as text, leaving the cursor in
// column 52.
TEST_F(ScreenTest, ALongDigitRunShowsOnceTheBufferPassesFifty) {
    Feed(ESC + "[" + std::string(48, ';'));
    EXPECT_EQ(door.console.terminal.escBuffer.size(), 50u);
    EXPECT_EQ(Screen().CursorColumn(), 1);
    Feed(";");
    EXPECT_TRUE(door.console.terminal.escBuffer.empty());
    EXPECT_EQ(ScreenRow(1).substr(0, 51), ESC + "[" + std::string(49, ';'));
    EXPECT_EQ(Screen().CursorColumn(), 52);
}

// ESC, the bracket, 47 semicolons and the 1 fill the buffer to 50, and the closing m still runs
// the command. The outcome is bold on the default colours: 0x07 + 0x08 = 0x0F.
TEST_F(ScreenTest, FiftyCharactersStillMakeACommand) {
    Feed(ESC + "[" + std::string(47, ';') + "1m" + "x");
    EXPECT_EQ(Screen().At(0, 0).character, 'x');
    EXPECT_EQ(Screen().At(0, 0).attribute, 0x0F);
}

// The unfinished sequence must survive from one call to the next. Bold green is 8 + 2, or 0x0A.
TEST_F(ScreenTest, SequenceSplitBetweenTwoPrints) {
    Feed(ESC + "[1;3");
    Feed("2mx");
    EXPECT_EQ(Screen().At(0, 0).attribute, 0x0A);
}

// The step back crosses the row edge, and the blank goes to the cell the cursor lands on. Row 5,
// where it started, keeps all its characters.
TEST_F(ScreenTest, BackspaceAtColumn1BlanksColumn80OfTheRowAbove) {
    Fill('#', 0x07);
    Screen().MoveCursor(1, 5);
    Feed("\b");
    EXPECT_EQ(Screen().CursorColumn(), 80);
    EXPECT_EQ(Screen().CursorRow(), 4);
    EXPECT_EQ(ScreenRow(4), std::string(79, '#') + " ");
    EXPECT_EQ(ScreenRow(5), std::string(80, '#'));
}

// Unlike the erase commands, a backspace keeps the terminal's background: default text on blue is
// 0x17. The cursor goes from column 5 to 4, which is index 3 in At.
TEST_F(ScreenTest, BackspaceBlanksInTheTerminalColours) {
    Fill('#', 0x07);
    Screen().MoveCursor(5, 2);
    Feed(ESC + "[44m\b");
    EXPECT_EQ(Screen().At(1, 3).character, ' ');
    EXPECT_EQ(Screen().At(1, 3).attribute, 0x17);
    EXPECT_EQ(Screen().CursorColumn(), 4);
}

// Whole rows are erased, including the cursor's own row on both sides of column 7. Without a
// number, or with 3, the command erases nothing; the range 0 to -1 stands for that, as no row
// falls in it.
TEST_F(ScreenTest, EraseDisplayBelowAboveAndOthers) {
    struct Case {
        std::string input;
        int firstBlank;  // screen rows, inclusive
        int lastBlank;
    };
    for (const Case& c : {Case{ESC + "[0J", 10, 25}, Case{ESC + "[1J", 1, 10},
                          Case{ESC + "[J", 0, -1}, Case{ESC + "[3J", 0, -1}}) {
        // Filling with background 4 lets the check below tell a cell that was erased to black from
        // one that kept its old attribute.
        Fill('#', 0x4F);
        Screen().MoveCursor(7, 10);
        Feed(c.input);
        for (int row = 1; row <= 25; ++row) {
            const bool blank = row >= c.firstBlank && row <= c.lastBlank;
            EXPECT_EQ(ScreenRow(row), std::string(80, blank ? ' ' : '#')) << c.input << row;
            if (blank) {
                EXPECT_EQ(Screen().At(row - 1, 0).attribute & 0xF0, 0) << c.input;
            }
        }
        EXPECT_EQ(Screen().CursorColumn(), 7) << c.input;
        EXPECT_EQ(Screen().CursorRow(), 10) << c.input;
    }
}

// The top of the erased part is the top of the window. With the cursor in window row 1, ESC[1J
// blanks screen row 3 and leaves the status rows above it alone.
TEST_F(ScreenTest, EraseDisplayZeroInsideTheWindowSparesTheStatusRows) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    const std::string statusRow1 = ScreenRow(1);
    Fill('#', 0x07);
    // Drawn again because the fill is not meant to stand in for the status text that was saved
    // above.
    DrawStatusLine(door.session);
    Screen().MoveCursor(1, 1);
    Feed(ESC + "[1J");
    EXPECT_EQ(ScreenRow(1), statusRow1);
    EXPECT_EQ(ScreenRow(3), std::string(80, ' '));
    EXPECT_EQ(ScreenRow(4), std::string(80, '#'));
}

// Columns 70 to 80 are 11 cells. They turn black although the terminal's background is blue, and
// the colours are back for the next character: bold yellow on blue, 0x1E.
TEST_F(ScreenTest, EraseLineFromTheCursorWithABlackBackground) {
    Fill('#', 0x07);
    Screen().MoveCursor(70, 3);
    Feed(ESC + "[1;33;44m" + ESC + "[K");
    EXPECT_EQ(ScreenRow(3), std::string(69, '#') + std::string(11, ' '));
    EXPECT_EQ(Screen().At(2, 75).attribute & 0xF0, 0);
    EXPECT_EQ(ScreenRow(4), std::string(80, '#'));
    EXPECT_EQ(Screen().CursorColumn(), 70);
    Feed("x");  // the next character has the terminal's colours again
    EXPECT_EQ(Screen().At(2, 69).attribute, 0x1E);
}

// A clear must restore everything around the text as well: status rows, window and a cursor in the
// window's first row.
TEST_F(ScreenTest, ClearScreenKeepsTheStatusRowsAndGoesHome) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    const std::string statusRow1 = ScreenRow(1);
    const std::string statusRow2 = ScreenRow(2);
    // Stops the test if no status text was drawn, since comparing two blank rows later would prove
    // nothing.
    ASSERT_EQ(statusRow1.substr(0, 16), " User:Sam Caller");
    Feed("some text\r\nmore");
    Feed(ESC + "[2J");
    EXPECT_EQ(ScreenRow(1), statusRow1);
    EXPECT_EQ(ScreenRow(2), statusRow2);
    for (int row = 3; row <= 25; ++row) {
        EXPECT_EQ(ScreenRow(row), std::string(80, ' '));
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The same goes for the other windows and cells compared in this way.
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
    EXPECT_EQ(Screen().CursorColumn(), 1);
    EXPECT_EQ(Screen().CursorRow(), 1);
    // The frame counts rows of the whole screen from 0, so window row 1 is 2 here.
    EXPECT_EQ(Screen().Frame().cursorRow, 2);  // screen row 3
}

// The form feed takes the same route as a clear command, but with the status line off the window
// begins at row 1.
TEST_F(ScreenTest, FormFeedClearsAndWithoutStatusRowsTheWindowIsWhole) {
    Fill('#', 0x07);
    Feed("\x0C");
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 1, 80, 25}));
}

// The last two characters go straight to the screen, past TerminalPut, so the new row depends on
// the attribute the terminal's own \r left behind. The x moves up to row 24 and stays on blue,
// 0x17, while the row scrolled in is black.
TEST_F(ScreenTest, ALineEndAfterACarriageReturnScrollsInABlackRow) {
    Screen().MoveCursor(1, 25);
    Feed(ESC + "[44mx\r");
    Screen().ConsoleWrite('\r');
    Screen().ConsoleWrite('\n');
    EXPECT_EQ(ScreenRow(24).substr(0, 1), "x");
    EXPECT_EQ(Screen().At(23, 0).attribute, 0x17);
    EXPECT_EQ(Screen().At(24, 5).attribute & 0xF0, 0);
    EXPECT_EQ(door.console.terminal.bgColour, 1);  // the terminal's own colour is kept
}

// Screen rows 3 to 25 make a window of 23 rows. From row 20 a move of 10 would reach 30 and is cut
// to 23.
TEST_F(ScreenTest, DownStopsAtTheWindowsLastRowWithStatusRows) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    Screen().MoveCursor(4, 20);
    Feed(ESC + "[10B");
    EXPECT_EQ(Screen().CursorRow(), 23);
    EXPECT_EQ(Screen().CursorColumn(), 4);
}

TEST_F(ScreenTest, GoToBeyondTheWindowMovesNothing) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    Screen().MoveCursor(4, 4);
    Feed(ESC + "[24;1H");  // within screenLines, but the window has 23 rows
    EXPECT_EQ(Screen().CursorRow(), 4);
    EXPECT_EQ(Screen().CursorColumn(), 4);
}

// The buffer before the call, what NextParam should report, and what it should leave in the
// buffer.
struct ParamCase {
    std::string buffer;
    EscapeParam::Kind kind;
    int value;
    std::string rest;
};

// Reading a value removes its digits and the semicolon after them: "[42;1" gives 42 and leaves
// "[1". An empty place with a number still to come reads as the value 0, while semicolons alone
// count as absent. For absent and tooLong the buffer stays as it was, so a sequence with three
// digits can still be shown in full.
TEST(NextParam, ReadsOneParameterAtATime) {
    using Kind = EscapeParam::Kind;
    for (const ParamCase& c : {ParamCase{ESC + "[", Kind::absent, 0, ESC + "["},
                               ParamCase{ESC + "[;;", Kind::absent, 0, ESC + "[;;"},
                               ParamCase{ESC + "[;5", Kind::value, 0, ESC + "[5"},
                               ParamCase{ESC + "[5", Kind::value, 5, ESC + "["},
                               ParamCase{ESC + "[42;1", Kind::value, 42, ESC + "[1"},
                               ParamCase{ESC + "[07;;3", Kind::value, 7, ESC + "[;3"},
                               ParamCase{ESC + "[99", Kind::value, 99, ESC + "["},
                               ParamCase{ESC + "[100", Kind::tooLong, 0, ESC + "[100"},
                               ParamCase{ESC + "[1234;5", Kind::tooLong, 0, ESC + "[1234;5"}}) {
        EscapeBuffer buffer(c.buffer);
        const EscapeParam param = NextParam(buffer);
        // The message leaves out the leading ESC, which would otherwise reach the console of
        // whoever runs the tests.
        EXPECT_EQ(param.kind, c.kind) << c.buffer.substr(1);
        EXPECT_EQ(param.value, c.value) << c.buffer.substr(1);
        EXPECT_EQ(buffer.view(), c.rest) << c.buffer.substr(1);
    }
}

// The colours in the state are already in screen order. Blink 0x80, background 2 and foreground 4
// with bold make 0xAC. Reverse then swaps the two colours and leaves out bold and blink, giving
// 0x42, though both flags are still set.
TEST(DisplayedAttribute, ComputedFreshFromTheState) {
    TerminalState state;
    EXPECT_EQ(DisplayedAttribute(state), 0x07);
    state.fgColour = 4;
    state.bgColour = 2;
    state.boldOn = true;
    state.blinkOn = true;
    EXPECT_EQ(DisplayedAttribute(state), 0xAC);
    state.reverseOn = true;
    EXPECT_EQ(DisplayedAttribute(state), 0x42);
}

// The input moves each checked field off its start value, and its last sequence is left unfinished
// so that the buffer has something to lose. A saved position of -1 means that none is saved.
TEST_F(ScreenTest, ResetGivesTheStartValues) {
    Feed(ESC + "[1;5;7;31;42m" + ESC + "[s" + ESC + "[12");
    ResetTerminalState(door);
    const TerminalState& terminal = door.console.terminal;
    EXPECT_TRUE(terminal.escBuffer.empty());
    EXPECT_EQ(terminal.fgColour, 7);
    EXPECT_EQ(terminal.bgColour, 0);
    EXPECT_FALSE(terminal.boldOn || terminal.blinkOn || terminal.reverseOn);
    EXPECT_EQ(terminal.savedRow, -1);
    EXPECT_EQ(terminal.savedCol, -1);
}

struct WriteCase {
    std::string text;
    std::string shown;
    std::uint8_t attribute;  // of the first cell shown
};

// The code is an upper-case @X and two characters for background and foreground. Only three bits
// of the background count, so 9F shows as 0x1F and F0 as 0x70. Letters past F are still taken as a
// code, but a lower-case @x, or @X with a single character after it, is printed as it stands.
TEST_F(ScreenTest, LocalWriteCodes) {
    for (const WriteCase& c : {WriteCase{"@X1Ea@b", "a@b", 0x1E}, WriteCase{"@x0F", "@x0F", 0x07},
                               WriteCase{"@X0Fok", "ok", 0x0F}, WriteCase{"@XzZx", "x", 0x73},
                               WriteCase{"@X9Fx", "x", 0x1F}, WriteCase{"@XF0x", "x", 0x70},
                               WriteCase{"@Xa", "@Xa", 0x07}, WriteCase{"@cls@", "@cls@", 0x07}}) {
        // Gives each case a fresh screen, so its text starts in the first cell and the colours of
        // the case before don't carry over.
        Screen().SetMode(25);
        LocalWrite(door, Text(c.text));
        EXPECT_EQ(ScreenRow(1).substr(0, c.shown.size()), c.shown) << c.text;
        EXPECT_EQ(Screen().At(0, 0).attribute, c.attribute) << c.text;
        // The cell after the expected text must be blank, which catches leftover pieces of a code.
        EXPECT_EQ(ScreenRow(1)[c.shown.size()], ' ') << c.text;
    }
}

// @CLS@ is carried out, but the escape sequence is printed as four plain characters, because
// LocalWrite does not go through the terminal.
TEST_F(ScreenTest, LocalWriteClearsTheScreenAndIgnoresTheTerminal) {
    Fill('#', 0x07);
    LocalWrite(door, Text("@CLS@@X07" + ESC + "[2J"));
    EXPECT_EQ(ScreenRow(1).substr(0, 5), ESC + "[2J ");
    EXPECT_EQ(ScreenRow(2), std::string(80, ' '));
}

// The b is character 254 and still fits; the c is dropped. Counted from 0 the b is at 253 = 3 * 80
// + 13, hence row 3, column 13.
TEST_F(ScreenTest, LocalWritePrintsAtMost254Characters) {
    LocalWrite(door, Text(std::string(253, 'a') + "bc"));
    EXPECT_EQ(Screen().At(3, 12).character, 'a');  // the 253rd character
    EXPECT_EQ(Screen().At(3, 13).character, 'b');
    EXPECT_EQ(Screen().At(3, 14).character, ' ');
}

// Clears the status rows, keeps the frame, then builds the same picture by hand with LocalWrite
// and compares the two. Attribute 0x3A is set beforehand because neither the status line nor the
// blanks should leave that value by chance.
TEST_F(ScreenTest, ClearStatusLinesBlanksAsLocalWriteWould) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    Screen().SetAttribute(0x3A);
    ClearStatusLines(door.session);
    const platform::screen::ScreenFrame cleared = Screen().Frame();
    EXPECT_EQ(Screen().Attribute(), 0x3A);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 25}));

    ClearLocalScreen(door);
    Screen().SetAttribute(0x3A);
    // The window must cover the whole screen for the blanks to reach rows 1 and 2. Each text is 84
    // long: four characters of colour code and 80 blanks, exactly one row, so the second write
    // begins on the next row.
    Screen().SetWindow(1, 1, 80, 25);
    const Text blanks = FitText(Text("@X00"), 84, true);
    LocalWrite(door, blanks);
    LocalWrite(door, blanks);
    SetLocalTextWindow(door.session);
    Screen().SetAttribute(0x3A);
    EXPECT_EQ(Screen().Frame(), cleared);
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
    EXPECT_EQ(Screen().At(1, 79), (platform::screen::Cell{' ', 0x00}));
}

// Random bytes, with every escape piece made likely, never take the cursor
// out of the window, the buffer past 50 or anything onto the status rows.
TEST_F(ScreenTest, RandomBytesStayInBounds) {
    door.session.drop.statusLineOn = 1;
    ClearLocalScreen(door);
    const std::string statusRow1 = ScreenRow(1);
    const std::string statusRow2 = ScreenRow(2);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20261222);
    const std::string likely = "\x1B[;0123456789ABCDHJKfmsu\x08\x09\x0A\x0B\x0C\x0D\x07";
    for (int i = 0; i < 20000; ++i) {
        const unsigned pick = random() % 4;
        // About a quarter of the bytes can have any value; the rest come from the characters that
        // build sequences, or few commands would ever be completed.
        const char ch =
            pick == 0 ? static_cast<char>(random() % 256) : likely[random() % likely.size()];
        TerminalPut(door, ch);
        const platform::screen::TextScreen& screen = Screen();
        ASSERT_LE(door.console.terminal.escBuffer.size(), 50u);
        ASSERT_GE(screen.CursorColumn(), 1);
        ASSERT_LE(screen.CursorColumn(), screen.WindowWidth());
        ASSERT_GE(screen.CursorRow(), 1);
        ASSERT_LE(screen.CursorRow(), screen.WindowHeight());
        ASSERT_EQ(screen.Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
        ASSERT_EQ(screen.Rows(), 25);
        // The limits above are checked after each byte, the contents of the status rows only after
        // every 97th. A stray write there would still show at a later check unless something had
        // redrawn the row.
        if (i % 97 == 0) {
            ASSERT_EQ(ScreenRow(1), statusRow1) << i;
            ASSERT_EQ(ScreenRow(2), statusRow2) << i;
            ASSERT_EQ(screen.Frame().cells.size(), 25u * 80u);
        }
    }
}

}  // namespace

namespace {

// Texts fed in parts with TerminalWrite show what the same bytes fed one by
// one with TerminalPut show: runs of glyphs meet controls, escape sequences
// (split between parts, unusable, too long) and the window's edges.
struct RunFeedCase {
    // Each part goes to the terminal in a call of its own, so the places where a text is divided
    // are part of the case.
    const char* name;
    std::vector<std::string> parts;
    bool statusRows = false;
};

void PrintTo(const RunFeedCase& c, std::ostream* os) {
    *os << c.name;
}

// Plays the same parts by both routes and compares what is left on the screen and in the terminal.
class TerminalWriteCases : public ScreenTest, public ::testing::WithParamInterface<RunFeedCase> {
  protected:
    // The frame alone would miss state that only affects later output: an unfinished sequence, a
    // saved cursor row or bold being on.
    struct Seen {
        platform::screen::ScreenFrame frame;
        std::uint8_t attribute = 0;
        std::string escBuffer;
        int savedRow = 0;
        bool boldOn = false;
        bool operator==(const Seen&) const = default;
    };

    // Runs twice within one test, so it calls SetUp again and resets the terminal; otherwise the
    // second run would start from what the first one left.
    Seen Show(bool inRuns) {
        SetUp();
        ResetTerminalState(door);
        if (GetParam().statusRows) {
            door.session.drop.statusLineOn = 1;
            ClearLocalScreen(door);
        }
        // Leaves 11 cells in the row and few rows below it. The 503 glyphs of the first case need
        // seven more rows after this one, so they both wrap and scroll.
        Screen().MoveCursor(70, 20);
        for (const std::string& part : GetParam().parts) {
            if (inRuns) {
                TerminalWrite(door, part);
            } else {
                Feed(part);
            }
        }
        const TerminalState& state = door.console.terminal;
        return Seen{Screen().Frame(), Screen().Attribute(), state.escBuffer.str(), state.savedRow,
                    state.boldOn};
    }
};

TEST_P(TerminalWriteCases, ShowWhatEachCharacterAloneShows) {
    const Seen oneByOne = Show(false);
    const Seen inRuns = Show(true);
    // Checked apart from the full comparison, so a failure tells a wrong picture from a wrong
    // terminal state.
    EXPECT_EQ(inRuns.frame, oneByOne.frame);
    EXPECT_EQ(inRuns, oneByOne);
}

// The literals are divided after a hex escape because a following letter such as c would be read
// as another hex digit. One case splits a sequence inside a number and another right after ESC,
// the points where a run of glyphs could be taken up too early.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalWriteCases,
    ::testing::Values(
        RunFeedCase{"GlyphsWrapAndScroll", {std::string(500, 'g') + "\xB0\xB1\xDB"}},
        RunFeedCase{"ControlsBetweenGlyphs",
                    {"ab\x07"
                     "c\x08"
                     "d\x09"
                     "e\x0A"
                     "f\x0D"
                     "g\x0B"
                     "h"}},
        RunFeedCase{"ClearScreenMidRun",
                    {"before\x0C"
                     "after"},
                    true},
        RunFeedCase{"ColoursBetweenRuns",
                    {ESC + "[1;31;44mred" + ESC + "[0mplain" + ESC + "[7minverse"}},
        RunFeedCase{"SequenceSplitBetweenParts", {"abc" + ESC + "[1;3", "2mgreen", ESC, "[Kx"}},
        RunFeedCase{
            "UnusableSequencesShowAsText",
            {ESC + "x" + ESC + "[123mtoo long" + ESC + ESC + "[?1h" + ESC + "[s" + ESC + "[u"}},
        RunFeedCase{"OverlongSequenceIsShown", {ESC + "[" + std::string(60, '1') + "tail"}},
        RunFeedCase{"StatusRowsBelowTheWindow", {std::string(400, 's') + "\r\n" + "end"}, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
