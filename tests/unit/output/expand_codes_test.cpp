/*
 * Checks the expansion of "@" codes into up to three pieces of text, first through a table of
 * texts and results, then through tests of what a result alone cannot show: pauses, cursor moves,
 * counters and the sizes of the pieces. ExpandCodes runs either acting, when control codes do
 * their work, or quiet, when they must not wait, hang up or move the cursor. The fixture swaps the
 * actions for recorders that write to one static log, cleared before each test. The last tests
 * start an expansion inside another and compare ExpansionPieces' placing of whole runs with
 * placing single characters.
 */
#include "kit/output/expand_codes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "code_expansion_fixture.h"
#include "kit/output/code_actions.h"
#include "kit/output/colour_sequences.h"
#include "kit/output/door.h"
#include "kit/output/expansion_pieces.h"
#include "kit/session/session.h"
#include "tests/support/fake_clock.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace {

using output_test::Actions;
using output_test::CodeExpansionTest;
using output_test::Joined;

// A string and not a char, so that it joins literals with +. It must stay above kCases, whose
// initialisation reads it, since variables of one file are initialised in the order they stand.
const std::string kEsc = "\x1B";

// The passes a case holds for. Pause and hang-up need separate cases, as the acting pass removes
// their codes and the quiet pass leaves them as text.
enum class Passes { both, acting, quiet };

// One text and its result for a given emulation. The label is printed when the case fails.
struct ExpandCase {
    std::string label;
    std::string text;
    std::string emulation;
    Passes passes;
    std::string expected;  // the pieces read one after another
};

