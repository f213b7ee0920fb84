#include "kit/door/door_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/comm/port.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/session/board_files.h"
#include "kit/session/capture_file.h"
#include "kit/session/record_codec.h"
#include "kit/session/session.h"
#include "kit/session/string_table.h"
#include "platform/process/end_signals.h"
#include "platform/screen/text_screen.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/input/recording_port.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::door;

namespace {

const std::string kBullet = "\xE2\x96\xA0 ";

std::string Rule() {
    std::string rule;
    for (int i = 0; i < 76; ++i) {
        rule += "\xE2\x94\x80";
    }
    return rule;
}

std::string FailureLines(const std::string& message) {
    return "Skriblet Door Kit v1.1 for dESiRE BBS\n" + Rule() + "\n" + kBullet + message + "\n";
}

template <class Record>
std::vector<std::uint8_t> Bytes(const Record& record) {
    std::vector<std::uint8_t> bytes(Record::recordSize, 0);
    record_codec::EncodeRecord(record, bytes);
    return bytes;
}

// A board in a temporary directory: the configuration and drop record of a
// node, written as the board writes them.
class DoorStartupTest : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DESIRE_CONSOLE", "none", 1);
        ::setenv("DESIRE", dir.path().c_str(), 1);
        door.session.screen.SetMode(25);
        config.nodeDir = dir.path().string() + "\\NODES";
        config.logDir = dir.path().string() + "\\LOGS";
        config.systemDir = dir.path().string();
        config.screen25 = 1;
        drop.userName = "Jane Caller";
        drop.timeLeft = 900;
        drop.nodeNumber = 3;
        drop.statusLineOn = 1;
        std::filesystem::create_directories(dir.path() / "NODES");
        std::filesystem::create_directories(dir.path() / "LOGS");
        clock.SetTime(14, 30, 5);
        door.session.clock = &clock;
    }
    void TearDown() override {
        platform::process::ReleaseEndSignals();
        door.session.screen.SetMode(25);
        ::unsetenv("DESIRE");
        ::unsetenv("DESIRE_CONSOLE");
    }

    void WriteBoard(const std::string& node = "3") {
        dir.Write("CONFIG." + node, Bytes(config));
        dir.Write("NODES/DESDOOR." + node, Bytes(drop));
    }

    void Start(std::vector<std::string_view> words) { DoorStartup(door, words); }

    door_test::TempDir dir;
    door_test::FakeClock clock;
    BoardConfig config;
    DropRecord drop;
    Door door;
};

TEST_F(DoorStartupTest, SetsTheStartingState) {
    config.baudRate = 0;
    drop.localMode = 0;
    WriteBoard();
    Start({"3"});

    EXPECT_EQ(door.session.nodeNumber, 3);
    EXPECT_FALSE(door.session.quickMode);
    ASSERT_TRUE(door.session.record && door.session.record->state);
    const SessionState& state = *door.session.record->state;
    EXPECT_EQ(state.nodeNumber, 3);
    EXPECT_EQ(state.nextEvent.time, "00:00");
    EXPECT_EQ(state.nextEvent.flags, 1);
    EXPECT_TRUE(state.nextEvent.argument.empty());
    EXPECT_EQ(state.lastEvent.time, "xx:xx");
    EXPECT_EQ(state.localRows, 25);
    EXPECT_EQ(state.linesSincePause, 1);
    EXPECT_EQ(state.statusPage, 1);
    EXPECT_EQ(state.pageMode, 0);
    EXPECT_EQ(state.lastActivity, "14:30:05");
    EXPECT_EQ(state.lastMinute, 65535);
    EXPECT_EQ(state.timeLeftAtStart, 900);
    EXPECT_TRUE(state.warningTail.empty());
    EXPECT_TRUE(door.session.record->mciList.empty());
    EXPECT_TRUE(door.session.record->stringBlock1 && door.session.record->stringBlock2 &&
                door.session.record->stringBlock3 && door.session.record->stringBlock4);
    EXPECT_EQ(door.session.drop.localMode, 1) << "a node without a modem is local";
    EXPECT_EQ(door.session.drop.userName, "Jane Caller");
}

TEST_F(DoorStartupTest, ModemNodeKeepsTheDropRecordsModeAndOpensThePort) {
    config.baudRate = 19200;
    config.portDriver = 1;
    drop.localMode = 0;
    WriteBoard();
    RecordingPort port(dir / "port.txt");
    door.line.UseDriver(&port);
    Start({"3"});
    EXPECT_EQ(door.session.drop.localMode, 0);
    EXPECT_EQ(dir.Read("port.txt"), "open\n");
}

