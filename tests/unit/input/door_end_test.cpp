#include "kit/input/door_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <ostream>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/output/door.h"
#include "kit/output/screen_save.h"
#include "kit/session/capture_file.h"
#include "kit/session/session.h"
#include "platform/process/end_signals.h"
#include "platform/process/program_exit.h"
#include "platform/screen/console_tty.h"
#include "platform/screen/text_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/input/recording_port.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

// The closing lines as they reach stderr: UTF-8, one a line.
std::string Utf8Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

std::string Rule() {
    std::string rule;
    for (int i = 0; i < 76; ++i) {
        rule += "\xE2\x94\x80";  // U+2500, code page 437 byte C4h
    }
    return rule;
}

const std::string kBullet = "\xE2\x96\xA0 ";  // U+25A0, code page 437 byte FEh

struct ExitCase {
    const char* name;
    std::uint8_t code;
    const char* reason;
    bool sendHangupCommand;
    bool modemNode;
    std::vector<std::string> portCalls;
    std::vector<std::string> tailLines;  // after "Closing Comport."
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitFixture : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE_CONSOLE", "none", 1);
        door.session.nodeNumber = 6;
        door.session.config.nodeDir = dir.path().string() + "\\NODES";
        door.session.config.logDir = dir.path().string() + "\\LOGS";
        door.session.config.hangupCommand = "ATH0";
        door.session.config.offhookCommand = "ATM0H1";
        door.session.config.portDriver = 1;
        std::filesystem::create_directories(dir.path() / "NODES");
        std::filesystem::create_directories(dir.path() / "LOGS");
        door.session.drop.userName = "Jane Caller";
        door.session.drop.userLocation = "Somewhere";
        door.session.drop.timeLeft = 1234;
        door.session.drop.nodeNumber = 6;
        // A node record of the session's own: the exit must overwrite it.
        dir.Write("NODES/NODE.6", std::string(106, '\x05'));

        door.session.record = std::make_unique<DoorSession>();
        door.session.record->state = std::make_unique<SessionState>();
        door.session.record->stringBlock1 = std::make_unique<StringTableBlock<50>>();
        door.session.record->stringBlock2 = std::make_unique<StringTableBlock<49>>();
        door.session.record->stringBlock3 = std::make_unique<StringTableBlock<51>>();
        door.session.record->stringBlock4 = std::make_unique<StringTableBlock<50>>();
        door.line.UseDriver(&port);
    }
    void TearDown() override { ::unsetenv("DESIRE_CONSOLE"); }

    door_test::TempDir dir;
    RecordingPort port{dir / "port.txt"};
    // After the port and the folders, so it goes before them.
    Door door;
};

class DoorErrorExitTest : public ExitFixture, public testing::WithParamInterface<ExitCase> {};

TEST_P(DoorErrorExitTest, EndsWithNodeRecordModemStringsLinesAndCode) {
    const ExitCase& c = GetParam();
    door.session.config.baudRate = c.modemNode ? 19200 : 0;
    door.session.drop.localMode = c.modemNode ? 0 : 1;
    door.session.drop.captureOn = 1;
    OpenCaptureFile(door.session);
    door.session.captureFile->Write("captured before the end");

    std::vector<std::string> lines{"Skriblet Door Kit v1.1 for dESiRE BBS", Rule(),
                                   kBullet + "Closing Comport."};
    lines.insert(lines.end(), c.tailLines.begin(), c.tailLines.end());
    EXPECT_EXIT(DoorErrorExit(door, c.code, Text(c.reason), c.sendHangupCommand),
                testing::ExitedWithCode(c.code), testing::Eq(Utf8Lines(lines)));

    std::string calls;
    for (const std::string& call : c.portCalls) {
        calls += call + "\n";
    }
    EXPECT_EQ(std::filesystem::exists(dir / "port.txt") ? dir.Read("port.txt") : "", calls);

    const std::vector<std::uint8_t> node = dir.ReadBytes("NODES/NODE.6");
    ASSERT_EQ(node.size(), 106u);
    EXPECT_EQ(std::string(node.begin() + 1, node.begin() + 12), "Jane Caller");
    EXPECT_EQ(node[66] | node[67] << 8, c.modemNode ? 19200 : 0);
    EXPECT_EQ(node[71], 0) << "status";
    EXPECT_EQ(node[72], 0) << "activity length";
    EXPECT_EQ(node[93] | node[94] << 8, 1234) << "time left";

    EXPECT_EQ(dir.Read("LOGS/DESCAP.6"), "captured before the end");
    const auto logFiles = std::distance(std::filesystem::directory_iterator(dir.path() / "LOGS"),
                                        std::filesystem::directory_iterator());
    EXPECT_EQ(logFiles, 1) << "only the capture file: no activity log line";
}

