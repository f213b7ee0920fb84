/*
 * Checks the text that information macros such as @TIMELEFT@ expand to for one caller and board. A
 * fixture fills the door's drop record and board settings, a test changes the fields it cares
 * about, and Macro expands the text in both passes before the result is compared. Tests that need
 * conference data first write small files into a temporary directory and point the settings at it.
 * ConferencePosition and MciEntry are also called directly, which shows results the macro text
 * would hide, such as no entry as against an empty one.
 */
#include "kit/output/information_macros.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "code_expansion_fixture.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/session/session.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

using output_test::CodeExpansionTest;

// The last line gets its CR LF too, and an empty list gives an empty text, which is how the "empty
// file" case below is made.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// A caller and a board with every field the macros read filled in.
class InformationMacros : public CodeExpansionTest {
  protected:
    // The base SetUp has to run first, so that these values land on top of what it prepares.
    // Values not set here, such as the 42 calls and the name JOHN DOE, come from the base fixture.
    void SetUp() override {
        CodeExpansionTest::SetUp();
        DropRecord& drop = door.session.drop;
        drop.baudText = "38400 BPS";
        drop.computer = "PC-AT";
        drop.cpsDown = 1650;
        drop.cpsUp = -3;
        drop.realName = "John Q. Doe";
        drop.userLocation = "Springfield";
        drop.phone = "555-0100";
        drop.sentBy = "The Sysop";
        drop.onlineBaud = "14400";
        drop.nodeNumber = 3;
        drop.netName = "jdoe";
        drop.timeLeft = 1800;
        drop.msgLeft = 12;
        drop.msgRead = 345;
        drop.lastDateOn = "12-21-26";
        drop.securityLevel = 200;
        drop.uploadBytes = 123456.0;
        drop.downloadBytes = 2.5;
        drop.uploadFiles = 7;
        drop.downloadFiles = 2000000000;
        drop.whoListed = 0;
        door.session.config.boardName = "The Wall Board";
        door.session.config.sysopName = "Sam Sysop";
        door.session.config.boardLocation = "Shelbyville";
        // Slot 0 is given a name as well, yet ProtocolNames expects "None" for protocol 0, so that
        // test would notice if the macro read the slot.
        for (std::size_t p = 0; p < door.session.config.protocolNames.size(); ++p) {
            door.session.config.protocolNames[p] = "Protocol " + std::to_string(p);
        }
    }

    // Expands the text once with each value of the flag and reports a difference without stopping
    // the test. The acting result is returned, so callers check one string and cover both passes.
    std::string Macro(const std::string& text) {
        const std::string acting = Expand(text, true);
        EXPECT_EQ(Expand(text, false), acting) << text << ": the two passes differ";
        return acting;
    }
};

struct MacroCase {
    std::string text;
    std::string expected;
};

// The fake clock fixes time and date, shown as 09:05:07 and 03-01-26 (month first, two-digit
// year). Half a byte rounds up: 2.5 downloaded bytes show as 3. The last case has a lower-case
// name and a B10 field, which puts two blanks before the eight characters of the time.
TEST_F(InformationMacros, EachMacroGivesItsValue) {
    door_test::FakeClock clock({2026, 3, 1, 9, 5, 7, 0});
    door.session.clock = &clock;
    const std::vector<MacroCase> cases = {
        {"@BAUDSTR@", "38400 BPS"},
        {"@BOARDNAME@", "The Wall Board"},
        {"@CALLS@", "42"},
        {"@COMPUTER@", "PC-AT"},
        {"@CPSDOWN@", "1650"},
        {"@CPSUP@", "-3"},
        {"@REALNAME@", "John Q. Doe"},
        {"@LOCATION@", "Springfield"},
        {"@PHONE@", "555-0100"},
        {"@WHO1@", "NO "},
        {"@SYSOP@", "Sam Sysop"},
        {"@LOCATED@", "Shelbyville"},
        {"@USERNAME@", "JOHN DOE"},
        {"@SENTBY@", "The Sysop"},
        {"@NAME@", "JOHN DOE"},
        {"@ONLINEBAUD@", "14400"},
        {"@NODE@", "3"},
        {"@NETNAME@", "jdoe"},
        {"@TIMELEFT@", "30"},
        {"@TIME@", "09:05:07"},
        {"@DATE@", "03-01-26"},
        {"@MSGLEFT@", "12"},
        {"@MSGREAD@", "345"},
        {"@LASTDATEON@", "12-21-26"},
        {"@SECURITY@", "200"},
        {"@UPBYTES@", "123456"},
        {"@DLBYTES@", "3"},
        {"@UPFILES@", "7"},
        {"@DLFILES@", "2000000000"},
        {"@time:B10@", "  09:05:07"},
    };
    for (const MacroCase& c : cases) {
        EXPECT_EQ(Macro(c.text), c.expected) << c.text;
    }
}

