#include "kit/input/key_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/input/sysop_keys.h"
#include "kit/output/door.h"
#include "kit/output/page_pause.h"
#include "kit/output/print_routines.h"
#include "kit/session/capture_file.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "platform/screen/text_screen.h"
#include "tests/unit/input/input_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using input_test::InputTest;
using input_test::kBullet;
using ::testing::HasSubstr;

constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF7 = 65, kF10 = 68;
constexpr std::uint8_t kAltQ = 16, kAltW = 17, kAltI = 23, kAltA = 30, kAltS = 31, kAltF = 33,
                       kAltG = 34, kAltH = 35, kAltX = 45, kAltC = 46, kAltM = 50;
constexpr std::uint8_t kPgUp = 73, kPgDn = 81, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

class KeyInputTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // Nothing may be waited for here: every key is queued before it is asked for.
        passLimit = 0;
    }
};

// ---- The caller's escape sequences ----

struct EscapeCase {
    const char* name;
    const char* callerBytes;
    const char* localKeys;
    std::size_t callerLeft;  // bytes of the caller's still unread afterwards
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class EscapeTest : public KeyInputTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, TheWholeSequenceIsConsumedAndGivesZero) {
    const EscapeCase& c = GetParam();
    port.Type(c.callerBytes);
    port.Type("n");
    Press(c.localKeys);
    EXPECT_EQ(DoorGetKey(door), 0);
    EXPECT_EQ(port.incoming.size(), c.callerLeft + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, EscapeTest,
    ::testing::Values(EscapeCase{"EscapeThenALetter",
                                 "\x1B"
                                 "a",
                                 "", 0},
                      EscapeCase{"EscapeBracketAndAnything", "\x1B[x", "", 0},
                      EscapeCase{"CursorUp", "\x1B[A", "", 0},
                      EscapeCase{"OnlyTwoAfterTheBracketRule", "\x1B[AB", "", 1},
                      EscapeCase{"EscapeEscape", "\x1B\x1B", "", 0},
                      EscapeCase{"FunctionKeyF5", "\x1B[15~", "", 0},
                      EscapeCase{"HomeThenALetter", "\x1B[1~a", "", 1},
                      EscapeCase{"ShiftedArrow", "\x1B[1;2A", "", 0},
                      EscapeCase{"EndlessDigitsAreBounded", "\x1B[11111111111111111111", "", 3},
                      EscapeCase{"XtermF1", "\x1BOP", "", 0},
                      EscapeCase{"XtermF4", "\x1BOS", "", 0},
                      EscapeCase{"ApplicationModeUp", "\x1BOA", "", 0},
                      EscapeCase{"ApplicationModeHomeThenALetter", "\x1BOHa", "", 1},
                      EscapeCase{"ApplicationModeEnd", "\x1BOF", "", 0},
                      EscapeCase{"ShiftedXtermF1", "\x1BO2P", "", 0},
                      EscapeCase{"LinuxConsoleF1", "\x1B[[A", "", 0},
                      EscapeCase{"LinuxConsoleF5ThenALetter", "\x1B[[Ea", "", 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyInputTest, AKeyOfEitherSideCompletesTheCallersSequence) {
    // The caller's Escape is read first; then only the sysop has a key.
    port.Type("\x1B");
    Press("s");
    EXPECT_EQ(DoorGetKey(door), 0);
    EXPECT_FALSE(door.localConsole.KeyWaiting()) << "the sysop's key completed it";
}

TEST_F(KeyInputTest, ALocalExtendedKeyCompletingTheSequenceIsTakenWhole) {
    port.Type("\x1B");
    Press(Extended(kF1));  // its scan code, 59, must not follow as ';'
    Press("z");
    EXPECT_EQ(DoorGetKey(door), 0);
    EXPECT_EQ(DoorGetKey(door), 'z');
}

struct FilterCase {
    const char* name;
    bool fromCaller;
    char key;
    std::uint8_t result;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyFilterTest : public KeyInputTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(KeyFilterTest, BellAndLocalEscapeBecomeZeroOthersPass) {
    const FilterCase& c = GetParam();
    const std::string key(1, c.key);
    if (c.fromCaller) {
        port.Type(key);
    } else {
        Press(key);
    }
    EXPECT_EQ(DoorGetKey(door), c.result);
    EXPECT_EQ(State().lastKeySource, c.fromCaller ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyFilterTest,
                         ::testing::Values(FilterCase{"LocalEscape", false, '\x1B', 0},
                                           FilterCase{"LocalBell", false, '\x07', 0},
                                           FilterCase{"CallerBell", true, '\x07', 0},
                                           FilterCase{"CallerLetter", true, 'q', 'q'},
                                           FilterCase{"CallerTab", true, '\t', 9},
                                           FilterCase{"LocalLetter", false, 'w', 'w'},
                                           FilterCase{"LocalEnter", false, '\r', 13}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyInputTest, StartingSetsTheLineCountToOne) {
    State().linesSincePause = 17;
    port.Type("a");
    DoorGetKey(door);
    EXPECT_EQ(State().linesSincePause, 1);
}

// ---- Sysop keys that hand the door a key ----

struct GiveCase {
    const char* name;
    std::uint8_t scanCode;
    std::uint8_t result;
};

void PrintTo(const GiveCase& c, std::ostream* os) {
    *os << c.name;
}

class SysopKeyResultTest : public KeyInputTest, public ::testing::WithParamInterface<GiveCase> {};

TEST_P(SysopKeyResultTest, TheDoorGetsThisKey) {
    const GiveCase& c = GetParam();
    Press(Extended(c.scanCode));
    if (c.result == 13) {
        Press(Extended(kF1));  // the sysop's key that ends a chat
    }
    Press("after");
    EXPECT_EQ(DoorGetKey(door), c.result);
    EXPECT_EQ(State().statusPage, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopKeyResultTest,
                         ::testing::Values(GiveCase{"AltW", kAltW, 17}, GiveCase{"F1", kF1, 13},
                                           GiveCase{"F2", kF2, 13}, GiveCase{"F3", kF3, 13},
                                           GiveCase{"Up", kUp, 0}, GiveCase{"Down", kDown, 0},
                                           GiveCase{"Left", kLeft, 0}, GiveCase{"Right", kRight, 0},
                                           GiveCase{"F4", 62, 0},
                                           GiveCase{"AltRightBracket", 27, 0},
                                           GiveCase{"PgUp", kPgUp, 0}, GiveCase{"PgDn", kPgDn, 0},
                                           GiveCase{"ShiftF1", 84, 0}, GiveCase{"CtrlF10", 103, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Sysop keys that switch something and wait on ----

TEST_F(KeyInputTest, InformationPagesStepThrough17To22And1) {
    std::vector<int> pages;
    for (int press = 0; press < 8; ++press) {
        Press(Extended(kAltI));
        Press("k");
        EXPECT_EQ(DoorGetKey(door), 'k') << "Alt-I waits on";
        pages.push_back(State().statusPage);
    }
    EXPECT_EQ(pages, (std::vector<int>{17, 18, 19, 20, 21, 22, 1, 18}));
}

TEST_F(KeyInputTest, AltDigitsChoosePagesOneToTen) {
    for (std::uint8_t scanCode = 120; scanCode <= 129; ++scanCode) {
        Press(Extended(scanCode));
        Press("k");
        EXPECT_EQ(DoorGetKey(door), 'k');
        EXPECT_EQ(State().statusPage, scanCode - 119);
    }
}

struct EmulationCase {
    const char* before;
    const char* after;
};

void PrintTo(const EmulationCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.before) << " to " << testing::PrintToString(c.after);
}

class EmulationTest : public KeyInputTest, public ::testing::WithParamInterface<EmulationCase> {};

TEST_P(EmulationTest, AltASwitchesOnlyAnsiToPlain) {
    door.session.drop.emulation = GetParam().before;
    Press(Extended(kAltA));
    Press("k");
    EXPECT_EQ(DoorGetKey(door), 'k');
    EXPECT_EQ(door.session.drop.emulation, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Emulations, EmulationTest,
                         ::testing::Values(EmulationCase{"ANS", "ASC"}, EmulationCase{"ans", "ASC"},
                                           EmulationCase{"asc", "ANS"}, EmulationCase{"ASC", "ANS"},
                                           EmulationCase{"", "ANS"}));

struct FlagCase {
    const char* name;
    std::uint8_t scanCode;
    Flag* (*flag)(Door& door);
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class FlagKeyTest : public KeyInputTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagKeyTest, EachPressFlipsItsFlag) {
    const FlagCase& c = GetParam();
    for (const int expected : {1, 0}) {
        Press(Extended(c.scanCode));
        Press("k");
        EXPECT_EQ(DoorGetKey(door), 'k');
        EXPECT_EQ(*c.flag(door), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagKeyTest,
    ::testing::Values(
        FlagCase{"AltC", kAltC, [](Door& door) { return &door.session.drop.statusFlagC; }},
        FlagCase{"F7", kF7, [](Door& door) { return &door.session.drop.statusFlagC; }},
        FlagCase{"AltF", kAltF, [](Door& door) { return &door.session.drop.statusFlagF; }},
        FlagCase{"AltG", kAltG,
                 [](Door& door) { return &door.session.record->state->displayStop; }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyInputTest, AltQTwiceCapturesWhatIsPrintedBetween) {
    dir.Write("LOGS/DESCAP.5", "earlier call\r\n");
    Press(Extended(kAltQ));
    Press("a");
    EXPECT_EQ(DoorGetKey(door), 'a');
    EXPECT_EQ(door.session.drop.captureOn, 1);
    DoorWriteLn(door, Text("@X0Fshown while capturing"));
    Press(Extended(kAltQ));
    Press("b");
    EXPECT_EQ(DoorGetKey(door), 'b');
    EXPECT_EQ(door.session.drop.captureOn, 0);
    EXPECT_FALSE(door.session.captureFile.has_value());
    DoorWriteLn(door, Text("not captured"));
    EXPECT_EQ(dir.Read("LOGS/DESCAP.5"), "earlier call\r\nshown while capturing\r\n");
}

TEST_F(KeyInputTest, AltQCreatesAMissingCaptureFile) {
    Press(Extended(kAltQ));
    Press(Extended(kAltQ));
    Press("a");
    EXPECT_EQ(DoorGetKey(door), 'a');
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOGS" / "DESCAP.5"));
}

TEST_F(KeyInputTest, F10TwiceKeepsTheCursorOnItsScreenCell) {
    platform::screen::TextScreen& screen = door.session.screen;
    door.session.drop.statusLineOn = 1;
    SetLocalTextWindow(door.session);
    DrawStatusLine(door.session);
    screen.MoveCursor(12, 5);  // screen row 7
    State().linesSincePause = 9;

    Press(Extended(kF10));
    Press("k");
    EXPECT_EQ(DoorGetKey(door), 'k');
    EXPECT_EQ(door.session.drop.statusLineOn, 0);
    EXPECT_EQ(screen.Window().top, 1);
    EXPECT_EQ(screen.CursorColumn(), 12);
    EXPECT_EQ(screen.CursorRow(), 7);
    EXPECT_EQ(screen.At(0, 1).character, ' ') << "the status rows are blank";
    EXPECT_EQ(State().linesSincePause, 0);

    Press(Extended(kF10));
    Press("k");
    EXPECT_EQ(DoorGetKey(door), 'k');
    EXPECT_EQ(door.session.drop.statusLineOn, 1);
    EXPECT_EQ(screen.Window().top, 3);
    EXPECT_EQ(screen.CursorColumn(), 12);
    EXPECT_EQ(screen.CursorRow(), 5);
    EXPECT_EQ(screen.At(0, 1).character, 'U') << "\" User:\" is back";
    EXPECT_EQ(State().linesSincePause, 2);
}

TEST_F(KeyInputTest, AltMSwitchesBetween25And50Lines) {
    Press(Extended(kAltM));
    Press("k");
    EXPECT_EQ(DoorGetKey(door), 'k');
    EXPECT_EQ(door.session.screen.Rows(), 50);
    EXPECT_EQ(State().localRows, 50);
    Press(Extended(kAltM));
    Press("k");
    EXPECT_EQ(DoorGetKey(door), 'k');
    EXPECT_EQ(door.session.screen.Rows(), 25);
}

// ---- Time, macros, ends ----

struct TimeCase {
    const char* name;
    std::uint8_t scanCode;
    std::int32_t before;
    std::int32_t after;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeKeyTest : public KeyInputTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeKeyTest, PgUpAndPgDnMoveTheAllowanceByFiveMinutes) {
    const TimeCase& c = GetParam();
    State().timeLeftAtStart = c.before;
    State().timeWarned = 1;
    Press(Extended(c.scanCode));
    EXPECT_EQ(DoorGetKey(door), 0);
    EXPECT_EQ(State().timeLeftAtStart, c.after);
    EXPECT_EQ(door.session.drop.timeLeft, c.after) << "checked at once (logged on this minute)";
}

INSTANTIATE_TEST_SUITE_P(Bounds, TimeKeyTest,
                         ::testing::Values(TimeCase{"Up", kPgUp, 1000, 1300},
                                           TimeCase{"Down", kPgDn, 1000, 700},
                                           TimeCase{"UpToTheTop", kPgUp, 2147483600, 2147483647},
                                           TimeCase{"UpAtTheTop", kPgUp, 2147483647, 2147483647}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyInputTest, PgDnThatRunsTheTimeOutEnds) {
    State().timeLeftAtStart = 250;
    Press(Extended(kPgDn));
    EXPECT_EXIT(DoorGetKey(door), ::testing::ExitedWithCode(0),
                HasSubstr(std::string(kBullet) + "Usertime expired"));
}

TEST_F(KeyInputTest, MacroKeysPrintTheirMacroExpanded) {
    for (std::size_t i = 0; i < door.session.config.sysopMacros.size(); ++i) {
        door.session.config.sysopMacros[i] = "<m" + std::to_string(i) + " @USERNAME@>";
    }
    Press(Extended(84));   // Shift-F1
    Press(Extended(93));   // Shift-F10
    Press(Extended(94));   // Ctrl-F1
    Press(Extended(103));  // Ctrl-F10
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DoorGetKey(door), 0);
    }
    EXPECT_EQ(port.sent, "<m0 Jane Caller><m9 Jane Caller><m10 Jane Caller><m19 Jane Caller>");
}

struct EndCase {
    const char* name;
    std::uint8_t scanCode;
    int exitCode;
    const char* reason;
    const char* sent;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class SysopEndTest : public KeyInputTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SysopEndTest, EndsThroughTheErrorExit) {
    const EndCase& c = GetParam();
    Press(Extended(c.scanCode));
    EXPECT_EXIT(
        {
            ReportAtEnd();
            DoorGetKey(door);
        },
        ::testing::ExitedWithCode(c.exitCode),
        ::testing::AllOf(HasSubstr(std::string("sent [") + c.sent + "]"),
                         HasSubstr(std::string(kBullet) + c.reason + "\n")));
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopEndTest,
                         ::testing::Values(EndCase{"AltH", kAltH, 0, "Sysop hangup.", "ATH0\r\r"},
                                           EndCase{"AltX", kAltX, 100, "Sysop exit.", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- The chat's key ----

TEST_F(KeyInputTest, ChatKeysPassUnchangedFromEitherSide) {
    port.Type("\x1B\x07");
    EXPECT_EQ(ChatGetKey(door), 27);
    EXPECT_EQ(ChatGetKey(door), 7);
    Press("\x1B");
    EXPECT_EQ(ChatGetKey(door), 27);
    Press("x");
    EXPECT_EQ(ChatGetKey(door), 'x');
}

TEST_F(KeyInputTest, ChatF1EndsTheChatOtherSysopKeysGiveZero) {
    Press(Extended(kF1));
    EXPECT_EQ(ChatGetKey(door), 27);
    Press(Extended(kAltW));
    EXPECT_EQ(ChatGetKey(door), 0);
}

TEST_F(KeyInputTest, InsideAChatF7DoesNothingWhileAltCFlips) {
    Press(Extended(kF7));
    EXPECT_EQ(ChatGetKey(door), 0);
    EXPECT_EQ(door.session.drop.statusFlagC, 0);
    Press(Extended(kAltC));
    EXPECT_EQ(ChatGetKey(door), 0);
    EXPECT_EQ(door.session.drop.statusFlagC, 1);
}

TEST_F(KeyInputTest, InsideAChatAltSFlipsSAndTheDoorOnlyKeysDoNothing) {
    Press(Extended(kAltS));
    EXPECT_EQ(ChatGetKey(door), 0);
    EXPECT_EQ(door.session.drop.statusFlagS, 1);
    for (const std::uint8_t scanCode : {kF2, kF3, kAltI, kAltM, kAltG, kUp}) {
        Press(Extended(scanCode));
        EXPECT_EQ(ChatGetKey(door), 0);
    }
    EXPECT_EQ(State().statusPage, 1);
    EXPECT_EQ(State().displayStop, 0);
    EXPECT_EQ(door.session.screen.Rows(), 25);
    // ...and the keys both share act: a page, the time.
    Press(Extended(122));
    EXPECT_EQ(ChatGetKey(door), 0);
    EXPECT_EQ(State().statusPage, 3);
    const std::int32_t before = State().timeLeftAtStart;
    Press(Extended(kPgUp));
    EXPECT_EQ(ChatGetKey(door), 0);
    EXPECT_EQ(State().timeLeftAtStart, before + 300);
}

TEST_F(KeyInputTest, InsideAChatAltXEnds) {
    Press(Extended(kAltX));
    EXPECT_EXIT(ChatGetKey(door), ::testing::ExitedWithCode(100),
                HasSubstr(std::string(kBullet) + "Sysop exit."));
}

// ---- The pause prompts read through the key input ----

TEST_F(KeyInputTest, ThePressAKeyPauseWaitsForDoorGetKey) {
    // The caller's cursor key is one key to the pause: consumed whole, the next stays.
    port.Type("\x1B[A");
    port.Type("x");
    PauseForKey(door);
    EXPECT_EQ(std::string(port.incoming.begin(), port.incoming.end()), "x");
    EXPECT_THAT(port.sent, HasSubstr(std::string(input_test::kKeyPrompt) + " "));
}

}  // namespace