const std::vector<std::string> kHangUpOnly{"hangup", "flush", "close"};

INSTANTIATE_TEST_SUITE_P(
    Codes, DoorErrorExitTest,
    testing::Values(
        ExitCase{"LostCarrier",
                 0,
                 "Lost carrier",
                 true,
                 true,
                 {"send ATH0<13><13>", "hangup", "flush", "close"},
                 {kBullet + "Lost carrier"}},
        ExitCase{"SysopExitModem",
                 100,
                 "Sysop exit.",
                 false,
                 true,
                 {"flush", "close"},
                 {kBullet + "Sysop exit."}},
        ExitCase{"SysopExitLocal",
                 100,
                 "Sysop exit.",
                 false,
                 false,
                 {},
                 {kBullet + "Sysop exit.", kBullet + "BBS closed with error: 100"}},
        ExitCase{"Code27", 27, "", false, true, kHangUpOnly, {}},
        ExitCase{"Code99",
                 99,
                 "",
                 false,
                 true,
                 {"send ATH0<13><13>", "hangup", "send ATM0H1<13>", "flush", "close"},
                 {}},
        ExitCase{"Code2",
                 2,
                 "",
                 false,
                 true,
                 kHangUpOnly,
                 {kBullet + "BBS closed with error: (2) file not found."}},
        ExitCase{"Code3",
                 3,
                 "",
                 false,
                 true,
                 kHangUpOnly,
                 {kBullet + "BBS closed with error: (3) path not found."}},
        ExitCase{"Code5",
                 5,
                 "",
                 false,
                 true,
                 kHangUpOnly,
                 {kBullet + "BBS closed with error: (5) access denied."}},
        ExitCase{"Code11",
                 11,
                 "",
                 false,
                 true,
                 kHangUpOnly,
                 {kBullet + "Stringtable STRSx.x invalid! "}},
        ExitCase{"Code12",
                 12,
                 "",
                 false,
                 true,
                 kHangUpOnly,
                 {kBullet + "Use CONV.EXE to convert STR.TXT to STRSx.x !"}},
        ExitCase{
            "Code13", 13, "", false, true, kHangUpOnly, {kBullet + "Error creating directory! "}},
        ExitCase{"Code42WithReason",
                 42,
                 "Given up",
                 true,
                 true,
                 {"send ATH0<13><13>", "hangup", "flush", "close"},
                 {kBullet + "Given up", kBullet + "BBS closed with error: 42"}},
        ExitCase{"Code2Local",
                 2,
                 "",
                 true,
                 false,
                 {},
                 {kBullet + "BBS closed with error: (2) file not found."}}),
    [](const testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

TEST_F(ExitFixture, ScreenIsBack25RowsAndShowsTheThreeLines) {
    door.session.config.baudRate = 0;
    door.session.screen.SetMode(50);
    const auto end = [this] {
        // The child checks the screen as the exit leaves it, just before the program ends.
        platform::process::AtProgramEnd([this] {
            const platform::screen::TextScreen& screen = door.session.screen;
            const bool ok = screen.Rows() == 25 && screen.Frame().cells[0].character == 'S' &&
                            screen.Frame().cells[80].character == 0xC4 &&
                            screen.Frame().cells[160].character == 0xFE;
            std::fputs(ok ? "screen ok\n" : "screen wrong\n", stderr);
        });
        DoorErrorExit(door, 0, Text(), false);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(0), testing::StartsWith("screen ok\n"));
}

TEST_F(ExitFixture, ReleasesTheSavedScreen) {
    door.console.screenSave = std::make_unique<ScreenSaveBlock>();
    const auto end = [this] {
        platform::process::AtProgramEnd([this] {
            std::fputs(!door.console.screenSave && !door.session.record ? "released\n" : "kept\n",
                       stderr);
        });
        DoorErrorExit(door, 0, Text(), false);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(0), testing::StartsWith("released\n"));
}

TEST(ErrorCodeMessage, OtherCodesShowTheNumber) {
    EXPECT_EQ(ErrorCodeMessage(1), "\xFE BBS closed with error: 1");
    EXPECT_EQ(ErrorCodeMessage(255), "\xFE BBS closed with error: 255");
    EXPECT_EQ(ErrorCodeMessage(3), "\xFE BBS closed with error: (3) path not found.");
}

class DoorShutdownTest : public ExitFixture {};

TEST_F(DoorShutdownTest, ClosesCaptureReleasesSessionAndClosesThePortOnly) {
    door.session.config.baudRate = 2400;
    door.session.drop.captureOn = 1;
    OpenCaptureFile(door.session);
    door.session.captureFile->Write("kept text");
    door.console.screenSave = std::make_unique<ScreenSaveBlock>();

    DoorShutdown(door);

    EXPECT_FALSE(door.session.record);
    EXPECT_FALSE(door.session.captureFile);
    EXPECT_EQ(dir.Read("LOGS/DESCAP.6"), "kept text");
    EXPECT_EQ(dir.Read("port.txt"), "close\n");
    EXPECT_EQ(dir.Read("NODES/NODE.6"), std::string(106, '\x05')) << "no node record";
}

}  // namespace

namespace {

struct SignalCase {
    const char* name;
    int signal;
    const char* reason;
    bool callerOnDoorsTerminal = false;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name << (c.callerOnDoorsTerminal ? ", caller on the door's terminal" : "");
}

class DoorCheckEndSignalTest : public ExitFixture,
                               public testing::WithParamInterface<SignalCase> {};

TEST_P(DoorCheckEndSignalTest, EndSignalEndsThroughTheErrorExit) {
    door.session.config.baudRate = 19200;
    const SignalCase& c = GetParam();
    const auto body = [this, &c] {
        if (c.callerOnDoorsTerminal) {
            platform::screen::ConsoleMustNotUseStdio();
        }
        platform::process::CatchEndSignals();
        DoorCheckEndSignal(door);  // nothing came yet: returns
        ::raise(c.signal);
        DoorCheckEndSignal(door);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0),
                testing::EndsWith("\xE2\x96\xA0 Closing Comport.\n\xE2\x96\xA0 " +
                                  std::string(c.reason) + "\n"));
    EXPECT_EQ(dir.Read("port.txt"), "send ATH0<13><13>\nhangup\nflush\nclose\n");
    EXPECT_EQ(dir.ReadBytes("NODES/NODE.6").at(71), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, DoorCheckEndSignalTest,
                         testing::Values(SignalCase{"Hangup", SIGHUP, "Lost carrier", true},
                                         SignalCase{"Terminate", SIGTERM, "Forced logoff"},
                                         SignalCase{"Interrupt", SIGINT, "Forced logoff"},
                                         SignalCase{"Quit", SIGQUIT, "Forced logoff"}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

namespace {

class DoorEndSignalOfTheSysopsTerminal : public ExitFixture {};

// The caller on a line of its own: the hang-up is the sysop's terminal's, and the session goes on.
TEST_F(DoorEndSignalOfTheSysopsTerminal, AHangUpIsNoEndForACallerOnAnotherLine) {
    door.session.config.baudRate = 19200;
    const auto body = [this] {
        platform::process::CatchEndSignals();
        ::raise(SIGHUP);
        DoorCheckEndSignal(door);
        std::fputs(platform::process::PendingEndSignal() == 0 ? "session goes on" : "still pending",
                   stderr);
        std::_Exit(7);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(7), "session goes on$");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "port.txt") &&
                 dir.Read("port.txt").find("hangup") != std::string::npos);
    EXPECT_EQ(dir.Read("NODES/NODE.6"), std::string(106, '\x05')) << "no end, no node record";
}

}  // namespace
