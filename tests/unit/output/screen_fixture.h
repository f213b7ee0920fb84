#pragma once

// A fresh local screen and session for the tests of the local terminal and
// the screen save: 25 rows, the session records reset, no status rows unless
// a test turns them on, and a fixed free memory figure.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "platform/dos/memory.h"
#include "platform/screen/text_screen.h"

namespace output_test {

inline std::uint64_t FixedMemory() {
    return 512 * 1024;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSessionData();
        Session = std::make_unique<DoorSession>();
        Session->state = std::make_unique<SessionState>();
        Session->state->localRows = 25;
        Session->state->statusPage = 1;
        boardConfig.screen25 = 1;
        boardConfig.statusColourText = 0x0F;
        boardConfig.statusColourBack = 0x01;
        boardConfig.statusColourName = 0x0E;
        dropRecord.screenLines = 24;
        dropRecord.userName = "Sam Caller";
        dropRecord.emulation = "ANS";
        platform::UseFreeMemoryProbe(FixedMemory);
        platform::LocalScreen().SetMode(25);
        platform::LocalScreen().SetScreenOn(true);
        ResetTerminalState();
        SetLocalTextWindow();
    }
    void TearDown() override {
        platform::UseFreeMemoryProbe(nullptr);
        ResetSessionData();
    }

    static platform::TextScreen& Screen() { return platform::LocalScreen(); }

    static void Feed(std::string_view bytes) {
        for (const char c : bytes) {
            TerminalPut(c);
        }
    }

    // The characters of a 1-based screen row (not window-relative).
    static std::string ScreenRow(int row) {
        std::string text;
        for (int column = 0; column < platform::kScreenColumns; ++column) {
            text.push_back(static_cast<char>(Screen().At(row - 1, column).character));
        }
        return text;
    }

    // Every cell of the screen written with ch in attribute, cursor back home.
    static void Fill(char ch, std::uint8_t attribute) {
        platform::TextScreen& screen = Screen();
        const platform::TextWindow window = screen.Window();
        screen.SetWindow(1, 1, platform::kScreenColumns, screen.Rows());
        for (int row = 1; row <= screen.Rows(); ++row) {
            for (int column = 1; column <= platform::kScreenColumns; ++column) {
                screen.MoveCursor(column, row);
                screen.WriteAtCursor(static_cast<std::uint8_t>(ch), attribute);
            }
        }
        screen.SetWindow(window.left, window.top, window.right, window.bottom);
    }
};

}  // namespace output_test