// A suffix takes the last value back and places it again as a field. "@CALLS:B6@" places "42",
// removes those 2 characters and writes 6 - 2 = 4 blanks and "42". The length used is the recorded
// one: it starts at 1 and an empty extra text entry leaves it so, which is why "@MCI1:B5@" gives 4
// blanks and not 5. Names match by their beginning, so "@NAMES@" is NAME followed by the text
// "S@", and TIMELEFT has to be tried before TIME.
const std::vector<ExpandCase> kCases = {
    // Colour codes.
    {"white on black", "@X0F", "ANS", Passes::both, kEsc + "[1;37;40m"},
    {"yellow on blue", "@X1E", "ANS", Passes::both, kEsc + "[1;33;44m"},
    {"blinking light red", "@X8C", "ANS", Passes::both, kEsc + "[1;31;40;5m"},
    {"light grey on black", "@X07", "ANS", Passes::both, kEsc + "[0;37;40m"},
    {"lower-case x and digits", "@x0f", "ANS", Passes::both, kEsc + "[1;30;40m"},
    {"lower-case background digit", "@Xe1", "ANS", Passes::both, kEsc + "[0;34;43;5m"},
    {"two non-digits", "@XZZ", "ANS", Passes::both, kEsc + "[1;30;47m"},
    {"emulation in lower case", "@X0F", "ans", Passes::both, kEsc + "[1;37;40m"},
    {"plain caller: nothing", "a@X0Fb", "ASC", Passes::both, "ab"},
    {"code cut after its background", "ab@X1", "ANS", Passes::both, "ab" + kEsc + "[1;30;44m"},
    {"code cut after the X", "ab@X", "ANS", Passes::both, "ab" + kEsc + "[1;30;47m"},
    {"codes back to back", "@X0F@X1Ehi", "ANS", Passes::both,
     kEsc + "[1;37;40m" + kEsc + "[1;33;44mhi"},
    // Clear screen.
    {"clear screen, ANSI", "@CLS@", "ANS", Passes::both, kEsc + "[2J" + kEsc + "[H"},
    {"clear screen, plain", "@CLS@", "ASC", Passes::both, "\x0C"},
    {"clear screen in lower case", "a@cls@b", "ANS", Passes::both,
     "a" + kEsc + "[2J" + kEsc + "[Hb"},
    {"clear screen without its closing @", "@CLS", "ANS", Passes::both, "@CLS"},
    // Unrecognised codes and plain "@".
    {"@ before a blank", "50@ off", "ANS", Passes::both, "50@ off"},
    {"unknown name", "@FOO@", "ANS", Passes::both, "@FOO@"},
    {"lone @ at the end", "ab@", "ANS", Passes::both, "ab@"},
    {"doubled @", "@@", "ANS", Passes::both, "@@"},
    // Names compare without their end.
    {"NAME followed by S", "@NAMES@", "ANS", Passes::both, "JOHN DOES@"},
    {"macro without its closing @", "@NAME", "ANS", Passes::both, "JOHN DOE"},
    {"macro in lower case", "Hi @username@!", "ANS", Passes::both, "Hi JOHN DOE!"},
    {"TIMELEFT before TIME", "@TIMELEFT@", "ANS", Passes::both, "0"},
    // Control codes.
    {"cursor codes for a plain caller", "@LEFT@@RIGHT@@UP@@DOWN@@ENTER@", "ASC", Passes::both,
     kEsc + "[1D" + kEsc + "[1C" + kEsc + "[1A" + kEsc + "[1B\r\n"},
    {"pause, acting", "Hello@PAUSE@ there", "ANS", Passes::acting, "Hello there"},
    {"pause, quiet", "Hello@PAUSE@ there", "ANS", Passes::quiet, "Hello@PAUSE@ there"},
    {"pause in lower case, quiet", "@pause@", "ANS", Passes::quiet, "@pause@"},
    {"pause cut short, quiet", "@PAUSE", "ANS", Passes::quiet, "@PAUSE"},
    {"hang-up, acting", "a@HANGUP@b", "ANS", Passes::acting, "ab"},
    {"hang-up, quiet", "a@HANGUP@b", "ANS", Passes::quiet, "a@HANGUP@b"},
    {"delay", "a@DELAY@b", "ANS", Passes::both, "ab"},
    {"page pause switches", "a@PAUSEON@b@PAUSEOFF@c", "ANS", Passes::both, "abc"},
    {"control character 0x01",
     "a\x01"
     "b",
     "ANS", Passes::both, "ab"},
    {"cursor placement", "a@GOTOXY:10,5@b", "ANS", Passes::both, "ab"},
    {"cursor placement, three-digit row", "@GOTOXY:10,123@", "ANS", Passes::both, "3@"},
    {"cursor placement cut short", "@GOTOXY:1", "ANS", Passes::both, ""},
    {"extra text entry, empty list", "@MCI1@ rest", "ANS", Passes::both, " rest"},
    {"extra text entry cut short", "x@MCI", "ANS", Passes::both, "x"},
    // Field suffixes.
    {"left-aligned", "[@USERNAME:A12@]", "ANS", Passes::both, "[JOHN DOE    ]"},
    {"right-aligned", "[@CALLS:B6@]", "ANS", Passes::both, "[    42]"},
    {"left-aligned, cut", "@USERNAME:A4@", "ANS", Passes::both, "JOHN"},
    {"right-aligned, cut", "@USERNAME:B4@", "ANS", Passes::both, "JOHN"},
    {"width 0", "[@USERNAME:A0@][@USERNAME:B0@]", "ANS", Passes::both, "[][]"},
    {"suffix letters in lower case", "[@calls:b6@]", "ANS", Passes::both, "[    42]"},
    {"suffix after the closing @", "[@CALLS@:B4@]", "ANS", Passes::both, "[  42]"},
    {"suffix after an empty value, left", "[@SENTBY:A10@]", "ANS", Passes::both, "[          ]"},
    {"suffix after an empty value, right", "[@SENTBY:B10@]", "ANS", Passes::both, "[          ]"},
    {"malformed width", "@CALLS:Bx5@", "ANS", Passes::both, "42:Bx5@"},
    {"empty width", "@CALLS:A@", "ANS", Passes::both, "42:A@"},
    {"width above 32767", "@CALLS:A40000@", "ANS", Passes::both, "42:A40000@"},
    {"six-digit width", "@CALLS:A000005@", "ANS", Passes::both, "42:A000005@"},
    {"width without its closing @", "@CALLS:A5", "ANS", Passes::both, "42:A5"},
    {"second suffix stays text", "@CALLS:B4@:A3@", "ANS", Passes::both, "  42:A3@"},
    {"colon without a macro", "x:A5@", "ANS", Passes::both, "x:A5@"},
    {"colon after an ordinary character", "@CALLS@x:B5@", "ANS", Passes::both, "42x:B5@"},
    {"suffix at the start: recorded length starts at 1", "@MCI1:B5@", "ANS", Passes::both, "    "},
    // The unknown code's "@" leaves the value and its length as they were, so
    // the suffix takes back two characters, the "@" among them.
    {"suffix after an unknown code keeps the last value", "@CALLS@@:B5@", "ANS", Passes::both,
     "4   42"},
};

