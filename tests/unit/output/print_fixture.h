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
#include "kit/output/key_source.h"
#include "kit/output/local_terminal.h"
#include "kit/session/capture_file.h"
#include "kit/session/local_window.h"
#include "kit/session/session_data.h"
#include "platform/dos/dos_file.h"
#include "platform/screen/text_screen.h"
#include "tests/support/temp_dir.h"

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

// The caller's side of the prompts.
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
inline std::uint8_t ScriptedKey() {
    ++Keys().keys;
    return 'x';
}
inline Text ScriptedLine(std::uint8_t maxLength) {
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
        ResetSessionData();
        Session = std::make_unique<DoorSession>();
        Session->state = std::make_unique<SessionState>();
        Session->state->localRows = 25;
        Session->state->pageMode = 1;
        Session->state->linesSincePause = 1;
        Session->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        (*Session->stringBlock2)[71 - 51] = Text(kKeyPrompt);
        (*Session->stringBlock2)[72 - 51] = Text(kPagePrompt);
        NodeNumber = 1;
        boardConfig.baudRate = 38400;
        boardConfig.portDriver = 2;
        boardConfig.screen25 = 1;
        dropRecord.screenLines = 24;
        dropRecord.emulation = "ANS";
        dropRecord.userName = "JOHN DOE";
        dropRecord.confAccess = "A1";
        UseComPort(&port);
        Keys() = ScriptedKeys{};
        UseKeySource(KeySource{ScriptedKey, ScriptedLine});
        platform::LocalScreen().SetMode(25);
        ResetTerminalState();
        SetLocalTextWindow();
    }
    void TearDown() override {
        CaptureFile.reset();
        UseComPort(nullptr);
        ResetKeySource();
        Keys() = ScriptedKeys{};
        ResetSessionData();
    }

    static SessionState& State() { return *Session->state; }

    void StartCapture() {
        platform::DosError error = platform::DosError::none;
        CaptureFile =
            platform::TextFileWriter::Open(dir / "capture.txt", platform::OpenMode::create, error);
        ASSERT_TRUE(CaptureFile.has_value());
        dropRecord.captureOn = 1;
    }
    std::string Captured() {
        if (CaptureFile) {
            CaptureFile->Flush();
        }
        return dir.Read("capture.txt");
    }

    // The characters of a 1-based screen row, blanks on the right taken off.
    static std::string ScreenRow(int row) {
        std::string text;
        for (int column = 0; column < platform::kScreenColumns; ++column) {
            text.push_back(
                static_cast<char>(platform::LocalScreen().At(row - 1, column).character));
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    PortRecorder port;
    door_test::TempDir dir;
};

}  // namespace output_test
