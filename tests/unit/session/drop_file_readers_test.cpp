#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "kit/session/chain_txt.h"
#include "kit/session/door32_sys.h"
#include "kit/session/door_sys.h"
#include "kit/session/dorinfo_def.h"
#include "kit/session/drop_file_kind.h"

using namespace kit::session;

// Each format's fixture follows the public description of its lines; the
// values are this test's own.

namespace {

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines, std::string_view end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// Line n (1-based) replaced by value, or the file cut to n - 1 lines when value is nothing.
Lines With(Lines lines, int n, std::optional<std::string> value) {
    if (!value) {
        lines.resize(static_cast<std::size_t>(n - 1));
    } else {
        lines.at(static_cast<std::size_t>(n - 1)) = *value;
    }
    return lines;
}

Lines Door32Sys() {
    return {"2",  "3", "38400", "Some Board 1.0", "17", "Ada Lovelace", "Countess", "30",
            "45", "1", "4"};
}

Lines DoorSys() {
    Lines lines(52, "0");
    lines[0] = "COM2:";
    lines[1] = "19200";
    lines[2] = "8";
    lines[3] = "3";
    lines[4] = "19200";
    lines[5] = lines[6] = lines[7] = lines[8] = "Y";
    lines[9] = "Grace Hopper";
    lines[10] = "Arlington, VA";
    lines[11] = "555 0101";
    lines[12] = "555 0102";
    lines[13] = "SECRET";
    lines[14] = "110";
    lines[15] = "42";
    lines[16] = "06/01/95";
    lines[17] = "2700";
    lines[18] = "45";
    lines[19] = "GR";
    lines[20] = "23";
    lines[21] = "N";
    lines[22] = "1,2";
    lines[23] = "1";
    lines[24] = "12/31/99";
    lines[25] = "9";
    lines[26] = "Z";
    lines[27] = "5";
    lines[28] = "6";
    lines[32] = "C:\\BOARD";
    lines[33] = "C:\\BOARD\\GEN";
    lines[34] = "Sysop Sam";
    lines[35] = "Amazing";
    lines[36] = "23:00";
    lines[37] = lines[38] = lines[39] = "N";
    lines[47] = "300";
    lines[48] = "400";
    lines[49] = "a comment";
    lines[51] = "12";
    return lines;
}

Lines DorinfoDef() {
    return {"The Board", "Sam",  "Sysop",  "COM1",      "9600 BAUD,E,7,2",
            "0",         "Alan", "Turing", "Bletchley", "1",
            "50",        "30",   "-1"};
}

Lines ChainTxt() {
    Lines lines(31, "0");
    lines[0] = "12";
    lines[1] = "EDSGER";
    lines[2] = "Edsger Dijkstra";
    lines[4] = "40";
    lines[5] = "M";
    lines[7] = "03/02/94";
    lines[8] = "80";
    lines[9] = "25";
    lines[10] = "200";
    lines[13] = "1";
    lines[15] = "1800";
    lines[16] = "C:\\BBS\\GFILES\\";
    lines[17] = "C:\\BBS\\DATA\\";
    lines[18] = "LOG.TXT";
    lines[19] = "";
    lines[20] = "14400";
    lines[21] = "1";
    lines[22] = "Chain Board";
    lines[23] = "The Sysop";
    lines[24] = "50000";
    lines[26] = "100";
    lines[27] = "7";
    lines[28] = "200";
    lines[29] = "8";
    lines[30] = "8N1";
    return lines;
}

DropFileCaller Read(const std::function<DropFileReading(const DropFileLines&)>& reader,
                    const Lines& lines) {
    const DropFileReading reading = reader(DropFileLines(Joined(lines)));
    EXPECT_FALSE(reading.problem) << reading.problem->line << ": " << reading.problem->what;
    return reading.caller;
}

TEST(Door32Sys, ANegativeHandleIsReadForStartUpToJudge) {
    // Boards that pass the caller another way write -1; -H or -C replaces it.
    const DropFileCaller caller = Read(ReadDoor32Sys, With(Door32Sys(), 2, "-1"));
    EXPECT_EQ(caller.line, DropLine::descriptor);
    EXPECT_EQ(caller.lineHandle, -1);
}

TEST(Door32Sys, FieldsOfATelnetCall) {
    const DropFileCaller caller = Read(ReadDoor32Sys, Door32Sys());
    EXPECT_EQ(caller.line, DropLine::descriptor);
    EXPECT_TRUE(caller.telnet);
    EXPECT_EQ(caller.lineHandle, 3);
    EXPECT_EQ(caller.baudRate, 38400);
    EXPECT_EQ(caller.realName, "Ada Lovelace");
    EXPECT_EQ(caller.userName, "Countess");
    EXPECT_EQ(caller.securityLevel, 30);
    EXPECT_EQ(caller.timeLeftSeconds, 45 * 60);
    EXPECT_TRUE(caller.ansi);
    EXPECT_EQ(caller.nodeNumber, 4);
}

TEST(Door32Sys, CommTypesAndEmulations) {
    const DropFileCaller local = Read(ReadDoor32Sys, With(Door32Sys(), 1, "0"));
    EXPECT_EQ(local.line, DropLine::local);
    const DropFileCaller serial = Read(ReadDoor32Sys, With(Door32Sys(), 1, "1"));
    EXPECT_EQ(serial.line, DropLine::descriptor);
    EXPECT_FALSE(serial.telnet);
    EXPECT_FALSE(Read(ReadDoor32Sys, With(Door32Sys(), 10, "0")).ansi);
    EXPECT_TRUE(Read(ReadDoor32Sys, With(Door32Sys(), 10, "2")).ansi);
    EXPECT_EQ(Read(ReadDoor32Sys, With(Door32Sys(), 7, "")).userName, "Ada Lovelace");
}

TEST(DoorSys, FieldsOfASerialCall) {
    const DropFileCaller caller = Read(ReadDoorSys, DoorSys());
    EXPECT_EQ(caller.line, DropLine::port);
    EXPECT_EQ(caller.portNumber, 2);
    EXPECT_EQ(caller.baudRate, 19200);
    EXPECT_EQ(caller.nodeNumber, 3);
    EXPECT_EQ(caller.realName, "Grace Hopper");
    EXPECT_EQ(caller.userName, "Amazing");
    EXPECT_EQ(caller.userLocation, "Arlington, VA");
    EXPECT_EQ(caller.phone, "555 0101");
    EXPECT_EQ(caller.userPassword, "SECRET");
    EXPECT_EQ(caller.securityLevel, 110);
    EXPECT_EQ(caller.calls, 42);
    EXPECT_EQ(caller.lastDateOn, "06/01/95");
    EXPECT_EQ(caller.timeLeftSeconds, 2700);
    EXPECT_TRUE(caller.ansi);
    EXPECT_EQ(caller.screenLines, 23);
    EXPECT_EQ(caller.uploadFiles, 5);
    EXPECT_EQ(caller.downloadFiles, 6);
    EXPECT_EQ(caller.sysopName, "Sysop Sam");
    EXPECT_EQ(caller.uploadKilobytes, 300);
    EXPECT_EQ(caller.downloadKilobytes, 400);
    EXPECT_EQ(caller.msgLeft, 12);
}

// Line 18 holds the seconds left, line 19 the same in minutes: a board that
// rounds the minutes is read by its seconds.
TEST(DoorSys, TimeLeftIsTheSecondsOfLineEighteen) {
    EXPECT_EQ(Read(ReadDoorSys, With(With(DoorSys(), 18, "1234"), 19, "45")).timeLeftSeconds, 1234);
    EXPECT_EQ(Read(ReadDoorSys, With(With(DoorSys(), 18, "59"), 19, "0")).timeLeftSeconds, 59);
}

TEST(DoorSys, LocalPlainAndWithoutAlias) {
    const DropFileCaller caller =
        Read(ReadDoorSys, With(With(With(DoorSys(), 1, "COM0:"), 20, "ng"), 36, ""));
    EXPECT_EQ(caller.line, DropLine::local);
    EXPECT_FALSE(caller.ansi);
    EXPECT_EQ(caller.userName, "Grace Hopper");
    EXPECT_FALSE(Read(ReadDoorSys, With(DoorSys(), 20, "7E")).ansi);
}

TEST(DorinfoDef, FieldsOfASerialCall) {
    const DropFileCaller caller = Read(ReadDorinfoDef, DorinfoDef());
    EXPECT_EQ(caller.boardName, "The Board");
    EXPECT_EQ(caller.sysopName, "Sam Sysop");
    EXPECT_EQ(caller.line, DropLine::port);
    EXPECT_EQ(caller.portNumber, 1);
    EXPECT_EQ(caller.baudRate, 9600);
    EXPECT_EQ(caller.parity, 'E');
    EXPECT_EQ(caller.dataBits, 7);
    EXPECT_EQ(caller.stopBits, 2);
    EXPECT_EQ(caller.userName, "Alan Turing");
    EXPECT_EQ(caller.userLocation, "Bletchley");
    EXPECT_TRUE(caller.ansi);
    EXPECT_EQ(caller.securityLevel, 50);
    EXPECT_EQ(caller.timeLeftSeconds, 30 * 60);
    EXPECT_FALSE(caller.nodeNumber);
}

TEST(DorinfoDef, LocalWithoutLineThirteenOrLineFormat) {
    Lines lines = With(With(DorinfoDef(), 4, "COM0"), 5, "0 BAUD");
    lines.pop_back();
    const DropFileCaller caller = Read(ReadDorinfoDef, lines);
    EXPECT_EQ(caller.line, DropLine::local);
    EXPECT_EQ(caller.baudRate, 0);
    EXPECT_FALSE(caller.parity);
    EXPECT_FALSE(Read(ReadDorinfoDef, With(DorinfoDef(), 10, "0")).ansi);
}

TEST(ChainTxt, FieldsOfASerialCall) {
    const DropFileCaller caller = Read(ReadChainTxt, ChainTxt());
    EXPECT_EQ(caller.userName, "EDSGER");
    EXPECT_EQ(caller.realName, "Edsger Dijkstra");
    EXPECT_EQ(caller.lastDateOn, "03/02/94");
    EXPECT_EQ(caller.screenLines, 25);
    EXPECT_EQ(caller.securityLevel, 200);
    EXPECT_TRUE(caller.ansi);
    EXPECT_EQ(caller.timeLeftSeconds, 1800);
    EXPECT_EQ(caller.baudRate, 14400);
    EXPECT_EQ(caller.line, DropLine::port);
    EXPECT_EQ(caller.portNumber, 1);
    EXPECT_EQ(caller.boardName, "Chain Board");
    EXPECT_EQ(caller.sysopName, "The Sysop");
    EXPECT_EQ(caller.uploadKilobytes, 100);
    EXPECT_EQ(caller.uploadFiles, 7);
    EXPECT_EQ(caller.downloadKilobytes, 200);
    EXPECT_EQ(caller.downloadFiles, 8);
    EXPECT_FALSE(caller.nodeNumber);
}

TEST(ChainTxt, LocalCallSaysKb) {
    const DropFileCaller caller = Read(ReadChainTxt, With(With(ChainTxt(), 21, "KB"), 22, "0"));
    EXPECT_EQ(caller.line, DropLine::local);
    EXPECT_EQ(caller.baudRate, 0);
    EXPECT_EQ(Read(ReadChainTxt, With(ChainTxt(), 21, "kb")).line, DropLine::local);
}

// Comm port 0 is no port, whatever speed the board wrote beside it.
TEST(ChainTxt, CommPortZeroWithARealSpeedIsALocalCall) {
    const DropFileCaller caller = Read(ReadChainTxt, With(With(ChainTxt(), 21, "14400"), 22, "0"));
    EXPECT_EQ(caller.line, DropLine::local);
    EXPECT_EQ(caller.portNumber, 0);
    EXPECT_EQ(Read(ReadChainTxt, With(ChainTxt(), 22, "2")).line, DropLine::port);
}

// Boards on Linux write LF alone; an empty line is one line all the same.
TEST(DropFileValues, LfOnlyFilesWithAnEmptyLineKeepTheirLineNumbers) {
    const DropFileReading door32 =
        ReadDoor32Sys(DropFileLines(Joined(With(Door32Sys(), 7, ""), "\n")));
    ASSERT_FALSE(door32.problem) << door32.problem->line << ": " << door32.problem->what;
    EXPECT_EQ(door32.caller.userName, "Ada Lovelace");
    EXPECT_EQ(door32.caller.securityLevel, 30);
    EXPECT_EQ(door32.caller.nodeNumber, 4);

    ASSERT_EQ(ChainTxt().at(19), "");  // line 20 is empty: "...LOG.TXT\n\n14400\n..."
    const DropFileReading chain = ReadChainTxt(DropFileLines(Joined(ChainTxt(), "\n")));
    ASSERT_FALSE(chain.problem) << chain.problem->line << ": " << chain.problem->what;
    EXPECT_EQ(chain.caller.baudRate, 14400);
    EXPECT_EQ(chain.caller.portNumber, 1);
    EXPECT_EQ(chain.caller.boardName, "Chain Board");
    EXPECT_EQ(chain.caller.downloadFiles, 8);
}

// One malformed file and the one problem it is reported with.
struct ProblemCase {
    std::string name;
    std::function<DropFileReading(const DropFileLines&)> reader;
    Lines lines;
    DropFileProblem problem;
};

void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class MalformedDropFile : public testing::TestWithParam<ProblemCase> {};

TEST_P(MalformedDropFile, NamesLineAndProblem) {
    const DropFileReading reading = GetParam().reader(DropFileLines(Joined(GetParam().lines)));
    ASSERT_TRUE(reading.problem);
    EXPECT_EQ(*reading.problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDropFile,
    testing::Values(ProblemCase{"Door32TimeLeft",
                                ReadDoor32Sys,
                                With(Door32Sys(), 9, "abc"),
                                {9, "time left \"abc\" is not a number"}},
                    ProblemCase{"Door32CommType",
                                ReadDoor32Sys,
                                With(Door32Sys(), 1, "7"),
                                {1, "unknown comm type \"7\" (0 local, 1 serial, 2 telnet)"}},
                    ProblemCase{"Door32Truncated",
                                ReadDoor32Sys,
                                With(Door32Sys(), 9, std::nullopt),
                                {9, "time left is missing: the file ends after line 8"}},
                    ProblemCase{"Door32Empty",
                                ReadDoor32Sys,
                                Lines{},
                                {1, "comm type is missing: the file ends after line 0"}},
                    ProblemCase{"Door32Handle",
                                ReadDoor32Sys,
                                With(Door32Sys(), 2, "socket"),
                                {2, "comm handle \"socket\" is not a number"}},
                    ProblemCase{"Door32Node",
                                ReadDoor32Sys,
                                With(Door32Sys(), 11, "0"),
                                {11, "node number 0 is not 1 to 225"}},
                    ProblemCase{"Door32Emulation",
                                ReadDoor32Sys,
                                With(Door32Sys(), 10, "9"),
                                {10, "emulation 9 is not 0 to 4"}},
                    ProblemCase{"DoorSysPort",
                                ReadDoorSys,
                                With(DoorSys(), 1, "LPT1:"),
                                {1, "comm port \"LPT1:\" is not COM0: to COM8:"}},
                    ProblemCase{"DoorSysSeconds",
                                ReadDoorSys,
                                With(DoorSys(), 18, "lots"),
                                {18, "seconds left \"lots\" is not a number"}},
                    ProblemCase{"DoorSysGraphics",
                                ReadDoorSys,
                                With(DoorSys(), 20, "RIP"),
                                {20, "graphics mode \"RIP\" is not GR, NG or 7E"}},
                    ProblemCase{"DoorSysOldForm",
                                ReadDoorSys,
                                With(DoorSys(), 32, std::nullopt),
                                {35, "sysop's name is missing: the file ends after line 31"}},
                    ProblemCase{"DorinfoPort",
                                ReadDorinfoDef,
                                With(DorinfoDef(), 4, "COM9"),
                                {4, "comm port \"COM9\" is not COM0 to COM8"}},
                    ProblemCase{"DorinfoSpeed",
                                ReadDorinfoDef,
                                With(DorinfoDef(), 5, "FAST,N,8,1"),
                                {5, "line settings \"FAST,N,8,1\" do not begin with a speed"}},
                    ProblemCase{"DorinfoParity",
                                ReadDorinfoDef,
                                With(DorinfoDef(), 5, "2400 BAUD,X,8,1"),
                                {5, "parity \"X\" is not N, O or E"}},
                    ProblemCase{"DorinfoMinutes",
                                ReadDorinfoDef,
                                With(DorinfoDef(), 12, "1e3"),
                                {12, "minutes left \"1e3\" is not a number"}},
                    ProblemCase{"DorinfoTruncated",
                                ReadDorinfoDef,
                                With(DorinfoDef(), 12, std::nullopt),
                                {12, "minutes left is missing: the file ends after line 11"}},
                    ProblemCase{"ChainSeconds",
                                ReadChainTxt,
                                With(ChainTxt(), 16, "-5"),
                                {16, "seconds left -5 is not 0 to 5999940"}},
                    ProblemCase{"ChainSpeed",
                                ReadChainTxt,
                                With(ChainTxt(), 21, "fast"),
                                {21, "line speed \"fast\" is not a number or KB"}},
                    ProblemCase{"ChainTruncated",
                                ReadChainTxt,
                                With(ChainTxt(), 31, std::nullopt),
                                {31, "line format is missing: the file ends after line 30"}}),
    [](const testing::TestParamInfo<ProblemCase>& param) { return param.param.name; });

TEST(DropFileValues, LongHandleLineEndsAndMissingLastNewline) {
    const std::string handle(200, 'H');
    std::string text = Joined(With(Door32Sys(), 7, handle + "   "), "\n");
    text.pop_back();  // no newline after the last line
    const DropFileReading reading = ReadDoor32Sys(DropFileLines(text));
    ASSERT_FALSE(reading.problem);
    EXPECT_EQ(reading.caller.userName, handle);
    EXPECT_EQ(reading.caller.nodeNumber, 4);
}

struct KindCase {
    std::string path;
    std::optional<DropFileKind> kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.path);
}

class DropFileKindByName : public testing::TestWithParam<KindCase> {};

TEST_P(DropFileKindByName, AnyLetterCase) {
    EXPECT_EQ(KindFromFileName(GetParam().path), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropFileKindByName,
                         testing::Values(KindCase{"DOOR32.SYS", DropFileKind::door32Sys},
                                         KindCase{"/bbs/node1/door32.sys", DropFileKind::door32Sys},
                                         KindCase{"C:\\BBS\\Door.Sys", DropFileKind::doorSys},
                                         KindCase{"dorinfo1.def", DropFileKind::dorinfoDef},
                                         KindCase{"DORINFO12.DEF", DropFileKind::dorinfoDef},
                                         KindCase{"chain.txt", DropFileKind::chainTxt},
                                         KindCase{"/bbs/door32.sys/drop.txt", std::nullopt},
                                         KindCase{"DOOR32.SYS.bak", std::nullopt}));

TEST(DropFileKindByContent, EachFormatIsKnownUnderAnotherName) {
    EXPECT_EQ(KindFromContent(DropFileLines(Joined(Door32Sys()))), DropFileKind::door32Sys);
    EXPECT_EQ(KindFromContent(DropFileLines(Joined(DoorSys()))), DropFileKind::doorSys);
    EXPECT_EQ(KindFromContent(DropFileLines(Joined(DorinfoDef()))), DropFileKind::dorinfoDef);
    EXPECT_EQ(KindFromContent(DropFileLines(Joined(ChainTxt()))), DropFileKind::chainTxt);
    EXPECT_FALSE(KindFromContent(DropFileLines("hello\r\nworld\r\n")));
}

TEST(ForeignDropFile, DorinfoNodeComesFromItsName) {
    const ForeignDropFile file = ReadForeignDropFile("/bbs/DORINFO7.DEF", Joined(DorinfoDef()));
    ASSERT_FALSE(file.reading.problem);
    EXPECT_EQ(file.kind, DropFileKind::dorinfoDef);
    EXPECT_EQ(file.reading.caller.nodeNumber, 7);
    EXPECT_FALSE(DorinfoNode("DORINFO.DEF"));
    EXPECT_FALSE(DorinfoNode("DORINFOA.DEF"));
    EXPECT_FALSE(DorinfoNode("DOOR.SYS"));
}

TEST(ForeignDropFile, RenamedFileIsReadByItsContent) {
    const ForeignDropFile file = ReadForeignDropFile("/tmp/call.drop", Joined(DoorSys()));
    EXPECT_EQ(file.kind, DropFileKind::doorSys);
    EXPECT_EQ(file.reading.caller.userName, "Amazing");
}

TEST(ForeignDropFile, UnknownFileIsAProblemWithoutLine) {
    const ForeignDropFile file = ReadForeignDropFile("notes.txt", "just some text\r\n");
    EXPECT_FALSE(file.kind);
    ASSERT_TRUE(file.reading.problem);
    EXPECT_EQ(file.reading.problem->line, 0);
}

}  // namespace