class ExpandCodesTable : public CodeExpansionTest {};

// One fixture serves the entire table, so the emulation is set anew for each case, while counters
// and recorded actions carry over from case to case.
TEST_F(ExpandCodesTable, EachTextExpandsAsListed) {
    for (const ExpandCase& c : kCases) {
        door.session.drop.emulation = c.emulation;
        for (const bool acting : {true, false}) {
            // Skips the pass that a case does not describe.
            if ((c.passes == Passes::acting && !acting) || (c.passes == Passes::quiet && acting)) {
                continue;
            }
            EXPECT_EQ(Expand(c.text, acting), c.expected)
                << c.label << (acting ? " (acting)" : " (quiet)");
        }
    }
}

// The quiet calls come first and must leave the count at 0. The acting ones then add 1 for the
// named code and 2 for the two control characters.
TEST_F(CodeExpansionTest, PauseWaitsInTheActingPassOnly) {
    Expand("@PAUSE@", false);
    Expand("\x01", false);
    EXPECT_EQ(Actions().pauses, 0);
    Expand("@PAUSE@", true);
    // The literal is split because "b" is a hexadecimal digit: "\x01b" in one piece would be read
    // as a single character.
    Expand(
        "a\x01"
        "b\x01",
        true);
    EXPECT_EQ(Actions().pauses, 3);
}

// Without the 0x01 the same text would give "  42", since a suffix may follow the closing "@"
// directly.
TEST_F(CodeExpansionTest, ControlCharacterKeepsTheSuffixOff) {
    // 0x01 ends the macro as an ordinary character would, but places nothing.
    EXPECT_EQ(Expand("@CALLS@\x01:B4@", true), "42:B4@");
}

TEST_F(CodeExpansionTest, HangupOnlyWithAModemAndOnlyWhenActing) {
    Expand("@HANGUP@", false);
    EXPECT_EQ(Actions().hangups, 0);
    Expand("@hangup@", true);
    EXPECT_EQ(Actions().hangups, 1);
    // With a rate of 0 the code is still taken out of the text, but no hang-up is asked for, so
    // the count stays at 1.
    door.session.config.baudRate = 0;
    EXPECT_EQ(Expand("@HANGUP@", true), "");
    EXPECT_EQ(Actions().hangups, 1);
}

TEST_F(CodeExpansionTest, CursorPlacementReadsItsOperands) {
    // The second number takes at most two characters: of "123" it reads 12, and the "3@" goes on
    // as text, as the table above shows. An operand that is no number counts as 0, and the move is
    // still made.
    const std::vector<std::pair<std::string, std::pair<int, int>>> cases = {
        {"@GOTOXY:10,5@", {10, 5}},  {"@GOTOXY:10,123@", {10, 12}}, {"@gotoxy:7,3@", {7, 3}},
        {"@GOTOXY:1;2@", {0, 0}},     // x is "1;", no number; the "2" is skipped
        {"@GOTOXY:ab,cd@", {0, 0}},   // not numbers
        {"@GOTOXY:-1,5@", {255, 5}},  // x is held in 8 bits
    };
    for (const auto& [text, move] : cases) {
        Actions().cursorMoves.clear();
        Expand(text, true);
        // An ASSERT, because the next line reads element 0, which must not happen on an empty
        // list.
        ASSERT_EQ(Actions().cursorMoves.size(), 1u) << text;
        EXPECT_EQ(Actions().cursorMoves[0], move) << text;
    }
    Actions().cursorMoves.clear();
    // The quiet pass also drops the code from the text, but asks for no move.
    Expand("@GOTOXY:10,5@", false);
    EXPECT_TRUE(Actions().cursorMoves.empty());
}

TEST_F(CodeExpansionTest, DelayWaitsThroughTheClockWhenActing) {
    door.console.codeActions = CodeActions{};  // the default delay goes through the session's clock
    door_test::FakeClock clock;
    door.session.clock = &clock;
    // The quiet pass must not touch the clock, which is checked before the acting pass adds to the
    // same total.
    Expand("@DELAY@@delay@", false);
    EXPECT_EQ(clock.delayed().count(), 0);
    Expand("@DELAY@@delay@", true);
    // Both codes together, so the name in lower case has to count as well.
    EXPECT_EQ(clock.delayed().count(), 200);
}

