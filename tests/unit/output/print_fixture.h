#pragma once

// A session for the tests of the print routines and the display files: a
// remote ANSI caller on a recording port, the local screen fresh, the two
// prompts in the string table, the answers to the prompts scripted, and a
// capture file in a temporary directory that a test may open.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/comm/port.h"
#include "kit/output/door.h"
#include "kit/output/key_source.h"
#include "kit/output/local_terminal.h"
#include "kit/session/capture_file.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/dos/dos_file.h"
#include "platform/screen/text_screen.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace output_test {

inline constexpr std::string_view kKeyPrompt = "Press a key";
inline constexpr std::string_view kPagePrompt = "More (Y/n/ns)?";
inline constexpr char kEsc = '\x1B';

// What the port was asked to send, one entry a call: "text:" or "line:" and the text.
class PortRecorder final : public ComPort {
  public:
    void Open() override {}
    void Close() override {}
    void SendText(const Text& text) override { sent.push_back("text:" + text.str()); }
    void SendLine(const Text& text) override { sent.push_back("line:" + text.str()); }
    bool CharReady() override { return false; }
    std::uint8_t ReadChar() override { return 0; }
    bool Carrier() override { return true; }
    bool Ring() override { return false; }
    void Flush() override {}
    void Hangup() override { ++hangups; }

    // Every byte sent, the line ends written as CR LF.
    [[nodiscard]] std::string Stream() const {
        std::string bytes;
        for (const std::string& entry : sent) {
            bytes += entry.substr(5);
            if (entry.starts_with("line:")) {
                bytes += "\r\n";
            }
        }
        return bytes;
    }

    std::vector<std::string> sent;
    int hangups = 0;
};

// The caller's side of the prompts. The key source takes plain function
// pointers, so the script they read lives outside the fixture.
struct ScriptedKeys {
    std::deque<std::string> answers;  // lines, in turn; empty once used up
    int keys = 0;
    int lines = 0;
    int lastMaxLength = -1;
};

inline ScriptedKeys& Keys() {
    static ScriptedKeys keys;
    return keys;
}
inline std::uint8_t ScriptedKey(Door& /*door*/) {
    ++Keys().keys;
    return 'x';
}
inline Text ScriptedLine(Door& /*door*/, std::uint8_t maxLength) {
    ScriptedKeys& keys = Keys();
    ++keys.lines;
    keys.lastMaxLength = maxLength;
    if (keys.answers.empty()) {
        return Text();
    }
    Text answer(keys.answers.front());
    keys.answers.pop_front();
    return answer;
}

// The bytes the prompts wipe themselves with.
inline std::string WipeBytes() {
    const std::string left = std::string(1, kEsc) + "[78D";
    return left + std::string(78, ' ') + left;
}

class PrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->state->localRows = 25;
        door.session.record->state->pageMode = 1;
        door.session.record->state->linesSincePause = 1;
        door.session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        (*door.session.record->stringBlock2)[71 - 51] = Text(kKeyPrompt);
        (*door.session.record->stringBlock2)[72 - 51] = Text(kPagePrompt);
        door.session.nodeNumber = 1;
        door.session.config.baudRate = 38400;
        door.session.config.portDriver = 2;
        door.session.config.screen25 = 1;
        door.session.drop.screenLines = 24;
        door.session.drop.emulation = "ANS";
        door.session.drop.userName = "JOHN DOE";
        door.session.drop.confAccess = "A1";
        door.line.UseDriver(&port);
        Keys() = ScriptedKeys{};
        door.console.keySource = KeySource{ScriptedKey, ScriptedLine};
        door.session.screen.SetMode(25);
        SetLocalTextWindow(door.session);
    }

    SessionState& State() { return *door.session.record->state; }

    void StartCapture() {
        platform::dos::DosError error = platform::dos::DosError::none;
        door.session.captureFile = platform::dos::TextFileWriter::Open(
            dir / "capture.txt", platform::dos::OpenMode::create, error);
        ASSERT_TRUE(door.session.captureFile.has_value());
        door.session.drop.captureOn = 1;
    }
    std::string Captured() {
        if (door.session.captureFile) {
            door.session.captureFile->Flush();
        }
        return dir.Read("capture.txt");
    }

    // The characters of a 1-based screen row, blanks on the right taken off.
    std::string ScreenRow(int row) {
        std::string text;
        for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
            text.push_back(static_cast<char>(door.session.screen.At(row - 1, column).character));
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // The port and the directory outlive the door, which uses the one and
    // may hold the capture file open in the other.
    PortRecorder port;
    door_test::TempDir dir;
    Door door;
};

}  // namespace output_test