TEST_F(DoorStartupTest, StatusRowsAboveAndTheTextWindowBelow) {
    WriteBoard();
    Start({"3"});
    const platform::screen::TextScreen& screen = door.session.screen;
    EXPECT_EQ(screen.Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CursorRow(), 1);
    std::string row1;
    for (int column = 0; column < 46; ++column) {
        row1 += static_cast<char>(screen.Frame().At(0, column).character);
    }
    EXPECT_EQ(row1, " User:Jane Caller" + std::string(19, ' ') + "     Time:");
}

// Started with no console, nobody can see the local screen: the status rows
// stand on it, the output to the caller is not drawn there.
TEST_F(DoorStartupTest, WithNoConsoleTheOutputIsNotDrawnLocally) {
    WriteBoard();
    Start({"3"});
    EXPECT_FALSE(door.console.localScreenWatched);
    const platform::screen::ScreenFrame before = door.session.screen.Frame();
    kit::output::DoorWriteLn(door, Text("@X0CNobody sees this"));
    kit::output::RawWrite(door, Text("nor this"));
    EXPECT_TRUE(door.session.screen.Frame() == before);
}

TEST_F(DoorStartupTest, WithoutStatusRowsTheWindowIsTheWholeScreen) {
    drop.statusLineOn = 0;
    WriteBoard();
    Start({"3"});
    EXPECT_EQ(door.session.screen.Window(), (platform::screen::TextWindow{1, 1, 80, 25}));
}

TEST_F(DoorStartupTest, FiftyRowConfigurationFindsAFiftyRowScreen) {
    config.screen25 = 0;
    config.screen50 = 1;
    WriteBoard();
    Start({"3"});
    EXPECT_EQ(door.session.screen.Rows(), 50);
    EXPECT_EQ(door.session.record->state->localRows, 50);
    EXPECT_EQ(door.session.screen.Window(), (platform::screen::TextWindow{1, 3, 80, 50}));
}

TEST_F(DoorStartupTest, FiftyRowsOnA25RowScreenFallBackTo25) {
    // No line-mode flag: the screen keeps its 25 rows, the session asks for 50.
    config.screen25 = 0;
    config.screen50 = 0;
    WriteBoard();
    Start({"3"});
    EXPECT_EQ(door.session.record->state->localRows, 25);
    EXPECT_EQ(door.session.config.screen25, 1);
    EXPECT_EQ(door.session.config.screen50, 0);
    EXPECT_EQ(door.session.screen.Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
}

TEST_F(DoorStartupTest, QuickInAnyCaseSkipsTheStringTable) {
    drop.language = 1;
    WriteBoard();
    std::vector<std::uint8_t> table(256 * 200, 0);
    table[0] = 5;
    std::copy_n("Hello", 5, table.begin() + 1);
    dir.Write("STRS1.3", table);

    struct Case {
        std::vector<std::string_view> words;
        bool quick;
    };
    const std::vector<Case> cases{{{"3", "QUICK"}, true},    {{"3", "quick"}, true},
                                  {{"3", "Quick"}, true},    {{"3"}, false},
                                  {{"3", "QUICKER"}, false}, {{"3", "SLOW"}, false}};
    for (const Case& c : cases) {
        Door started;  // each word list starts a fresh door
        started.session.clock = &clock;
        DoorStartup(started, c.words);
        EXPECT_EQ(started.session.quickMode, c.quick) << c.words.back();
        EXPECT_EQ(GetString(started.session, 1), c.quick ? "" : "Hello") << c.words.back();
    }
}

TEST_F(DoorStartupTest, NodeWordOf257StartsNode1AndLeadingZeroFindsThePlainFiles) {
    config.nodeDir = dir.path().string() + "\\NODES";
    dir.Write("CONFIG.257", std::string(10000, '\0'));  // only looked for
    drop.userName = "Node One";
    WriteBoard("1");
    Start({"257"});
    EXPECT_EQ(door.session.nodeNumber, 1);
    EXPECT_EQ(door.session.drop.userName, "Node One");

    dir.Write("CONFIG.01", std::string(10000, '\0'));
    Door again;
    again.session.clock = &clock;
    DoorStartup(again, std::vector<std::string_view>{"01"});
    EXPECT_EQ(again.session.nodeNumber, 1);
    EXPECT_EQ(again.session.drop.userName, "Node One") << "DESDOOR.1, not DESDOOR.01";
}

TEST_F(DoorStartupTest, MissingDropFileLeavesTheCallerEmpty) {
    WriteBoard();
    std::filesystem::remove(dir.path() / "NODES/DESDOOR.3");
    Start({"3"});
    EXPECT_TRUE(door.session.drop.userName.empty());
    EXPECT_EQ(door.session.drop.timeLeft, 0);
    EXPECT_EQ(door.session.record->state->timeLeftAtStart, 0);
}

TEST_F(DoorStartupTest, CaptureFileIsOpenedForAppendingWhenCaptureIsOn) {
    drop.captureOn = 1;
    WriteBoard();
    dir.Write("LOGS/DESCAP.3", "earlier\r\n");
    Start({"3"});
    ASSERT_TRUE(door.session.captureFile);
    door.session.captureFile->Write("more");
    CloseCaptureFile(door.session);
    EXPECT_EQ(dir.Read("LOGS/DESCAP.3"), "earlier\r\nmore");
}

TEST_F(DoorStartupTest, NoCaptureFileWhileCaptureIsOff) {
    WriteBoard();
    Start({"3"});
    EXPECT_FALSE(door.session.captureFile);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "LOGS/DESCAP.3"));
}

