#pragma once

// A session for the tests of the key wait, the watchdog and the key and line
// input: a caller on a scripted port, the sysop on the headless console's
// scripted keyboard, a fake clock, and a timeline that the key wait's idle
// passes play: each idle pass moves the clock one second on and then does
// what the timeline holds for that second (a key from either side, a lost
// carrier, a look at the screen).

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/comm/port.h"
#include "kit/input/key_input.h"
#include "kit/input/key_wait.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/process/program_exit.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/input/key_wait_session.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace input_test {

inline constexpr std::string_view kBullet = "\xE2\x96\xA0 ";  // code page 437 byte FEh
inline constexpr std::string_view kWarning = "Only a few minutes left!";
inline constexpr std::string_view kKeyPrompt = "Press a key";

// The caller's line: bytes queued to arrive, the carrier and the ring
// indicator as the test sets them, and everything sent (line ends as CR LF).
class ScriptedPort final : public ComPort {
  public:
    void Open() override {}
    void Close() override {}
    void SendText(const Text& text) override { sent += text.str(); }
    void SendLine(const Text& text) override { sent += text.str() + "\r\n"; }
    bool CharReady() override { return !incoming.empty(); }
    bool InputHeld() const override { return held; }
    std::uint8_t ReadChar() override {
        if (incoming.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(incoming.front());
        incoming.pop_front();
        return byte;
    }
    bool Carrier() override { return carrier; }
    bool Ring() override { return ring; }
    void Flush() override {}
    void Hangup() override { ++hangups; }
    std::vector<platform::process::WakeSource> Wakes() const override {
        if (descriptor < 0) {
            return {};
        }
        return {platform::process::WakeSource::OfDescriptor(descriptor)};
    }

    void Type(std::string_view bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }

    std::deque<char> incoming;
    std::string sent;
    bool carrier = true;
    bool ring = false;
    bool held = false;  // the driver holds input that no wake announces
    int hangups = 0;
    int descriptor = -1;
};

// Seconds since midnight, for the timeline.
constexpr int At(int hour, int minute, int second) {
    return (hour * 60 + minute) * 60 + second;
}

inline std::string ClockNow(platform::process::Clock& clock) {
    const platform::process::LocalTime now = clock.Now();
    return TimeText(ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second})
        .str();
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE_CONSOLE", "none", 1);
        DrainKeyboard(door);
        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        door.session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
        (*door.session.record->stringBlock2)[71 - 51] = Text(kKeyPrompt);
        (*door.session.record->stringBlock2)[73 - 51] = Text("The sysop shows you a file.");
        (*door.session.record->stringBlock2)[74 - 51] = Text("Here it comes:");
        (*door.session.record->stringBlock4)[200 - 151] = Text(kWarning);

        door.session.nodeNumber = 5;
        door.session.config.baudRate = 19200;
        door.session.config.portDriver = 2;
        door.session.config.screen25 = 1;
        door.session.config.hangupCommand = "ATH0";
        door.session.config.offhookCommand = "ATM0H1";
        door.session.config.logDir = dir.path().string() + "\\LOGS";
        door.session.config.nodeDir = dir.path().string() + "\\NODES";
        door.session.config.textDirs[1] = dir.path().string() + "\\TEXT";
        std::filesystem::create_directories(dir.path() / "LOGS");
        std::filesystem::create_directories(dir.path() / "NODES");
        std::filesystem::create_directories(dir.path() / "TEXT");
        door.session.drop.nodeNumber = 5;
        door.session.drop.language = 1;
        door.session.drop.emulation = "ASC";
        door.session.drop.screenLines = 24;
        door.session.drop.userName = "Jane Caller";
        door.session.drop.logonTime = "12:00:00";

        SessionState& state = State();
        input_test::StartQuietState(state);
        state.timeLeftAtStart = 25 * 3600;  // more than a day: time never runs out

        input_test::ConnectDoor(door, clock, port, [this] { IdlePass(); });
    }

    void TearDown() override {
        DrainKeyboard(door);
        door.session.screen.SetScreenOn(true);
        door.session.screen.SetMode(25);
    }

    SessionState& State() { return *door.session.record->state; }

    // The sysop's keys, as the PC keyboard's bytes (an extended key is 0 and its scan code).
    void Press(std::string_view keys) { door.localConsole.FeedKeys(keys); }
    static std::string Extended(std::uint8_t scanCode) {
        return std::string{'\0', static_cast<char>(scanCode)};
    }

    // Does what at second s of the day after the idle pass that reaches it.
    void When(int s, std::function<void()> action) { timeline.emplace(s, std::move(action)); }

    // Ends the key wait's process when the key wait runs on past its limit.
    int passLimit = 24 * 3600;
    int idlePasses = 0;

    // In a death test's child: the clock's time as the program ends, and the
    // bytes sent to the caller, go to stderr ahead of the closing lines.
    void ReportAtEnd() {
        platform::process::AtProgramEnd([this] {
            ::fprintf(stderr, "ended at %s\nsent [%s]\n", ClockNow(clock).c_str(),
                      port.sent.c_str());
        });
    }

    door_test::TempDir dir;
    door_test::FakeClock clock;
    ScriptedPort port;
    // After the port and the folders, so it goes before them.
    Door door;

  private:
    void IdlePass() {
        if (++idlePasses > passLimit) {
            ::fprintf(stderr, "the key wait went on past its limit at %s\n",
                      ClockNow(clock).c_str());
            ::_exit(99);
        }
        clock.Advance(std::chrono::seconds(1));
        const platform::process::LocalTime now = clock.Now();
        const int second = At(now.hour, now.minute, now.second);
        while (!timeline.empty() && timeline.begin()->first <= second) {
            const auto action = timeline.begin()->second;
            timeline.erase(timeline.begin());
            action();
        }
    }

    std::multimap<int, std::function<void()>> timeline;
};

}  // namespace input_test
