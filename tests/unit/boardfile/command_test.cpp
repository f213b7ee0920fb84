/*
 * Tests the boardfile command by calling RunCommand in the test process, with string streams in
 * place of the standard ones. The fixture gives a test its own directory; a test writes a text
 * form or a raw record there, runs the command, and then checks the exit code, the two output
 * texts and the files left behind. Tables of cases cover wrong arguments and the mapping from file
 * names to record kinds.
 */
#include "tools/boardfile/command.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/boardfile/record_kind.h"
#include "version/program_version.h"

using namespace kit::text;
using namespace kit::session;

namespace boardfile {
namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class BoardfileCommand : public testing::Test {
  protected:
    // The arguments are views. A path built inside the braces of a call, such as dir / "NODE.2",
    // is a temporary that lives until the end of the full expression, which covers the run; one
    // put into a local list of views first would dangle.
    Outcome Run(std::vector<std::string_view> args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        outcome.exitCode = RunCommand(args, in, out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // The names in the directory, to see that no temporary file is left.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives entries in no set order, so they are sorted for comparison with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    door_test::TempDir dir;
};

TEST_F(BoardfileCommand, WritesARecordOfTheKindsSize) {
    const std::string text = dir.Write("drop.txt", "userName = Sample Caller\ntimeLeft = 3600\n");
    const std::string target = dir / "DESDOOR.1";
    const Outcome outcome = Run({"write", "drop", text, target});
    ASSERT_EQ(outcome.exitCode, kExitOk) << outcome.err;
    const std::vector<std::uint8_t> bytes = dir.ReadBytes("DESDOOR.1");
    // The record has its full size although the text sets just two fields.
    ASSERT_EQ(bytes.size(), 1453u);
    // A text is stored behind a length byte, and "Sample Caller" has 13 characters.
    EXPECT_EQ(bytes[0], 13);
    // The low byte comes first: 0x10 + 0x0E * 256 = 16 + 3584 = 3600.
    EXPECT_EQ(bytes[368], 0x10);  // 3600 = 0E10h
    EXPECT_EQ(bytes[369], 0x0E);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DESDOOR.1", "drop.txt"}));
}

TEST_F(BoardfileCommand, ReadsTheTextFormFromStandardInput) {
    // A dash in place of the text file makes the command read the input stream.
    const Outcome outcome = Run({"write", "node", "-", dir / "NODE.2"}, "statusCode = 7\n");
    ASSERT_EQ(outcome.exitCode, kExitOk) << outcome.err;
    const std::vector<std::uint8_t> bytes = dir.ReadBytes("NODE.2");
    ASSERT_EQ(bytes.size(), 106u);
    EXPECT_EQ(bytes[71], 7);
}

TEST_F(BoardfileCommand, AFaultyTextLeavesTheOldFileAndNoOtherBehind) {
    dir.Write("CONFIG.1", "old contents");
    const std::string text =
        dir.Write("config.txt", "boardName = Fine\nbaudRate = 1e3\nnosuch = 2\n");
    const Outcome outcome = Run({"write", "config", text, dir / "CONFIG.1"});
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.err.find(text + ":2: baudRate: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(text + ":3: nosuch: no such field"), std::string::npos);
    // The / binds tighter than the +, so the path is joined first and then added to the message.
    EXPECT_NE(outcome.err.find("nothing written to " + dir / "CONFIG.1"), std::string::npos);
    EXPECT_EQ(dir.Read("CONFIG.1"), "old contents");
    EXPECT_EQ(Names(), (std::vector<std::string>{"CONFIG.1", "config.txt"}));
}

TEST_F(BoardfileCommand, AFaultyTextFromStandardInputIsNamedSo) {
    const Outcome outcome = Run({"write", "drop", "-", dir / "DESDOOR.1"}, "\n\ntimeLeft = -\n");
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.err.find("<stdin>:3: timeLeft: "), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "DESDOOR.1"));
}

TEST_F(BoardfileCommand, AMissingTextFormOrTargetDirectoryFails) {
    EXPECT_EQ(Run({"write", "drop", dir / "absent.txt", dir / "DESDOOR.1"}).exitCode, kExitFailed);
    const std::string text = dir.Write("drop.txt", "timeLeft = 1\n");
    // operator/ only joins the path and makes no directories, unlike TempDir::Write, so the
    // target's parent is really absent when the command tries to write.
    const Outcome outcome = Run({"write", "drop", text, dir / "no/such/dir/DESDOOR.1"});
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.err.find("cannot write"), std::string::npos) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"drop.txt"}));
}

