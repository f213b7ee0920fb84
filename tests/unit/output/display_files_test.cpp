/*
 * Checks how a file found by its name reaches the caller: through ShowDisplayFile, which expands
 * codes and can stop at a page prompt, and through ShowTextFile, which sends lines as they stand.
 * A test writes files into the fixture's directory, sets the emulation or the session's counters,
 * shows a file and compares what the recording port received. port.sent keeps the sends apart,
 * "line:" where a line end went along and "text:" where none did, while port.Stream() gives the
 * bytes in a row. The actions of control codes write to a log outside the fixture, which
 * ActionMidLine resets before each of its tests.
 */
#include "kit/output/display_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>

#include <string>
#include <vector>

#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "tests/unit/output/print_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace output_test {
namespace {

class DisplayFileTest : public PrintTest {
  protected:
    // Gives the full path inside the test's directory, so the suffix and the extension have to be
    // found behind a directory part.
    Text Name(const std::string& name) const { return Text(dir / name); }
};

// NEWSALL with the access group A1: the group's form where it exists, for
// the display; the general form where it exists, for the plain text.
TEST_F(DisplayFileTest, AllNamesPreferTheirForm) {
    dir.Write("NEWSA1.ANS", "group ansi");
    dir.Write("NEWSALL.PCB", "general codes");

    // The name is settled before the extension: NEWSA1.ANS is shown although NEWSALL has a .PCB,
    // the extension that comes first within one name.
    EXPECT_TRUE(ShowDisplayFile(door, Name("NEWSALL")));
    EXPECT_EQ(port.Stream(), "group ansi");

    // Emptied so that the next checks see only what the second call sends.
    port.sent.clear();
    door.session.drop.emulation = "ASC";
    // NEWSALL.PCB exists and would suit this caller, yet the result is false: once the group's
    // name is taken, the display does not go back to the general one.
    EXPECT_FALSE(ShowDisplayFile(door, Name("NEWSALL")));  // NEWSA1.ASC is missing
    EXPECT_TRUE(port.sent.empty());

    // The plain text prefers the names the other way round, so NEWSALL.PCB is found with the same
    // files and the same emulation that gave the display nothing.
    EXPECT_TRUE(ShowTextFile(door, Name("NEWSALL")));
    EXPECT_EQ(port.sent, std::vector<std::string>{"line:general codes"});
}

TEST_F(DisplayFileTest, AllNamesFallBackToTheOtherForm) {
    dir.Write("BULLALL.ASC", "general");
    dir.Write("BULLA1.PCB", "group");
    door.session.drop.emulation = "ASC";
    EXPECT_TRUE(ShowDisplayFile(door, Name("bullall")));  // the suffix is read in any case
    // A .PCB file serves either emulation, so this plain caller gets BULLA1.PCB and the matching
    // BULLALL.ASC is passed over.
    EXPECT_EQ(port.Stream(), "group");

    dir.Write("INFOA1.ASC", "only the group's");
    port.sent.clear();
    // INFOALL has no file under its general name, so the plain text falls back to the group's.
    EXPECT_TRUE(ShowTextFile(door, Name("INFOALL")));
    // The file has no line end, but ShowTextFile sends even an open last line with one.
    // ShowDisplayFile leaves such a line open, as "group" above shows.
    EXPECT_EQ(port.Stream(), "only the group's\r\n");
}

// One emulation, whether a .PCB file exists beside the other two, and the content that must be
// shown.
struct ExtensionCase {
    const char* emulation;
    bool withColourCodes;
    const char* shown;
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ExtensionCase. Without it a failing case would be reported as raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.emulation) << (c.withColourCodes ? " with colour codes" : "")
        << " shows " << testing::PrintToString(c.shown);
}

class WelcomeExtension : public DisplayFileTest,
                         public ::testing::WithParamInterface<ExtensionCase> {};

