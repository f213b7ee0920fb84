#pragma once

// A fresh local screen and door for the tests of the local terminal and the
// screen save: 25 rows, no status rows unless a test turns them on, and a
// fixed free memory figure.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/dos/memory.h"
#include "platform/screen/text_screen.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace output_test {

inline std::uint64_t FixedMemory() {
    return 512 * 1024;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->state->localRows = 25;
        door.session.record->state->statusPage = 1;
        door.session.config.screen25 = 1;
        door.session.config.statusColourText = 0x0F;
        door.session.config.statusColourBack = 0x01;
        door.session.config.statusColourName = 0x0E;
        door.session.drop.screenLines = 24;
        door.session.drop.userName = "Sam Caller";
        door.session.drop.emulation = "ANS";
        door.session.freeMemory = FixedMemory;
        door.session.screen.SetMode(25);
        door.session.screen.SetScreenOn(true);
        SetLocalTextWindow(door.session);
    }

    platform::screen::TextScreen& Screen() { return door.session.screen; }

    void Feed(std::string_view bytes) {
        for (const char c : bytes) {
            TerminalPut(door, c);
        }
    }

    // The characters of a 1-based screen row (not window-relative).
    std::string ScreenRow(int row) {
        std::string text;
        for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
            text.push_back(static_cast<char>(Screen().At(row - 1, column).character));
        }
        return text;
    }

    // Every cell of the screen written with ch in attribute, cursor back home.
    void Fill(char ch, std::uint8_t attribute) {
        platform::screen::TextScreen& screen = Screen();
        const platform::screen::TextWindow window = screen.Window();
        screen.SetWindow(1, 1, platform::screen::kScreenColumns, screen.Rows());
        for (int row = 1; row <= screen.Rows(); ++row) {
            for (int column = 1; column <= platform::screen::kScreenColumns; ++column) {
                screen.MoveCursor(column, row);
                screen.WriteAtCursor(static_cast<std::uint8_t>(ch), attribute);
            }
        }
        screen.SetWindow(window.left, window.top, window.right, window.bottom);
    }

    Door door;
};

}  // namespace output_test