// "NO " carries its own blank to match the length of "YES", and the A4 field adds one more on the
// right.
TEST_F(InformationMacros, WhoListedInAField) {
    EXPECT_EQ(Macro("@WHO1:A4@"), "NO  ");
    door.session.drop.whoListed = 1;
    EXPECT_EQ(Macro("@WHO1:A4@"), "YES ");
}

// The division drops the fraction towards zero: 3599 seconds give 59, and -61 gives -1 where
// rounding down would give -2.
TEST_F(InformationMacros, TimeLeftInWholeMinutes) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {59, "0"}, {60, "1"}, {3599, "59"}, {3600, "60"}, {-61, "-1"}};
    for (const auto& [seconds, minutes] : cases) {
        door.session.drop.timeLeft = seconds;
        EXPECT_EQ(Macro("@TIMELEFT@"), minutes) << seconds;
    }
}

// Names exist for protocols 1 to 18. From 19 on the macro gives an empty text, up to the largest
// value the byte holds.
TEST_F(InformationMacros, ProtocolNames) {
    const std::vector<std::pair<std::uint8_t, std::string>> cases = {
        {0, "None"}, {1, "Protocol 1"}, {18, "Protocol 18"}, {19, ""}, {255, ""}};
    for (const auto& [protocol, name] : cases) {
        door.session.drop.protocol = protocol;
        EXPECT_EQ(Macro("@PROTOCOL@"), name) << int{protocol};
    }
}

// The two macros part ways on an unknown type: for 7 the type name is empty while the ratio reads
// DISABLED, as it does for type 4.
TEST_F(InformationMacros, RatioTypeAndRatio) {
    const std::vector<std::pair<std::uint8_t, std::string>> types = {
        {0, "NONE"}, {1, "FILES&BYTES"}, {2, "FILES"}, {3, "BYTES"}, {4, "DISABLED"}, {7, ""}};
    door.session.drop.ratio = 3;
    for (const auto& [type, name] : types) {
        door.session.drop.ratioType = type;
        EXPECT_EQ(Macro("@RATIOTYPE@"), name) << int{type};
        EXPECT_EQ(Macro("@RATIO@"), type < 4 ? "3" : "DISABLED") << int{type};
    }
    door.session.drop.ratioType = 7;
    // An empty value still fills its field, here with six blanks.
    EXPECT_EQ(Macro("[@RATIOTYPE:B6@]"), "[      ]");
}

// The number is shown as a signed 16-bit value: 65535 becomes -1, and 70000 becomes 70000 - 65536
// = 4464.
TEST_F(InformationMacros, ConferenceNumberWithoutMapping) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {300, "300"}, {65535, "-1"}, {70000, "4464"}, {0, "0"}};
    for (const auto& [conference, shown] : cases) {
        door.session.drop.conferenceNumber = conference;
        EXPECT_EQ(Macro("@CONFNUM@"), shown) << conference;
    }
}

