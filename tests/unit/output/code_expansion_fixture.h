#pragma once

// A door for the tests of code expansion and the information macros: a
// caller and a board filled in, and the control codes' actions replaced by a
// recorder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/output/code_actions.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/session/session.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace output_test {

// What the control codes asked for, in order. The actions are plain function
// pointers, so the log they write to lives outside the fixture.
struct ActionLog {
    int pauses = 0;
    int hangups = 0;
    std::vector<std::pair<int, int>> cursorMoves;
    std::chrono::milliseconds delayed{0};
    // Run inside the pause, as a sysop key or the watchdog would.
    void (*duringPause)(Door& door) = nullptr;
};

inline ActionLog& Actions() {
    static ActionLog log;
    return log;
}

inline void RecordPause(Door& door) {
    ++Actions().pauses;
    if (Actions().duringPause) {
        Actions().duringPause(door);
    }
}
inline void RecordCursorTo(Door& /*door*/, std::int16_t x, std::int16_t y) {
    Actions().cursorMoves.emplace_back(x, y);
}
inline void RecordHangup(Door& /*door*/) {
    ++Actions().hangups;
}
inline void RecordDelay(Door& /*door*/, std::chrono::milliseconds duration) {
    Actions().delayed += duration;
}

inline std::string Joined(const ExpandedPieces& pieces) {
    return pieces[0].str() + pieces[1].str() + pieces[2].str();
}

class CodeExpansionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->state->pageMode = 1;
        door.session.record->state->linesSincePause = 9;
        door.session.nodeNumber = 1;
        door.session.drop.emulation = "ANS";
        door.session.drop.userName = "JOHN DOE";
        door.session.drop.calls = 42;
        door.session.drop.nodeNumber = 1;
        door.session.config.baudRate = 38400;
        Actions() = ActionLog{};
        door.console.codeActions =
            CodeActions{RecordPause, RecordCursorTo, RecordHangup, RecordDelay};
    }

    SessionState& State() { return *door.session.record->state; }
    std::string Expand(const std::string& text, bool acting) {
        return Joined(ExpandCodes(door, Text(text), acting));
    }

    Door door;
};

}  // namespace output_test