TEST_F(CodeExpansionTest, ClearScreenCountsOneLineInBothPasses) {
    for (const bool acting : {true, false}) {
        // Set anew for each pass, since the pass before left 1 here. The value 17 differs from the
        // expected 1, so a counter left untouched would be noticed.
        State().linesSincePause = 17;
        Expand("@CLS@", acting);
        EXPECT_EQ(State().linesSincePause, 1);
    }
}

// Unlike a pause, the switches only change the session's state, so the quiet pass carries them out
// too.
TEST_F(CodeExpansionTest, PageSwitchesActInBothPasses) {
    for (const bool acting : {true, false}) {
        State().pageMode = 1;
        State().linesSincePause = 17;
        Expand("@PAUSEOFF@", acting);
        EXPECT_EQ(State().pageMode, 0);
        EXPECT_EQ(State().linesSincePause, 0);
        // Raised again because "@PAUSEOFF@" has just set it to 0; otherwise the check after
        // "@pauseon@" would prove nothing.
        State().linesSincePause = 17;
        Expand("@pauseon@", acting);
        EXPECT_EQ(State().pageMode, 1);
        EXPECT_EQ(State().linesSincePause, 0);
    }
}

TEST_F(CodeExpansionTest, PageSwitchesKeepTheRecordedLength) {
    // The suffix aligns the value before the switch, whose own value is empty.
    EXPECT_EQ(Expand("@CALLS@@PAUSEON:B4@", true), "  ");
    // The suffix takes back up to 5 characters, which removes the "42", and pads 7 - 5 = 2 blanks
    // before an empty value. With "@PAUSEON:B4@" the recorded length is still the 2 of "42", and 4
    // - 2 gives the same two blanks.
    EXPECT_EQ(Expand("@CALLS@@DELAY:B7@", true), "  ");  // the delay records 5
}

TEST_F(CodeExpansionTest, WithoutASessionTheCountersAreLeftAlone) {
    // From here on State() must not be called, as it reads through the record just released.
    door.session.record.reset();
    EXPECT_EQ(Expand("@CLS@@PAUSEON@@PAUSEOFF@x", true), "\x1B[2J\x1B[Hx");
}

TEST_F(CodeExpansionTest, ExtraTextEntries) {
    // Entries are numbered from 1. The numbers 3 and 0 and the letter "x" name no entry, and each
    // of those codes gives an empty value instead of staying as text.
    door.session.record->mciList = {Text("first"), Text("second")};
    EXPECT_EQ(Expand("@MCI1@|@MCI2@|@MCI3@|@MCI0@|@MCIx@", true), "first|second|||");
    EXPECT_EQ(Expand("[@MCI2:B8@]", true), "[  second]");
}

// Goes through all 256 pairs. The foreground is written before the background although its digit
// comes second in the code. From 8 on, a foreground digit turns "0" into "1" and a background
// digit adds ";5": '8' and 'C' give "[1;31" and ";40;5".
TEST(ColourSequence, EveryDigitOfBothTables) {
    const std::string digits = "0123456789ABCDEF";
    const std::vector<std::string> backgrounds = {
        ";40",   ";44",   ";42",   ";46",   ";41",   ";45",   ";43",   ";47",
        ";40;5", ";44;5", ";42;5", ";46;5", ";41;5", ";45;5", ";43;5", ";47;5"};
    const std::vector<std::string> foregrounds = {
        "[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
        "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"};
    for (std::size_t b = 0; b < digits.size(); ++b) {
        for (std::size_t f = 0; f < digits.size(); ++f) {
            EXPECT_EQ(ColourSequence(digits[b], digits[f]).str(),
                      kEsc + foregrounds[f] + backgrounds[b] + "m")
                << digits[b] << digits[f];
        }
    }
    // Background digits in either case, foreground digits in upper case only.
    EXPECT_EQ(ColourSequence('c', 'C').str(), kEsc + "[1;31;41;5m");
    // Anything that is not a digit gets a fixed colour, "[1;30" for the foreground and ";47" for
    // the background, so the result is a complete sequence for bad input too.
    EXPECT_EQ(ColourSequence('G', 'c').str(), kEsc + "[1;30;47m");
    EXPECT_EQ(ColourSequence(-1, -1).str(), kEsc + "[1;30;47m");
    EXPECT_EQ(ColourSequence(0xB0, 0xFF).str(), kEsc + "[1;30;47m");
}

