#include "platform/screen/console_view.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FollowCase {
    int top;
    int cursorRow;
    int screenRows;
    int terminalRows;
    int expected;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << "top " << c.top << ", cursor row " << c.cursorRow << ", " << c.screenRows << " rows on "
        << c.terminalRows;
}

class FollowCursorTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowCursorTest, KeepsTheCursorsRowInView) {
    const FollowCase& c = GetParam();
    EXPECT_EQ(platform::screen::FollowCursor(c.top, c.cursorRow, c.screenRows, c.terminalRows),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FollowCursorTest,
    ::testing::Values(FollowCase{0, 23, 25, 24, 0},    // still in view: no move
                      FollowCase{0, 24, 25, 24, 1},    // the last row: one down
                      FollowCase{1, 5, 25, 24, 1},     // back up inside the view
                      FollowCase{1, 0, 25, 24, 0},     // above the view: up to it
                      FollowCase{0, 49, 50, 24, 26},   // a 50-row screen: to the bottom
                      FollowCase{26, 10, 50, 24, 10},  // and up again
                      FollowCase{30, 49, 50, 24, 26},  // a view past the end comes back
                      FollowCase{7, 24, 25, 25, 0},    // the terminal holds the screen
                      FollowCase{7, 49, 50, 60, 0},    // a larger terminal
                      FollowCase{7, 10, 25, 0, 0}));   // no size known: all of it

platform::screen::ScreenFrame Numbered(int rows) {
    platform::screen::ScreenFrame frame;
    frame.rows = rows;
    frame.cells.resize(static_cast<std::size_t>(rows * platform::screen::kScreenColumns));
    for (int row = 0; row < rows; ++row) {
        frame.cells[static_cast<std::size_t>(row * platform::screen::kScreenColumns)].character =
            static_cast<std::uint8_t>('A' + row);
    }
    return frame;
}

TEST(ViewOfFrame, TakesTheRowsFromTheTopWithTheCursorCountedFromThere) {
    platform::screen::ScreenFrame frame = Numbered(25);
    frame.cursorRow = 24;
    frame.cursorColumn = 7;
    const platform::screen::ScreenFrame view = platform::screen::ViewOfFrame(frame, 1, 24);
    ASSERT_EQ(view.rows, 24);
    ASSERT_EQ(view.cells.size(), 24U * platform::screen::kScreenColumns);
    EXPECT_EQ(view.At(0, 0).character, 'B');
    EXPECT_EQ(view.At(23, 0).character, 'Y');
    EXPECT_EQ(view.cursorRow, 23);
    EXPECT_EQ(view.cursorColumn, 7);
}

TEST(ViewOfFrame, ATerminalThatHoldsTheScreenGetsAllOfIt) {
    const platform::screen::ScreenFrame frame = Numbered(25);
    EXPECT_EQ(platform::screen::ViewOfFrame(frame, 3, 25), frame);
    EXPECT_EQ(platform::screen::ViewOfFrame(frame, 3, 40), frame);
    // A top beyond the screen is held inside it.
    EXPECT_EQ(platform::screen::ViewOfFrame(Numbered(50), 40, 24).At(0, 0).character, 'A' + 26);
}

}  // namespace
