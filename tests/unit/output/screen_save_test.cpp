#include "kit/output/screen_save.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/output/door.h"
#include "kit/output/screen_mode.h"
#include "kit/session/status_line.h"
#include "tests/unit/output/screen_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

using output_test::ScreenTest;

// Row r (1-based) written with the letter 'a' + r - 1 across the whole screen.
void Letters(platform::screen::TextScreen& screen) {
    screen.SetWindow(1, 1, 80, screen.Rows());
    for (int row = 1; row <= screen.Rows(); ++row) {
        for (int column = 1; column <= 80; ++column) {
            screen.MoveCursor(column, row);
            screen.WriteAtCursor(static_cast<std::uint8_t>('a' + (row - 1) % 26),
                                 static_cast<std::uint8_t>(row));
        }
    }
}

TEST_F(ScreenTest, SaveAndRestoreGiveBackCellsAndCursor) {
    Letters(door.session.screen);
    SetLocalTextWindow(door.session);
    Screen().MoveCursor(17, 9);
    const platform::screen::ScreenFrame before = Screen().Frame();
    ScreenSaveSlot slot;
    SaveScreen(door, slot);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->bytes[0], 'a');
    EXPECT_EQ(slot->bytes[1], 1);
    EXPECT_EQ(slot->bytes[ScreenSaveBlock::columnByte], 17);
    EXPECT_EQ(slot->bytes[ScreenSaveBlock::rowByte], 9);

    LocalWrite(door, "@CLS@@X1Eprompt over the screen");
    RestoreScreen(door, slot);
    EXPECT_FALSE(slot);
    const platform::screen::ScreenFrame after = Screen().Frame();
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.cursorColumn, before.cursorColumn);
    EXPECT_EQ(after.cursorRow, before.cursorRow);
}

TEST_F(ScreenTest, RestoringAnEmptySlotChangesNothing) {
    Letters(door.session.screen);
    const platform::screen::ScreenFrame before = Screen().Frame();
    ScreenSaveSlot slot;
    RestoreScreen(door, slot);
    EXPECT_EQ(Screen().Frame(), before);
}

TEST_F(ScreenTest, SaveSizeFollowsTheFirstLineModeFlag) {
    struct Case {
        Flag BoardConfig::*flag;
        std::size_t size;
    };
    for (const Case& c : {Case{&BoardConfig::screen25, 4000}, Case{&BoardConfig::screen30, 4800},
                          Case{&BoardConfig::screen34, 5440}, Case{&BoardConfig::screen43, 6880},
                          Case{&BoardConfig::screen50, 8000}, Case{&BoardConfig::screen60, 9600}}) {
        door.session.config = BoardConfig{};
        door.session.config.*(c.flag) = 1;
        door.session.config.screen60 = 1;
        EXPECT_EQ(ScreenSaveSize(door), c.size);
    }
    door.session.config = BoardConfig{};
    Screen().SetMode(43);
    EXPECT_EQ(ScreenSaveSize(door), 6880u);  // no flag: the screen as it is
}

TEST_F(ScreenTest, ScreenModeTakesTheLastFlagSet) {
    door.session.config.screen25 = 1;
    door.session.config.screen43 = 1;
    door.session.config.monochrome = 1;
    Letters(door.session.screen);
    SetScreenMode(door);
    EXPECT_EQ(Screen().Rows(), 43);
    EXPECT_TRUE(Screen().Monochrome());
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
    door.session.config = BoardConfig{};
    Letters(door.session.screen);
    SetScreenMode(door);  // no flag: cleared in the rows it has
    EXPECT_EQ(Screen().Rows(), 43);
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
}

TEST_F(ScreenTest, ToggleTo50LinesKeepsTheScreenAndTheCursor) {
    door.session.drop.statusLineOn = 1;
    Letters(door.session.screen);
    SetLocalTextWindow(door.session);
    Screen().MoveCursor(30, 20);
    ToggleScreenLines(door);
    EXPECT_EQ(Screen().Rows(), 50);
    EXPECT_EQ(door.session.record->state->localRows, 50);
    EXPECT_EQ(door.session.config.screen25, 0);
    EXPECT_EQ(door.session.config.screen50, 1);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 50}));
    EXPECT_EQ(ScreenRow(3), std::string(80, 'c'));
    EXPECT_EQ(ScreenRow(25), std::string(80, 'y'));
    EXPECT_EQ(ScreenRow(26), std::string(80, ' '));  // beyond the save: blank
    EXPECT_EQ(ScreenRow(1).substr(0, 16), " User:Sam Caller");
    EXPECT_EQ(Screen().CursorColumn(), 30);
    EXPECT_EQ(Screen().CursorRow(), 20);
    EXPECT_TRUE(Screen().CursorVisible());
    EXPECT_FALSE(door.console.screenSave);
}

TEST_F(ScreenTest, ToggleTo25LinesKeepsTheTopAndFoldsALowCursor) {
    struct Case {
        bool statusLineOn;
        int row;
        int expectedRow;
    };
    for (const Case& c : {Case{true, 23, 23}, Case{true, 30, 5}, Case{true, 24, 1},
                          Case{false, 25, 25}, Case{false, 40, 15}}) {
        door.session.config.screen25 = 0;
        door.session.config.screen50 = 1;
        door.session.record->state->localRows = 50;
        door.session.drop.statusLineOn = c.statusLineOn ? 1 : 0;
        Screen().SetMode(50);
        Letters(door.session.screen);
        SetLocalTextWindow(door.session);
        Screen().MoveCursor(11, c.row);
        ToggleScreenLines(door);
        EXPECT_EQ(Screen().Rows(), 25);
        EXPECT_EQ(door.session.record->state->localRows, 25);
        EXPECT_EQ(ScreenRow(25), std::string(80, 'y'));
        // A row outside the new window is not applied: row 24 folds to -1, and
        // the cursor stays at the window's top-left where the new mode left it.
        EXPECT_EQ(Screen().CursorRow(), c.expectedRow) << c.row;
    }
}

}  // namespace
