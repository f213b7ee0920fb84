#pragma once

// A session for the tests of code expansion and the information macros: the
// session records reset, a caller and a board filled in, and the control
// codes' actions replaced by a recorder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/output/code_actions.h"
#include "kit/output/expand_codes.h"
#include "kit/session/session_data.h"

namespace output_test {

// What the control codes asked for, in order.
struct ActionLog {
    int pauses = 0;
    int hangups = 0;
    std::vector<std::pair<int, int>> cursorMoves;
    std::chrono::milliseconds delayed{0};
    // Run inside the pause, as a sysop key or the watchdog would.
    void (*duringPause)() = nullptr;
};

inline ActionLog& Actions() {
    static ActionLog log;
    return log;
}

inline void RecordPause() {
    ++Actions().pauses;
    if (Actions().duringPause) {
        Actions().duringPause();
    }
}
inline void RecordCursorTo(std::int16_t x, std::int16_t y) {
    Actions().cursorMoves.emplace_back(x, y);
}
inline void RecordHangup() {
    ++Actions().hangups;
}
inline void RecordDelay(std::chrono::milliseconds duration) {
    Actions().delayed += duration;
}

inline std::string Joined(const ExpandedPieces& pieces) {
    return pieces[0].str() + pieces[1].str() + pieces[2].str();
}

class CodeExpansionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSessionData();
        Session = std::make_unique<DoorSession>();
        Session->state = std::make_unique<SessionState>();
        Session->state->pageMode = 1;
        Session->state->linesSincePause = 9;
        NodeNumber = 1;
        dropRecord.emulation = "ANS";
        dropRecord.userName = "JOHN DOE";
        dropRecord.calls = 42;
        dropRecord.nodeNumber = 1;
        boardConfig.baudRate = 38400;
        Actions() = ActionLog{};
        UseCodeActions(CodeActions{RecordPause, RecordCursorTo, RecordHangup, RecordDelay});
    }
    void TearDown() override {
        ResetCodeActions();
        Actions() = ActionLog{};
        ResetSessionData();
    }

    static SessionState& State() { return *Session->state; }
    static std::string Expand(const std::string& text, bool acting) {
        return Joined(ExpandCodes(Text(text), acting));
    }
};

}  // namespace output_test
