#pragma once

// A session for the tests of the two chats: the caller on a scripted port
// that records what is sent, the sysop on the headless console's scripted
// keyboard, a fake clock, the board's text, system, log and node folders in
// a temporary directory, and a script of steps that the chats' idle passes
// (and the key wait's) play one by one: each step brings keys from either
// side, so both can type "at the same time" in a known order.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/comm/port.h"
#include "kit/input/chat_common.h"
#include "kit/input/key_input.h"
#include "kit/input/key_wait.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/input/key_wait_session.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace chat_test {

inline constexpr std::string_view kSysopColour = "@X0E";   // yellow on black
inline constexpr std::string_view kCallerColour = "@X0B";  // light cyan on black
inline constexpr std::uint8_t kSysopAttribute = 0x0E;
inline constexpr std::uint8_t kCallerAttribute = 0x0B;
inline constexpr std::string_view kSysopAnsi = "\x1b[1;33;40m";
inline constexpr std::string_view kCallerAnsi = "\x1b[1;36;40m";
inline constexpr std::string_view kMorePrompt = "More?";

// The caller's line. With arrivesAfterSysopKey, a byte waiting to arrive is
// ready only once the sysop's keys are all read: the caller's key comes in
// during the pass that took the sysop's.
class CallerPort final : public ComPort {
  public:
    void Open() override {}
    void Close() override {}
    void SendText(const Text& text) override { sent += text.str(); }
    void SendLine(const Text& text) override { sent += text.str() + "\r\n"; }
    bool CharReady() override {
        return !incoming.empty() &&
               !(arrivesAfterSysopKey && console != nullptr && console->KeyWaiting());
    }
    std::uint8_t ReadChar() override {
        if (incoming.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(incoming.front());
        incoming.pop_front();
        return byte;
    }
    bool Carrier() override { return carrier; }
    bool Ring() override { return false; }
    void Flush() override {}
    void Hangup() override {}

    void Type(std::string_view bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }

    std::deque<char> incoming;
    std::string sent;
    bool arrivesAfterSysopKey = false;
    // The console whose key the byte waits for.
    platform::screen::LocalConsole* console = nullptr;
    bool carrier = true;
};

inline std::string Extended(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}
inline const std::string kF1 = Extended(59);

class ChatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE_CONSOLE", "none", 1);
        input_test::DrainKeyboard(door);
        port.console = &door.localConsole;
        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        door.session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        door.session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
        (*door.session.record->stringBlock1)[10 - 1] =
            Text(std::string(kSysopColour) + " the sysop's colour");
        (*door.session.record->stringBlock1)[11 - 1] =
            Text(std::string(kCallerColour) + " the caller's colour");
        (*door.session.record->stringBlock2)[71 - 51] = Text("Press a key");
        (*door.session.record->stringBlock2)[72 - 51] = Text(kMorePrompt);
        (*door.session.record->stringBlock2)[73 - 51] = Text("The sysop shows you a file.");
        (*door.session.record->stringBlock2)[74 - 51] = Text("Here it comes:");
        (*door.session.record->stringBlock4)[200 - 151] = Text("Only a few minutes left!");

        door.session.nodeNumber = 5;
        door.session.config.baudRate = 19200;
        door.session.config.portDriver = 2;
        door.session.config.screen25 = 1;
        door.session.config.sysopName = "Sam Sysop";
        door.session.config.systemDir = Dos("SYSTEM");
        door.session.config.logDir = Dos("LOGS");
        door.session.config.nodeDir = Dos("NODES");
        door.session.config.textDirs[1] = Dos("TEXT");
        for (const char* folder : {"SYSTEM", "LOGS", "NODES", "TEXT"}) {
            std::filesystem::create_directories(dir.path() / folder);
        }
        door.session.drop.nodeNumber = 5;
        door.session.drop.language = 1;
        door.session.drop.emulation = "ANS";
        door.session.drop.screenLines = 24;
        door.session.drop.userName = "Jane Caller";
        door.session.drop.logonTime = "12:00:00";
        door.session.drop.statusLineOn = 0;

        SessionState& state = State();
        input_test::StartQuietState(state);
        state.pageMode = 1;
        state.timeLeftAtStart = 10 * 3600;

        input_test::ConnectDoor(door, clock, port, [this] { IdlePass(); });
    }

    void TearDown() override {
        input_test::DrainKeyboard(door);
        door.session.screen.SetMode(25);
    }

    SessionState& State() { return *door.session.record->state; }

    // A folder of the temporary board as the board's files name it.
    std::string Dos(std::string_view folder) const {
        return dir.path().string() + "\\" + std::string(folder);
    }
    void WriteFile(std::string_view folder, std::string_view name, std::string_view content) {
        std::ofstream(dir.path() / folder / name, std::ios::binary) << content;
    }
    std::string ReadFile(std::string_view folder, std::string_view name) const {
        std::ifstream in(dir.path() / folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The sysop's keys as the PC keyboard's bytes, queued now.
    void Press(std::string_view keys) { door.localConsole.FeedKeys(keys); }

    // What one idle pass brings: keys of the sysop, of the caller, or both.
    void Step(std::string sysopKeys, std::string callerKeys = {}) {
        steps.push_back([this, sysopKeys, callerKeys] {
            Press(sysopKeys);
            port.Type(callerKeys);
        });
    }
    // One step per character, the two sides taking turns.
    void Alternate(std::string_view sysopText, std::string_view callerText) {
        for (std::size_t i = 0; i < std::max(sysopText.size(), callerText.size()); ++i) {
            if (i < sysopText.size()) {
                Step(std::string(1, sysopText[i]));
            }
            if (i < callerText.size()) {
                Step({}, std::string(1, callerText[i]));
            }
        }
    }

    // Screen row (1-based) of the local screen as text, trailing blanks dropped.
    std::string Row(int row) {
        const platform::screen::ScreenFrame frame = door.session.screen.Frame();
        std::string text;
        for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
            text += static_cast<char>(frame.At(row - 1, column).character);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::uint8_t AttributeAt(int column, int row) {
        return door.session.screen.Frame().At(row - 1, column - 1).attribute;
    }
    // The cursor as (column, row), 1-based on the whole screen.
    std::pair<int, int> Cursor() {
        const platform::screen::ScreenFrame frame = door.session.screen.Frame();
        return {frame.cursorColumn + 1, frame.cursorRow + 1};
    }

    door_test::TempDir dir;
    door_test::FakeClock clock;
    CallerPort port;
    // After the port and the folders, so it goes before them.
    Door door;
    std::deque<std::function<void()>> steps;

  private:
    // Plays the next step. With none left the test has gone wrong: the sysop
    // presses Escape (which ends a chat), and a wait that still goes on is cut short.
    void IdlePass() {
        clock.Advance(std::chrono::milliseconds(100));
        if (!steps.empty()) {
            const std::function<void()> step = steps.front();
            steps.pop_front();
            step();
            return;
        }
        if (++passesBeyondScript == 1) {
            ADD_FAILURE() << "a wait went on beyond the script";
        }
        if (passesBeyondScript > 100) {
            ::fprintf(stderr, "the wait did not end\n");
            door_test::ExitAtOnce(99);
        }
        Press("\x1b");
    }

    int passesBeyondScript = 0;
};

}  // namespace chat_test