// The piece split.

struct PieceSizes {
    std::size_t first, second, third;
};

PieceSizes SizesOf(const ExpandedPieces& pieces) {
    return {pieces[0].size(), pieces[1].size(), pieces[2].size()};
}

// 200 + 60 = 260 characters pass the 254 a piece takes, so the value moves as a whole. It is not
// split, and the first piece keeps its 200.
TEST_F(CodeExpansionTest, AValueThatDoesNotFitGoesWholeIntoTheNextPiece) {
    door.session.drop.sentBy = std::string(60, 'v');
    const ExpandedPieces pieces = ExpandCodes(door, Text(std::string(200, 'a') + "@SENTBY@"), true);
    EXPECT_EQ(pieces[0].str(), std::string(200, 'a'));
    EXPECT_EQ(pieces[1].str(), std::string(60, 'v'));
    EXPECT_EQ(pieces[2].str(), "");
}

// The 254 characters fill the first piece exactly, and the next one opens the second.
TEST_F(CodeExpansionTest, TextPiecesHold254Characters) {
    const ExpandedPieces pieces = ExpandCodes(door, Text(std::string(254, 'a') + "b"), true);
    EXPECT_EQ(pieces[0].str(), std::string(254, 'a'));
    EXPECT_EQ(pieces[1].str(), "b");
}

TEST_F(CodeExpansionTest, ColourSequencesNeedRoomUnder253) {
    // The sequence for "@X0F" is ten characters long.
    const ExpandedPieces fits = ExpandCodes(door, Text(std::string(243, 'a') + "@X0F"), true);
    // 243 + 10 = 253 still fits. One more "a" makes 254, which ordinary text may reach but a
    // colour sequence may not, so it moves to the second piece whole.
    EXPECT_EQ(fits[0].size(), 253u);
    EXPECT_EQ(fits[1].size(), 0u);
    const ExpandedPieces moves = ExpandCodes(door, Text(std::string(244, 'a') + "@X0F"), true);
    EXPECT_EQ(moves[0].str(), std::string(244, 'a'));
    EXPECT_EQ(moves[1].str(), kEsc + "[1;37;40m");
}

TEST_F(CodeExpansionTest, TheThirdPieceIsCutAt255) {
    door.session.drop.sentBy = std::string(99, 's');
    std::string text;
    // Adds codes while the text stays within 255 characters: 31 codes of 8 make 248.
    while (text.size() + 8 <= 255) {
        text += "@SENTBY@";
    }
    const ExpandedPieces pieces = ExpandCodes(door, Text(text), true);
    const PieceSizes sizes = SizesOf(pieces);
    // Two values of 99 make 198, and a third would make 297, past the limit, so the first two
    // pieces stop there. The last piece has no successor: it takes two values and the first 57
    // characters of the next, and the rest is lost.
    EXPECT_EQ(sizes.first, 198u);
    EXPECT_EQ(sizes.second, 198u);
    EXPECT_EQ(sizes.third, 255u);
}

// The field of 32767 characters fits neither of the first two pieces. It is right-aligned, so its
// "42" stands at the far end and falls to the cut at 255, which leaves only blanks.
TEST_F(CodeExpansionTest, AWideFieldLandsCutInTheLastPiece) {
    const ExpandedPieces pieces = ExpandCodes(door, Text("@CALLS:B32767@"), true);
    EXPECT_EQ(pieces[0].str(), "");  // the value was taken back from here
    EXPECT_EQ(pieces[1].str(), "");
    EXPECT_EQ(pieces[2].str(), std::string(255, ' '));
}

TEST_F(CodeExpansionTest, RemovingNeverTakesMoreThanThePieceHolds) {
    // "@ENTER@" records 5 for its two characters, which went into the second
    // piece: the suffix empties that piece and leaves the first alone.
    door.session.drop.sentBy = std::string(99, 's');
    // 198 + 55 = 253 characters, so the two of the line end would make 255, one too many, and they
    // open the second piece. The width of 1 then cuts the value placed again to its "\r".
    const std::string first = std::string(198, 's') + std::string(55, 'a');
    const ExpandedPieces pieces =
        ExpandCodes(door, Text("@SENTBY@@SENTBY@" + std::string(55, 'a') + "@ENTER:B1@"), true);
    EXPECT_EQ(pieces[0].str(), first);
    EXPECT_EQ(pieces[1].str(), "\r");
    EXPECT_EQ(pieces[2].str(), "");
}

