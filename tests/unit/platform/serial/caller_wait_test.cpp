#include "platform/serial/caller_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"

namespace platform::serial {
namespace {

// A headless console with keys fed in, a pipe standing for the listener
// (readable: the caller knocks) and a screen with something on it.
class CallerWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE_CONSOLE", "none", 1);
        ASSERT_EQ(::pipe(knock_.data()), 0);
        ASSERT_EQ(::pipe(other_.data()), 0);
        screen::TextScreen& screen = screen_;
        screen.SetMode(25);
        for (const char c : std::string("the board's last words")) {
            screen.PutGlyph(static_cast<std::uint8_t>(c));
        }
        screen.SetWindow(1, 3, screen::kScreenColumns, 25);
        screen.MoveCursor(7, 4);
        screen.SetAttribute(0x1E);
        screen.SetCursorVisible(false);
    }
    void TearDown() override {
        for (const int fd : {knock_[0], knock_[1], other_[0], other_[1]}) {
            ::close(fd);
        }
    }

    void Knock() { ASSERT_EQ(::write(knock_[1], "x", 1), 1); }
    // The listener the caller knocks on, and another (a name's second address) after it.
    [[nodiscard]] std::array<int, 2> Listeners() const { return {other_[0], knock_[0]}; }

    std::vector<std::uint8_t> Cells() const {
        std::vector<std::uint8_t> cells(screen_.CellBytes());
        screen_.ReadCellBytes(cells);
        return cells;
    }

    screen::TextScreen screen_;
    screen::LocalConsole console_{screen_};

  private:
    std::array<int, 2> knock_{-1, -1};
    std::array<int, 2> other_{-1, -1};
};

TEST_F(CallerWaitTest, AltXOrCtrlCStopsAndOtherKeysAreDropped) {
    for (const std::string& keys :
         {std::string{'\0', 45}, std::string{'\x03'}, std::string{'q', '\r', '\0', 59, '\x03'}}) {
        console_.FeedKeys(keys);
        EXPECT_EQ(WaitForCaller(&console_, Listeners(), "a test caller"), CallerWaitEnd::kStopped);
        EXPECT_FALSE(console_.KeyWaiting()) << "the stop key is taken";
    }
}

TEST_F(CallerWaitTest, TheCallerEndsTheWaitAndTheScreenIsAsItWas) {
    const std::vector<std::uint8_t> before = Cells();
    const screen::TextScreen& screen = screen_;
    const screen::TextWindow window = screen.Window();
    console_.FeedKeys("y");  // a key before the caller: not the caller's, not a stop
    Knock();
    EXPECT_EQ(WaitForCaller(&console_, Listeners(), "a test caller"),
              CallerWaitEnd::kCallerArrived);
    EXPECT_FALSE(console_.KeyWaiting());
    EXPECT_EQ(Cells(), before);
    EXPECT_EQ(screen.Window(), window);
    EXPECT_EQ(screen.CursorColumn(), 7);
    EXPECT_EQ(screen.CursorRow(), 4);
    EXPECT_EQ(screen.Attribute(), 0x1E);
    EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(CallerWaitTest, WithoutAConsoleTheCallerStillEndsTheWait) {
    const std::vector<std::uint8_t> before = Cells();
    Knock();
    EXPECT_EQ(WaitForCaller(nullptr, Listeners(), "a test caller"), CallerWaitEnd::kCallerArrived);
    EXPECT_EQ(Cells(), before) << "nothing is drawn on a screen the wait was not given";
}

TEST(CallerWaitNotice, SaysWhatAndHowToStopWithinTheScreensWidth) {
    const std::string stop = "Alt-X or Ctrl-C stops waiting and ends the door.";
    EXPECT_EQ(CallerWaitNotice("a caller"),
              (std::vector<std::string>{"Waiting for a caller.", stop}));
    const std::vector<std::string> cut =
        CallerWaitNotice("a telnet caller on " + std::string(300, 'h'));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], "Waiting for a telnet caller on " + std::string(80 - 31, 'h'));
    EXPECT_EQ(cut[1], stop);
}

}  // namespace
}  // namespace platform::serial