// Adds an access group file to the caller and board, for tests of where a conference stands in it.
class AccessGroupFile : public InformationMacros {
  protected:
    void SetUp() override {
        InformationMacros::SetUp();
        // The setting uses a backslash while WriteGroup writes with a slash, so the lookup must
        // accept both as separators. It must also add .NFO to the group name itself.
        door.session.config.accessDir = dir.path().string() + "\\ACCESS";
        door.session.drop.confAccess = "GRP";
    }
    // Writes the same path on each call, so a loop can replace the file between cases.
    void WriteGroup(const std::vector<std::string>& lines) const {
        dir.Write("ACCESS/GRP.NFO", Lines(lines));
    }

    door_test::TempDir dir;
};

// A line with number 0 takes no position, which makes 7 the second and not the third. A conference
// that is not listed gives -1, and conference 0 gives 0.
TEST_F(AccessGroupFile, PositionsCountTheNumberedConferenceLines) {
    WriteGroup({"CONFERENCE 5", "CONFERENCE 0", "CONFERENCE 7"});
    EXPECT_EQ(ConferencePosition(door, 5), 1);
    EXPECT_EQ(ConferencePosition(door, 7), 2);
    EXPECT_EQ(ConferencePosition(door, 3), -1);
    EXPECT_EQ(ConferencePosition(door, 0), 0);
}

// Each case changes one thing about the file. In "the last line naming it wins", 9 stands at
// positions 1 and 3 and the answer is 3, so the scan can't stop at the first match.
TEST_F(AccessGroupFile, PositionRules) {
    struct PositionCase {
        std::string title;
        std::vector<std::string> lines;
        std::uint8_t conference;
        std::int16_t position;
    };
    const std::vector<PositionCase> cases = {
        {"keyword in any case, other lines skipped",
         {"SECURITY 20", "conference 4", "Conference 9"},
         9,
         2},
        {"the last line naming it wins", {"CONFERENCE 9", "CONFERENCE 4", "CONFERENCE 9"}, 9, 3},
        {"an empty line ends the scan", {"CONFERENCE 4", "", "CONFERENCE 9"}, 9, -1},
        {"a number that is no number counts as 0", {"CONFERENCE x", "CONFERENCE 9"}, 9, 1},
        {"blanks before the keyword", {"   CONFERENCE   4"}, 4, 1},
        {"empty file", {}, 4, -1},
    };
    for (const PositionCase& c : cases) {
        WriteGroup(c.lines);
        EXPECT_EQ(ConferencePosition(door, c.conference), c.position) << c.title;
    }
}

TEST_F(AccessGroupFile, MappedConferenceNumberTakesTheLow8Bits) {
    // Conference 300 is looked up as 44.
    WriteGroup({"CONFERENCE 10", "CONFERENCE 44", "CONFERENCE 300"});
    // 300 - 256 = 44, found at position 2. The line "CONFERENCE 300" must not match as well: the
    // last match wins, so it would make the answer 3. 301 becomes 45, which is not listed.
    door.session.config.confNumberMapped = 1;
    door.session.drop.conferenceNumber = 300;
    EXPECT_EQ(Macro("@CONFNUM@"), "2");
    door.session.drop.conferenceNumber = 301;
    EXPECT_EQ(Macro("@CONFNUM@"), "-1");
}

// EXPECT_EXIT runs the call in a child process, so the test itself goes on after the program ends.
TEST_F(AccessGroupFile, AMissingFileEndsTheProgram) {
    EXPECT_EXIT([this] { ConferencePosition(door, 5); }(), ::testing::ExitedWithCode(3),
                "path not found");
    // Created only after the first check, which needs the directory to be absent. With the
    // directory there but no file in it, the exit code changes from 3 to 2. Conference 0 ends the
    // program too, so the file is opened even for it.
    std::filesystem::create_directories(dir.path() / "ACCESS");
    EXPECT_EXIT([this] { ConferencePosition(door, 0); }(), ::testing::ExitedWithCode(2),
                "file not found");
}