TEST_F(BoardfileCommand, ShowPrintsWhatWriteReadsBackByteForByte) {
    // The quotes in the last line keep the blanks at both ends of the macro, and the smiley needs
    // translation between UTF-8 and the record's character set. An entry set to an empty text is
    // also among the fields.
    const std::string text =
        dir.Write("config.txt",
                  "boardName = Skriblet\nbaudRate = 38400\nparity = N\ntextDirs[1] = \"\"\n"
                  "sysopMacros[2] = \"  Hi \u263a  \"\n");
    ASSERT_EQ(Run({"write", "config", text, dir / "CONFIG.3"}).exitCode, kExitOk);
    const Outcome shown = Run({"show", dir / "CONFIG.3"});
    ASSERT_EQ(shown.exitCode, kExitOk) << shown.err;
    EXPECT_NE(shown.out.find("boardName = \"Skriblet\"\n"), std::string::npos);
    EXPECT_NE(shown.out.find("sysopMacros[2] = \"  Hi \u263a  \"\n"), std::string::npos);
    EXPECT_EQ(shown.out.find('#'), std::string::npos) << "no note for a record the tool wrote";

    // What show printed goes back in as the text form. Equal bytes in the two files mean that
    // printing lost nothing that write had stored.
    ASSERT_EQ(Run({"write", "config", "-", dir / "CONFIG.4"}, shown.out).exitCode, kExitOk);
    EXPECT_EQ(dir.ReadBytes("CONFIG.4"), dir.ReadBytes("CONFIG.3"));
}

TEST_F(BoardfileCommand, ShowTakesTheKindFromTheNameInAnyCaseOrFromTheWord) {
    ASSERT_EQ(Run({"write", "drop", "-", dir / "SxDoor.12"}, "nodeNumber = 12\n").exitCode,
              kExitOk);
    const Outcome byName = Run({"show", dir / "SxDoor.12"});
    ASSERT_EQ(byName.exitCode, kExitOk) << byName.err;
    // The leading line break in the search text pins the match to the start of a line, so a longer
    // field name ending the same way cannot satisfy it.
    EXPECT_NE(byName.out.find("\nnodeNumber = 12\n"), std::string::npos);
    // The file is also found under another letter case, as the board names it.
    EXPECT_EQ(Run({"show", dir / "SXDOOR.12"}).out, byName.out);

    ASSERT_EQ(Run({"write", "drop", "-", dir / "caller.bin"}, "nodeNumber = 3\n").exitCode,
              kExitOk);
    // The name caller.bin gives no kind, so show alone ends with the usage code; with the word
    // drop before the path the same file is readable.
    EXPECT_EQ(Run({"show", dir / "caller.bin"}).exitCode, kExitUsage);
    EXPECT_NE(Run({"show", "drop", dir / "caller.bin"}).out.find("\nnodeNumber = 3\n"),
              std::string::npos);
}