struct FailureCase {
    const char* name;
    const char* desire;  // nullptr: the board's directory
    std::vector<std::string_view> words;
    const char* message;  // nullptr: the configuration message
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// An end signal that comes before the session is there has no node record
// to leave: the door ends quietly, with the code an end signal gives.
TEST_F(DoorStartupTest, AnEndSignalBeforeTheSessionEndsQuietlyWithCode0) {
    WriteBoard();
    for (const int sent : platform::process::kAnsweredEndSignals) {
        const auto body = [this, sent] {
            platform::process::CatchEndSignals();
            ::raise(sent);
            Start({"3"});
            std::_Exit(5);
        };
        EXPECT_EXIT(body(), testing::ExitedWithCode(0), testing::Eq("")) << sent;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "NODES" / "NODE.3")) << sent;
    }
}

// Once the records are read the same signal is the session's end: the idle
// node record is left behind.
TEST_F(DoorStartupTest, AnEndSignalWhileTheRecordsAreReadEndsTheSessionWithItsNodeRecord) {
    WriteBoard();
    const auto body = [this] {
        door.session.nodeNumber = 3;
        OpenDoorSession(door, [this] {
            ReadBoardConfig(door.session);
            ReadDropFile(door.session);
            ::raise(SIGTERM);
        });
        std::_Exit(5);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), testing::HasSubstr(kBullet + "Forced logoff"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "NODES" / "NODE.3"), NodeRecord::recordSize);
}

class DoorStartupFailure : public DoorStartupTest,
                           public testing::WithParamInterface<FailureCase> {};

TEST_P(DoorStartupFailure, ShowsThreeLinesAndEndsWithCode1) {
    WriteBoard();
    const FailureCase& c = GetParam();
    std::string desire = c.desire ? c.desire : dir.path().string();
    ::setenv("DESIRE", desire.c_str(), 1);
    const std::string message = c.message ? c.message : "";
    const std::vector<std::string_view> words = c.words;
    EXPECT_EXIT(DoorStartup(door, words), testing::ExitedWithCode(1),
                testing::Eq(FailureLines(message)));
}

INSTANTIATE_TEST_SUITE_P(
    Words, DoorStartupFailure,
    testing::Values(
        FailureCase{"NoDesire", "", {"3"}, "Set enviromentstring (e.g. SET DESIRE=C:\\DESIRE)"},
        FailureCase{"NoWords", nullptr, {}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"EmptyWord", nullptr, {""}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"Zero", nullptr, {"0"}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"Node226", nullptr, {"226"}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"NoNumber", nullptr, {"three"}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"Node256", nullptr, {"256"}, "Nodenumber expected on Commandline [1-225]"},
        FailureCase{"MissingConfig", "C:\\BOARD\\", {"4"}, "C:\\BOARD\\CONFIG.4 does not exist!"},
        FailureCase{
            "MissingConfigAsTyped", "C:\\BOARD", {"03"}, "C:\\BOARD\\CONFIG.03 does not exist!"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

}  // namespace