// The underscore in the configured name is shown as a blank. The keyword in the second file counts
// in any case, as the 12 comes from the lower-case line.
TEST_F(InformationMacros, ConferenceNameAndLastArea) {
    door_test::TempDir dir;
    door.session.config.systemDir = dir.path().string() + "/";
    const std::string confDir = dir.path().string() + "/CONF7";
    dir.Write("CONFCFG.1", Lines({"CONFERENCE     7   Main_Area " + confDir}));
    dir.Write("CONF7/CONFDATA.1", Lines({"CONF_FILEPATH 3", "conf_filepath 12"}));
    door.session.drop.conferenceNumber = 256 + 7;  // the low 8 bits name the conference
    EXPECT_EQ(Macro("@CONFNAME@"), "Main Area");
    EXPECT_EQ(Macro("@LASTDIR@"), "12");
}

// One caller's figures and the text expected for them. While ratios apply, the result starts from
// uploaded * ratio - downloaded.
struct BytesCase {
    std::string title;
    std::uint8_t ratioType;
    std::uint8_t ratio;
    double uploaded;
    double downloaded;
    std::int32_t used;
    std::int32_t allowed;
    std::string available;
};

// In the first case 3 * 1000000 - 1200000 = 1800000, which is under the allowance and is shown as
// it is. Below zero the result is 0, and above the allowance it is the allowance. With type 4 only
// the allowance less the bytes used counts, and that subtraction wraps: the least 32-bit value
// minus 1 gives the largest. Not-a-number gives 0.
TEST_F(InformationMacros, BytesAvailable) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    const std::vector<BytesCase> cases = {
        {"within the allowance", 1, 3, 1e6, 1.2e6, 0, 5000000, "1800000"},
        {"downloaded more than the ratio earns", 1, 3, 1e6, 4e6, 0, 5000000, "0"},
        {"capped by the allowance", 1, 3, 1e6, 1.2e6, 0, 1000000, "1000000"},
        {"rounded to whole bytes", 0, 1, 10.6, 0.0, 0, 5000000, "11"},
        {"ratios disabled: allowance less used", 4, 3, 1e6, 0.0, 1200, 5000, "3800"},
        {"ratios disabled: wraps in 32 bits", 4, 0, 0.0, 0.0, 1, kLeast, "2147483647"},
        {"never above the largest figure", 1, 255, 1e15, 0.0, 0, kMost, "2147483647"},
        {"just below the largest figure", 1, 1, 2147483646.6, 0.0, 0, kMost, "2147483647"},
        {"a damaged figure", 1, 1, std::numeric_limits<double>::quiet_NaN(), 0.0, 0, kMost, "0"},
    };
    for (const BytesCase& c : cases) {
        door.session.drop.ratioType = c.ratioType;
        door.session.drop.ratio = c.ratio;
        door.session.drop.uploadBytes = c.uploaded;
        door.session.drop.downloadBytes = c.downloaded;
        door.session.drop.bytesUsed = c.used;
        door.session.drop.bytesAllowed = c.allowed;
        EXPECT_EQ(Macro("@BYTESAVAIL@"), c.available) << c.title;
    }
}

// These counts are not held to 32 bits or to zero and above, unlike @BYTESAVAIL@.
TEST_F(InformationMacros, LargeByteCounts) {
    door.session.drop.downloadBytes = 1.5e12;
    EXPECT_EQ(Macro("@DLBYTES@"), "1500000000000");
    door.session.drop.uploadBytes = -2.0;
    EXPECT_EQ(Macro("@UPBYTES@"), "-2");
}

// The digit counts from 1, so '1' is the first list element and '0' never names one. A missing
// entry makes the macro vanish and leaves the text after it alone.
TEST_F(InformationMacros, ExtraTextEntries) {
    EXPECT_FALSE(MciEntry(door, '1').has_value());
    EXPECT_EQ(Macro("@MCI1@ and the rest"), " and the rest");
    door.session.record->mciList = {Text("one")};
    EXPECT_EQ(MciEntry(door, '1'), std::optional<Text>(Text("one")));
    EXPECT_FALSE(MciEntry(door, '0').has_value());
    EXPECT_FALSE(MciEntry(door, '2').has_value());
    // Without a user record there is no list to look in, and the answer is again no entry.
    door.session.record.reset();
    EXPECT_FALSE(MciEntry(door, '1').has_value());
}

}  // namespace