// The .ANS and .ASC files exist in each case, so only the .PCB file and the emulation can change
// the choice.
TEST_P(WelcomeExtension, PcbFirstThenByEmulation) {
    const ExtensionCase& c = GetParam();
    dir.Write("WELCOME.ANS", "ansi");
    dir.Write("WELCOME.ASC", "plain");
    if (c.withColourCodes) {
        dir.Write("WELCOME.PCB", "codes");
    }
    door.session.drop.emulation = c.emulation;
    EXPECT_TRUE(ShowDisplayFile(door, Name("WELCOME")));
    EXPECT_EQ(port.Stream(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Emulations, WelcomeExtension,
                         ::testing::Values(ExtensionCase{"ANS", true, "codes"},
                                           ExtensionCase{"ASC", true, "codes"},
                                           ExtensionCase{"ANS", false, "ansi"},
                                           ExtensionCase{"ASC", false, "plain"}));

// NEWS.TXT.PCB is a decoy: it would be shown if an extension were added to a name that already has
// one.
TEST_F(DisplayFileTest, ANameWithAnExtensionIsOpenedAsItIs) {
    dir.Write("NEWS.TXT", "news");
    dir.Write("NEWS.TXT.PCB", "wrong");
    dir.Write("sub.d/PLAIN", "no extension here");
    EXPECT_TRUE(ShowDisplayFile(door, Name("NEWS.TXT")));
    EXPECT_EQ(port.Stream(), "news");
    // A dot in a directory's name is no extension of the file.
    port.sent.clear();
    // The file itself exists, so a true here would mean that the dot of "sub.d" was taken for an
    // extension and the name opened as it stands. With extensions added there is nothing to find.
    EXPECT_FALSE(ShowDisplayFile(door, Name("sub.d/PLAIN")));
}

TEST_F(DisplayFileTest, AMissingFileShowsNothing) {
    EXPECT_FALSE(ShowDisplayFile(door, Name("NOWHERE")));
    EXPECT_FALSE(ShowTextFile(door, Name("NOWHERE")));
    EXPECT_TRUE(port.sent.empty());
}

// The bytes of a file and the sends expected for it, in order. DisplayLines and TextLines share
// the type, but the same bytes can give different sends: "a\nb" loses its line feed in a display
// file and keeps it in a text file.
struct LineEndCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> sent;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayLines : public DisplayFileTest, public ::testing::WithParamInterface<LineEndCase> {};

// Compares port.sent and not the stream, since a line cut in other places would still give the
// same bytes in a row.
TEST_P(DisplayLines, PrintedPiecesAndLineEnds) {
    const LineEndCase& c = GetParam();
    dir.Write("SCREEN.PCB", c.bytes);
    EXPECT_TRUE(ShowDisplayFile(door, Name("SCREEN")));
    EXPECT_EQ(port.sent, c.sent);
}

// The escape as a string, so that it can be joined to the literals below with +.
const std::string kEscText(1, kEsc);

// What the port is handed: a line's pieces with its line end in one call,
// in parts of at most 255 bytes where they are longer.
INSTANTIATE_TEST_SUITE_P(
    Files, DisplayLines,
    ::testing::Values(
        LineEndCase{
            "LastLineEnded", "one\r\ntwo\r\nthree\r\n", {"line:one", "line:two", "line:three"}},
        LineEndCase{"LastLineOpen", "one\r\ntwo\r\nthree", {"line:one", "line:two", "text:three"}},
        LineEndCase{"LoneLineFeedsDropped", "a\nb\r\n\nc", {"line:ab", "text:c"}},
        LineEndCase{"EmptyLines", "\r\n\r\nx", {"line:", "line:", "text:x"}},
        LineEndCase{"CtrlZEndsTheText",
                    "shown\r\nalso\x1Ahidden\r\nnever\r\n",
                    {"line:shown", "text:also"}},
        LineEndCase{"CtrlZAfterTheLineEnd", "shown\r\x1A\nhidden", {"text:shown"}},
        LineEndCase{"EscapeStartsAPiece",
                    "ab\x1B[1mcd\x1B[0m\r\n",
                    {"line:ab" + kEscText + "[1mcd" + kEscText + "[0m"}},
        // Printed as 255, 255 and 90 characters (code expansion makes each
        // 255 a piece of 254 and one of 1), and sent so.
        LineEndCase{"LongLineInPieces",
                    std::string(600, 'z') + "\r\n",
                    {"text:" + std::string(255, 'z'), "text:" + std::string(255, 'z'),
                     "line:" + std::string(90, 'z')}},
        // Where a run of ordinary bytes meets the piece limit, an escape, a
        // line feed, a code or the file's end.
        LineEndCase{"EscapeRightAtTheLimit",
                    std::string(254, 'z') + kEscText + "[1m\r\nx",
                    {"text:" + std::string(254, 'z'), "line:" + kEscText + "[1m", "text:x"}},
        LineEndCase{"EscapeJustPastTheLimit",
                    std::string(255, 'z') + kEscText + "[1m\r\nx",
                    {"text:" + std::string(255, 'z'), "line:" + kEscText + "[1m", "text:x"}},
        LineEndCase{"LineFeedAtTheLimit",
                    std::string(254, 'z') + "\nyy\r\nx",
                    {"text:" + std::string(254, 'z') + "y", "line:y", "text:x"}},
        LineEndCase{"EscapesBackToBack",
                    kEscText + kEscText + "[0m" + kEscText + "\r\n",
                    {"line:" + kEscText + kEscText + "[0m" + kEscText}},
        LineEndCase{"CodeCutByTheLimitIsText",
                    std::string(253, 'a') + "@X0Fb\r\n",
                    {"text:" + std::string(253, 'a'), "line:" + kEscText + "[1;30;47m0Fb"}},
        LineEndCase{"CtrlZMidRunAfterAnEscape",
                    "ab" + kEscText + "[1mcd\x1A" + "ef\r\n",
                    {"text:ab" + kEscText + "[1mcd"}},
        LineEndCase{
            "CtrlZAtTheLimit", std::string(255, 'z') + "\x1A", {"text:" + std::string(255, 'z')}}),
    [](const auto& test) { return std::string(test.param.name); });

// What the port held as a code's action ran mid-line, and what the action
// printed itself. The action functions are plain pointers: their log lives
// outside the fixture.
struct MidLineLog {
    // Must point to the running test's port before an action runs, as NoteAction reads through it
    // unchecked.
    const PortRecorder* port = nullptr;
    std::vector<std::string> seen;
    // A display file the action shows, as a sysop key in a pause might.
    Text nestedFile;
};

// A function-local static, because the actions are plain function pointers and can carry no
// reference to the fixture.
MidLineLog& MidLine() {
    static MidLineLog log;
    return log;
}

// The shared body of the four actions below, which differ only in the signature their slot in
// CodeActions asks for.
void NoteAction(Door& door) {
    MidLineLog& log = MidLine();
    // Taken before the action prints, so the entry shows only what the line had sent by then.
    log.seen.push_back(log.port->Stream());
    // An empty nestedFile stands for the simple case, in which the action prints a short mark of
    // its own.
    if (!log.nestedFile.empty()) {
        ShowDisplayFile(door, log.nestedFile);
    } else {
        DoorWrite(door, Text("<act>"));
    }
}
void NotePause(Door& door) {
    NoteAction(door);
}
void NoteCursorTo(Door& door, std::int16_t /*x*/, std::int16_t /*y*/) {
    NoteAction(door);
}
void NoteHangup(Door& door) {
    NoteAction(door);
}
void NoteDelay(Door& door, std::chrono::milliseconds /*duration*/) {
    NoteAction(door);
}

struct MidLineCase {
    const char* name;
    const char* code;
};

void PrintTo(const MidLineCase& c, std::ostream* os) {
    *os << c.name;
}

class ActionMidLine : public DisplayFileTest, public ::testing::WithParamInterface<MidLineCase> {
  protected:
    // The log outlives each test, so it is cleared here and given the new fixture's port;
    // otherwise it would keep old entries and a pointer to a port that is gone. The base SetUp
    // runs first, so that the actions set here are the ones that stay.
    void SetUp() override {
        DisplayFileTest::SetUp();
        MidLine() = MidLineLog{};
        MidLine().port = &port;
        door.console.codeActions = CodeActions{NotePause, NoteCursorTo, NoteHangup, NoteDelay};
    }
};

// The line's pieces before the code reach the port before its action runs,
// the action's own output is not held back, and the rest of the line goes
// with its line end.
TEST_P(ActionMidLine, RunsAfterTheLineSoFar) {
    dir.Write("ACT.PCB", "ab" + kEscText + "[1mcd" + GetParam().code + "ef\r\ngh");
    EXPECT_TRUE(ShowDisplayFile(door, Name("ACT")));
    // Only "ab" has gone out, not "cd": the escape starts a new piece, and the code stands inside
    // that piece, so the action runs while it is still being expanded. The single entry also shows
    // that the action ran once.
    EXPECT_EQ(MidLine().seen, std::vector<std::string>{"ab"});
    EXPECT_EQ(port.sent, (std::vector<std::string>{"text:ab", "text:<act>",
                                                   "line:" + kEscText + "[1mcdef", "text:gh"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, ActionMidLine,
                         ::testing::Values(MidLineCase{"Pause", "@PAUSE@"},
                                           MidLineCase{"Delay", "@DELAY@"},
                                           MidLineCase{"Hangup", "@HANGUP@"},
                                           MidLineCase{"CursorTo", "@GOTOXY:5,7@"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A file shown inside a pause goes out whole between the two halves of the
// line that paused, and the outer line is gathered again after it.
TEST_F(ActionMidLine, AFileShownInAPauseGoesBetween) {
    dir.Write("INNER.PCB", "in1\r\nin2");
    dir.Write("OUTER.PCB", "ab" + kEscText + "[1mcd@PAUSE@ef\r\ngh");
    // Set after SetUp has cleared the log, so the choice holds for this test only.
    MidLine().nestedFile = Name("INNER");
    EXPECT_TRUE(ShowDisplayFile(door, Name("OUTER")));
    EXPECT_EQ(port.sent, (std::vector<std::string>{"text:ab", "line:in1", "text:in2",
                                                   "line:" + kEscText + "[1mcdef", "text:gh"}));
    // The inner file's last line is open, so the rest of the outer line follows "in2" directly,
    // with no line end between them.
    EXPECT_EQ(port.Stream(), "abin1\r\nin2" + kEscText + "[1mcdef\r\ngh");
}

class TextLines : public DisplayFileTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(TextLines, LinesAsTheyAreSent) {
    const LineEndCase& c = GetParam();
    dir.Write("PLAIN.PCB", c.bytes);
    EXPECT_TRUE(ShowTextFile(door, Name("PLAIN")));
    EXPECT_EQ(port.sent, c.sent);
}

// A line longer than what the file is read in at a time, and line ends
// where one read's bytes end and the next begin.
std::string AcrossReads(std::size_t before, const std::string& end, const std::string& after) {
    // The count is of the bytes in front of the line end: with 4095 the CR is byte 4096 and the LF
    // byte 4097.
    return std::string(before, 'r') + end + after;
}

// The rules for plain text: a CR ends a line and takes a following LF with it, a lone LF stays in
// the text, and Ctrl-Z ends the file. A line keeps its first 255 bytes and the rest is dropped,
// where a display file would send it in further parts. Ctrl-Z straight after a CR adds no empty
// line.
INSTANTIATE_TEST_SUITE_P(
    Files, TextLines,
    ::testing::Values(
        LineEndCase{"CrLfAndLoneCr", "one\r\ntwo\rthree", {"line:one", "line:two", "line:three"}},
        LineEndCase{"LoneLineFeedIsText", "a\nb\r\n\nc", {"line:a\nb", "line:\nc"}},
        LineEndCase{"EscapesAndCodesAsText", "\x1B[1m@X0F\r\n", {"line:\x1B[1m@X0F"}},
        LineEndCase{"CtrlZEndsTheFile", "seen\r\nhalf\x1Agone\r\n", {"line:seen", "line:half"}},
        LineEndCase{"CtrlZAfterACr", "seen\r\x1A\nnever", {"line:seen"}},
        LineEndCase{"LongLineKeepsItsFirst255",
                    std::string(300, 'q') + "\r\nnext",
                    {"line:" + std::string(255, 'q'), "line:next"}},
        LineEndCase{"LineLongerThanARead",
                    std::string(10000, 'L') + "\r\nz",
                    {"line:" + std::string(255, 'L'), "line:z"}},
        LineEndCase{"CrEndsARead",
                    AcrossReads(4095, "\r\n", "next"),
                    {"line:" + std::string(255, 'r'), "line:next"}},
        LineEndCase{"LfStartsARead",
                    AcrossReads(4094, "\r\n", "next"),
                    {"line:" + std::string(255, 'r'), "line:next"}},
        LineEndCase{"CtrlZStartsARead",
                    AcrossReads(4096, "\x1A", "hidden"),
                    {"line:" + std::string(255, 'r')}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DisplayFileTest, CodesInTheFileAreExpanded) {
    dir.Write("HELLO.PCB", "@X0FHi @USERNAME@");
    EXPECT_TRUE(ShowDisplayFile(door, Name("HELLO")));
    EXPECT_EQ(port.Stream(), kEscText + "[1;37;40mHi JOHN DOE");
}

// The prompt comes after the second line, and the "n" ends the listing there: neither the third
// line nor a further line end follows the prompt.
TEST_F(DisplayFileTest, AnswerNStopsAfterTheCurrentLine) {
    dir.Write("LONG.PCB", "1\r\n2\r\n3\r\n4\r\n5\r\n");
    door.session.drop.screenLines = 3;
    Keys().answers.push_back("n");
    // The result is true even for a listing cut short: it tells that the file was found, not that
    // it was shown to its end.
    EXPECT_TRUE(ShowDisplayFile(door, Name("LONG")));
    EXPECT_EQ(port.Stream(), "1\r\n2\r\n" + std::string(kPagePrompt) + " " + WipeBytes());
    EXPECT_EQ(State().stopListing, 0);

    // The next file runs again: the stop was taken.
    port.sent.clear();
    door.session.drop.screenLines = 24;
    EXPECT_TRUE(ShowDisplayFile(door, Name("LONG")));
    EXPECT_EQ(port.Stream(), "1\r\n2\r\n3\r\n4\r\n5\r\n");
}

// Both calls return true with nothing sent, so the stop acts on the output and not on the search
// for the file.
TEST_F(DisplayFileTest, DisplayStopShowsNothingMore) {
    dir.Write("STOP.PCB", "1\r\n2\r\n");
    State().displayStop = 1;
    EXPECT_TRUE(ShowDisplayFile(door, Name("STOP")));
    EXPECT_TRUE(ShowTextFile(door, Name("STOP")));
    EXPECT_TRUE(port.sent.empty());
}

// linesAfter is the expected count after a start at 7.
struct EndStepCase {
    bool found;
    int pageModeBefore;
    int linesAfter;
};

void PrintTo(const EndStepCase& c, std::ostream* os) {
    *os << (c.found ? "found" : "missing") << ", pageMode " << c.pageModeBefore << ", "
        << c.linesAfter << " lines after";
}

class DisplayEndStep : public DisplayFileTest, public ::testing::WithParamInterface<EndStepCase> {};

// The file "x" has no line end, so showing it adds no line of its own. The count stays at 7 where
// page pause was already on and becomes 1 where the end step had to switch it on, whether or not
// the file was found.
TEST_P(DisplayEndStep, PagePauseIsOnAfterwards) {
    const EndStepCase& c = GetParam();
    dir.Write("ONE.PCB", "x");
    State().pageMode = static_cast<Flag>(c.pageModeBefore);
    State().linesSincePause = 7;
    EXPECT_EQ(ShowDisplayFile(door, Name(c.found ? "ONE" : "NONE")), c.found);
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(State().linesSincePause, c.linesAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayEndStep,
                         ::testing::Values(EndStepCase{true, 0, 1}, EndStepCase{false, 0, 1},
                                           EndStepCase{true, 1, 7}, EndStepCase{false, 1, 7}));

// With the same start ShowDisplayFile would set the count to 1; ShowTextFile switches page pause
// on and leaves the 7.
TEST_F(DisplayFileTest, TextFileEndStepLeavesTheCount) {
    State().pageMode = 0;
    State().linesSincePause = 7;
    EXPECT_FALSE(ShowTextFile(door, Name("NONE")));
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(State().linesSincePause, 7);
}

// In "feed\r\r\n" the first CR ends the line and the second one, with its LF, ends an empty line,
// hence the bare "line:" before "last".
TEST_F(DisplayFileTest, TextFileLinesArePlain) {
    dir.Write("PLAIN.ASC",
              "@X0F@USERNAME@\r\n" + std::string(300, 'q') + "\r\nlone\nfeed\r\r\nlast\x1Agone");
    door.session.drop.emulation = "ASC";
    EXPECT_TRUE(ShowTextFile(door, Name("PLAIN")));
    EXPECT_EQ(port.sent,
              (std::vector<std::string>{"line:@X0F@USERNAME@", "line:" + std::string(255, 'q'),
                                        "line:lone\nfeed", "line:", "line:last"}));
}

// A prompt would go through the port as well, so exactly 40 entries for 40 rows leave no room for
// one.
TEST_F(DisplayFileTest, TextFileNeverPrompts) {
    std::string bytes;
    for (int line = 0; line < 40; ++line) {
        bytes += "row\r\n";
    }
    dir.Write("MANY.ASC", bytes);
    door.session.drop.emulation = "ASC";
    EXPECT_TRUE(ShowTextFile(door, Name("MANY")));
    EXPECT_EQ(Keys().lines, 0);
    EXPECT_EQ(port.sent.size(), 40u);
}

// An "N" answered at a page-full prompt of other output is left over when
// the next file starts; it must not cut that file after its first line.
TEST_F(DisplayFileTest, ALeftOverStopDoesNotCutTheNextFile) {
    dir.Write("MANY.PCB", "a\r\nb\r\nc");
    for (const bool plain : {false, true}) {
        port.sent.clear();
        State().stopListing = 1;
        EXPECT_TRUE(plain ? ShowTextFile(door, Name("MANY")) : ShowDisplayFile(door, Name("MANY")));
        // The two expectations differ only in the line end that ShowTextFile adds after the open
        // last line.
        EXPECT_EQ(port.Stream(), plain ? "a\r\nb\r\nc\r\n" : "a\r\nb\r\nc") << plain;
        EXPECT_EQ(State().stopListing, 0);
    }
}

// Writing a file below DIR.PCB makes that name a directory. On POSIX systems fopen can open a
// directory for reading, so a successful open alone would not prove that there is a file to show.
TEST_F(DisplayFileTest, ADirectoryIsNoDisplayFile) {
    dir.Write("DIR.PCB/inside", "x");
    EXPECT_FALSE(ShowDisplayFile(door, Name("DIR")));
}

}  // namespace
}  // namespace output_test