// The three texts start with content, so an overload that added to them, or left an unused one
// alone, would fail.
TEST_F(CodeExpansionTest, FivePieceOverloadFillsTheSamePieces) {
    Text p1("old"), p2("old"), p3("old");
    ExpandCodes(door, Text(std::string(254, 'a') + "b"), p1, p2, p3, true);
    EXPECT_EQ(p1.size(), 254u);
    EXPECT_EQ(p2.str(), "b");
    EXPECT_EQ(p3.str(), "");
}

// Re-entry: an action that prints while a scan is under way.

Text& OuterText() {
    static Text text;
    return text;
}
std::string& NestedResult() {
    static std::string result;
    return result;
}

// Runs in the middle of the outer scan. It does what could disturb one: it expands a value and a
// suffix of its own, and then overwrites the text the outer call was started with.
void PrintDuringPause(Door& door) {
    NestedResult() = Joined(ExpandCodes(door, Text("@CLS@@USERNAME:A4@"), true));
    OuterText() = "something else entirely";  // the caller's own text changes meanwhile
}

TEST_F(CodeExpansionTest, ANestedExpansionDisturbsNotTheOuterOne) {
    // Set after SetUp has cleared the log; the clearing before the next test removes it again.
    Actions().duringPause = PrintDuringPause;
    OuterText() = "before@CALLS@@PAUSE@[@USERNAME:B10@]after";
    const std::string outer = Joined(ExpandCodes(door, OuterText(), true));
    EXPECT_EQ(Actions().pauses, 1);
    EXPECT_EQ(NestedResult(), kEsc + "[2J" + kEsc + "[HJOHN");
    // The outer scan must go on with its own text, value and recorded length: "JOHN DOE" has 8
    // characters, so the width of 10 gives two blanks. A length taken over from the nested call
    // would change the field.
    EXPECT_EQ(outer, "before42[  JOHN DOE]after");
}

}  // namespace

namespace {

// A run placed at once lands as its characters placed one by one would: up
// to the limit in the first two pieces, up to 255 in the last, the rest dropped.
struct RunPlacement {
    std::size_t before;       // characters placed first, as one text
    std::size_t beforeLimit;  // the limit they were placed under
    std::size_t run;
};

void PrintTo(const RunPlacement& c, std::ostream* os) {
    *os << c.run << " after " << c.before << " placed under " << c.beforeLimit;
}

class PlaceEachRun : public ::testing::TestWithParam<RunPlacement> {};

// Placing the characters one at a time sets the expected result, so the test compares two ways of
// placing and needs no piece sizes of its own.
TEST_P(PlaceEachRun, AsEachCharacterAlone) {
    const RunPlacement& c = GetParam();
    const std::string before(c.before, 'b');
    std::string run;
    for (std::size_t i = 0; i < c.run; ++i) {
        // The letters change along the run, so characters lost, repeated or out of order at a
        // border between pieces show up.
        run.push_back(static_cast<char>('a' + i % 26));
    }
    ExpansionPieces oneByOne;
    ExpansionPieces atOnce;
    oneByOne.Place(before, c.beforeLimit);
    atOnce.Place(before, c.beforeLimit);
    for (const char ch : run) {
        oneByOne.Place(ch);
    }
    atOnce.PlaceEach(run);
    EXPECT_EQ(atOnce.pieces(), oneByOne.pieces());
    oneByOne.Place('z');  // and both go on into the same piece
    atOnce.Place('z');
    EXPECT_EQ(atOnce.pieces(), oneByOne.pieces());
}

// The runs end at, just past and far past a border. A run of 800 fills two pieces with 254 each
// and loses 37 of the remaining 292. After 253 characters placed under 253, one more still fits
// the first piece, as the run has the limit 254. The 255 placed under 254 fit only the last piece
// and fill it, so that entire run is dropped.
INSTANTIATE_TEST_SUITE_P(Runs, PlaceEachRun,
                         ::testing::Values(RunPlacement{0, 254, 1}, RunPlacement{0, 254, 254},
                                           RunPlacement{0, 254, 255}, RunPlacement{0, 254, 800},
                                           RunPlacement{253, 253, 3}, RunPlacement{254, 254, 1},
                                           RunPlacement{200, 254, 300},
                                           RunPlacement{255, 254, 300}));

}  // namespace