TEST_F(BoardfileCommand, ShowOfAShortFileSaysSoAndFails) {
    // One byte short of the 10000 a configuration needs.
    dir.Write("CONFIG.1", std::string(9999, 'x'));
    const Outcome outcome = Run({"show", dir / "CONFIG.1"});
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_NE(outcome.err.find("holds 9999 bytes, fewer than a node configuration (10000 bytes)"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    // An empty file and a missing one give the failure code rather than the usage code, because
    // their names do tell the kind.
    dir.Write("NODE.1", "");
    EXPECT_EQ(Run({"show", dir / "NODE.1"}).exitCode, kExitFailed);
    EXPECT_EQ(Run({"show", dir / "DESDOOR.9"}).exitCode, kExitFailed);
}

TEST_F(BoardfileCommand, ShowNotesBytesTheFieldsDoNotShow) {
    // A node record takes 106 bytes; the 5 zero bytes after it stand for a file that goes on.
    std::string bytes(106 + 5, '\0');
    bytes[0] = 2;  // userName "ab"
    bytes[1] = 'a';
    bytes[2] = 'b';
    bytes[3] = 'z';  // behind the name's length
    bytes[70] = 1;   // whoListed
    dir.Write("NODE.1", bytes);
    const Outcome outcome = Run({"show", dir / "NODE.1"});
    ASSERT_EQ(outcome.exitCode, kExitOk) << outcome.err;
    // The count is 1 for the 'z': the name's length is 2, so the byte at 3 lies inside the field
    // but behind its text. Zero bytes in such places are not counted, and the 5 extra bytes get a
    // note of their own.
    EXPECT_TRUE(outcome.out.starts_with(
        "# bytes not shown (outside the fields or behind a text's length): 1;"))
        << outcome.out;
    EXPECT_NE(outcome.out.find("# the file goes on after the record"), std::string::npos);
    EXPECT_NE(outcome.out.find("\nuserName = \"ab\"\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("\nwhoListed = 1\n"), std::string::npos);
}

struct UsageCase {
    std::vector<std::string_view> args;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; a failure then shows the arguments instead of raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.args);
}

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in
// testing::Test a second time.
class BoardfileUsage : public BoardfileCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(BoardfileUsage, ExitsWithTheUsageCode) {
    const Outcome outcome = Run(GetParam().args);
    EXPECT_EQ(outcome.exitCode, kExitUsage);
    EXPECT_NE(outcome.err.find("usage: boardfile write"), std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{});
}

// The cases cover no arguments, an unknown command, too few and too many arguments, words that
// name no kind (user, conf) and a file name that tells none (README). The views point at string
// literals, so they stay valid until the tests run.
INSTANTIATE_TEST_SUITE_P(Arguments, BoardfileUsage,
                         testing::Values(UsageCase{{}}, UsageCase{{"list"}},
                                         UsageCase{{"write", "drop", "-"}},
                                         UsageCase{{"write", "user", "-", "x"}},
                                         UsageCase{{"write", "drop", "-", "x", "y"}},
                                         UsageCase{{"show"}}, UsageCase{{"show", "a", "b", "c"}},
                                         UsageCase{{"show", "conf", "CONFIG.1"}},
                                         UsageCase{{"show", "README"}}));

TEST_F(BoardfileCommand, HelpGoesToStandardOutput) {
    // Help that was asked for is a success on the output stream; the usage text after wrong
    // arguments goes to the error stream.
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.exitCode, kExitOk);
    EXPECT_TRUE(outcome.out.starts_with("usage: boardfile write"));
}

// Installed, the tool runs as skriblet-board: its help and version say so.
TEST(BoardfileNames, HelpVersionAndErrorsUseTheNameItWasStartedUnder) {
    struct Case {
        std::vector<std::string_view> args;
        int exitCode;
        std::string outStart;
        std::string errStart;
    };
    const std::vector<Case> cases = {
        {{"--version"}, kExitOk, "skriblet-board " + std::string(kProgramVersion) + "\n", ""},
        {{"--help"}, kExitOk, "usage: skriblet-board write", ""},
        {{"list"},
         kExitUsage,
         "",
         "skriblet-board: unknown command \"list\"\nusage: skriblet-board write"},
    };
    for (const Case& c : cases) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        // The last argument is the name the tool was started under. The fixture's Run leaves it
        // out, and there the usage text says boardfile.
        EXPECT_EQ(RunCommand(c.args, in, out, err, "skriblet-board"), c.exitCode);
        EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
        EXPECT_TRUE(err.str().starts_with(c.errStart)) << err.str();
    }
}

// An empty kind means that the name belongs to no record file.
struct FileNameCase {
    const char* name;
    std::optional<RecordKind> kind;
};

void PrintTo(const FileNameCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.name);
}

class KindFromName : public testing::TestWithParam<FileNameCase> {};

TEST_P(KindFromName, FollowsTheBoardsNames) {
    EXPECT_EQ(KindFromFileName(GetParam().name), GetParam().kind);
}

// Only the part after the last slash or backslash counts, so CONFIG.1/x.bin gives no kind although
// its directory looks like one. The stem must match as a whole in any letter case, which rules out
// NODES.1 and MYCONFIG.1, and the strings files need a number between STRS and the dot.
INSTANTIATE_TEST_SUITE_P(Names, KindFromName,
                         testing::Values(FileNameCase{"CONFIG.1", RecordKind::config},
                                         FileNameCase{"/board/config.225", RecordKind::config},
                                         FileNameCase{"C:\\BOARD\\Config.7", RecordKind::config},
                                         FileNameCase{"nodes/DESDOOR.1", RecordKind::drop},
                                         FileNameCase{"sxdoor.3", RecordKind::drop},
                                         FileNameCase{"NODE.12", RecordKind::node},
                                         FileNameCase{"NODE", std::nullopt},
                                         FileNameCase{"NODES.1", std::nullopt},
                                         FileNameCase{"CONFIG.1/x.bin", std::nullopt},
                                         FileNameCase{"MYCONFIG.1", std::nullopt},
                                         FileNameCase{"system/STRS1.1", RecordKind::strings},
                                         FileNameCase{"strs12.7", RecordKind::strings},
                                         FileNameCase{"STRS.1", std::nullopt},
                                         FileNameCase{"STRSX.1", std::nullopt}));

}  // namespace
}  // namespace boardfile
