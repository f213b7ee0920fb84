#include "kit/session/foreign_session.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace kit::text;
using namespace kit::session;

namespace {

DropFileCaller SerialCaller() {
    DropFileCaller caller;
    caller.userName = "Amazing";
    caller.realName = "Grace Hopper";
    caller.userLocation = "Arlington";
    caller.securityLevel = 300;
    caller.timeLeftSeconds = 2700;
    caller.ansi = true;
    caller.nodeNumber = 3;
    caller.line = DropLine::port;
    caller.portNumber = 2;
    caller.baudRate = 19200;
    caller.uploadKilobytes = 2;
    caller.sysopName = "Sam";
    return caller;
}

TEST(ForeignSession, DropRecordCarriesWhatTheFileSays) {
    const ForeignSession session =
        BuildForeignSession(SerialCaller(), BuiltInBoardConfig(), {}, false, "10:11:12");
    const DropRecord& drop = session.drop;
    EXPECT_EQ(drop.userName, "Amazing");
    EXPECT_EQ(drop.realName, "Grace Hopper");
    EXPECT_EQ(drop.userLocation, "Arlington");
    EXPECT_EQ(drop.securityLevel, 255);  // the record holds a byte
    EXPECT_EQ(drop.timeLeft, 2700);
    EXPECT_EQ(drop.emulation, "ANS");
    EXPECT_EQ(drop.screenLines, 24);
    EXPECT_EQ(drop.nodeNumber, 3);
    EXPECT_EQ(drop.logonTime, "10:11:12");
    EXPECT_EQ(drop.uploadBytes, 2048.0);
    EXPECT_EQ(drop.statusLineOn, 1);
    EXPECT_EQ(drop.language, 1);
    EXPECT_EQ(drop.localMode, 0);
    EXPECT_EQ(drop.onlineBaud, "19200");
    EXPECT_EQ(session.config.sysopName, "Sam");
    EXPECT_EQ(session.config.portNumber, 2);
    EXPECT_EQ(session.config.baudRate, 19200);
    EXPECT_TRUE(session.portTransport.empty());
}

TEST(ForeignSession, LongHandleKeepsItsFirstCharacters) {
    DropFileCaller caller = SerialCaller();
    caller.userName = std::string(200, 'h');
    const ForeignSession session = BuildForeignSession(caller, BuiltInBoardConfig(), {}, false, "");
    EXPECT_EQ(session.drop.userName, std::string(30, 'h'));
}

// How the drop file's line, the command line's handle and DESIRE_COMn decide the line.
struct LineCase {
    std::string name;
    DropLine line;
    int handle;
    bool telnet;
    DropFileOverrides overrides;
    bool portNamed;
    int port;               // the session's port
    std::int32_t baud;      // 0: local
    std::string transport;  // DESIRE_COMn's default
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignSessionLine : public testing::TestWithParam<LineCase> {};

TEST_P(ForeignSessionLine, ComesOutAsTheFileAndTheSysopSay) {
    const LineCase& c = GetParam();
    DropFileCaller caller = SerialCaller();
    caller.line = c.line;
    caller.lineHandle = c.handle;
    caller.telnet = c.telnet;
    caller.baudRate = 0;
    const ForeignSession session =
        BuildForeignSession(caller, BuiltInBoardConfig(), c.overrides, c.portNamed, "");
    EXPECT_EQ(session.config.portNumber, c.port);
    EXPECT_EQ(session.config.baudRate, c.baud);
    EXPECT_EQ(session.drop.localMode, c.baud == 0 ? 1 : 0);
    EXPECT_EQ(session.portTransport, c.transport);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignSessionLine,
    testing::Values(
        LineCase{"Local", DropLine::local, -1, false, {}, false, 1, 0, ""},
        LineCase{"LocalOnANamedPort", DropLine::local, -1, false, {}, true, 1, 38400, ""},
        LineCase{"SerialPort", DropLine::port, -1, false, {}, false, 2, 38400, ""},
        LineCase{"TelnetSocket", DropLine::descriptor, 3, true, {}, false, 1, 38400, "telnet:fd:3"},
        LineCase{"TtyHandle", DropLine::descriptor, 5, false, {}, false, 1, 38400, "fd:5"},
        LineCase{"HandleOverridesTheFiles",
                 DropLine::descriptor,
                 3,
                 true,
                 {{}, 7, false, ""},
                 false,
                 1,
                 38400,
                 "telnet:fd:7"},
        LineCase{"HandleOfASocketForAPort",
                 DropLine::port,
                 -1,
                 false,
                 {{}, 4, true, ""},
                 false,
                 1,
                 38400,
                 "telnet:fd:4"},
        LineCase{"HandleOfATtyForAPort",
                 DropLine::port,
                 -1,
                 false,
                 {{}, 4, false, ""},
                 false,
                 1,
                 38400,
                 "fd:4"},
        LineCase{"ConnectInPlaceOfTheFilesHandle",
                 DropLine::descriptor,
                 -1,
                 true,
                 {{}, {}, false, "connect:127.0.0.1:2323"},
                 false,
                 1,
                 38400,
                 "connect:127.0.0.1:2323"},
        LineCase{"ConnectInPlaceOfAPort",
                 DropLine::port,
                 -1,
                 false,
                 {{}, {}, false, "telnet-connect:[::1]:23"},
                 false,
                 1,
                 38400,
                 "telnet-connect:[::1]:23"},
        LineCase{"ConnectLeavesALocalCallLocal",
                 DropLine::local,
                 -1,
                 false,
                 {{}, {}, false, "connect:127.0.0.1:2323"},
                 false,
                 1,
                 0,
                 ""},
        LineCase{"HandleLeavesALocalCallLocal",
                 DropLine::local,
                 -1,
                 false,
                 {{}, 4, true, ""},
                 false,
                 1,
                 0,
                 ""}),
    [](const testing::TestParamInfo<LineCase>& param) { return param.param.name; });

TEST(ForeignSession, NodeFromTheCommandLineWins) {
    DropFileOverrides overrides;
    overrides.nodeNumber = 9;
    EXPECT_EQ(BuildForeignSession(SerialCaller(), BuiltInBoardConfig(), overrides, false, "")
                  .drop.nodeNumber,
              9);
    DropFileCaller caller = SerialCaller();
    caller.nodeNumber.reset();
    EXPECT_EQ(BuildForeignSession(caller, BuiltInBoardConfig(), {}, false, "").drop.nodeNumber, 1);
}

TEST(ForeignSession, BuiltInConfigurationKeepsEverythingInTheDoorsDirectory) {
    const BoardConfig config = BuiltInBoardConfig();
    EXPECT_EQ(config.nodeDir, ".");
    EXPECT_EQ(config.logDir, ".");
    EXPECT_EQ(config.systemDir, "./");
    EXPECT_EQ(config.accessDir, ".");
    for (const auto& dir : config.textDirs) {
        EXPECT_EQ(dir, ".");
    }
    EXPECT_EQ(config.statusColourText, 15);
    EXPECT_EQ(config.statusColourBack, 1);
    EXPECT_EQ(config.statusColourName, 14);
    EXPECT_EQ(config.screen25, 1);
}

TEST(ConfigTemplate, GivenFieldsReplaceTheBuiltInOnes) {
    const ConfigTemplate read = ReadConfigTemplate(
        "CONFIG.TXT", "# my board\nboardName = My Board\nlogDir = /var/log/board\n");
    ASSERT_FALSE(read.problem);
    EXPECT_EQ(read.config.boardName, "My Board");
    EXPECT_EQ(read.config.logDir, "/var/log/board");
    EXPECT_EQ(read.config.nodeDir, ".");
    EXPECT_EQ(read.config.statusColourBack, 1);
}

TEST(ConfigTemplate, DropFileNamesOverTheTemplate) {
    const ConfigTemplate read = ReadConfigTemplate("CONFIG.TXT", "sysopName = Template Sysop\n");
    ASSERT_FALSE(read.problem);
    EXPECT_EQ(BuildForeignSession(SerialCaller(), read.config, {}, false, "").config.sysopName,
              "Sam");
    DropFileCaller caller = SerialCaller();
    caller.sysopName.clear();
    EXPECT_EQ(BuildForeignSession(caller, read.config, {}, false, "").config.sysopName,
              "Template Sysop");
}

TEST(ConfigTemplate, BadLineIsNamed) {
    const ConfigTemplate read =
        ReadConfigTemplate("CONFIG.TXT", "boardName = Fine\nblankerDelay = soon\n");
    ASSERT_TRUE(read.problem);
    EXPECT_TRUE(read.problem->starts_with("CONFIG.TXT line 2: blankerDelay: ")) << *read.problem;
}

}  // namespace
