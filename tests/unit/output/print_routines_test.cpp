#include "kit/output/print_routines.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/output/code_actions.h"
#include "kit/output/door.h"
#include "kit/output/expand_codes.h"
#include "kit/output/page_pause.h"
#include "platform/screen/screen_frame.h"
#include "tests/unit/output/print_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;

namespace output_test {
namespace {

const std::string kRed = std::string(1, kEsc) + "[1;31;40m";

enum class Routine { doorWrite, doorWriteLn, rawWrite, rawWriteLn };

struct DestinationCase {
    const char* name;
    Routine routine;
    bool local;
    std::vector<std::string> port;
    std::string capture;
    std::string screenRow1;
    int linesCounted;
};

void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.name << (c.local ? ", local" : ", on a line");
}

void Call(Door& door, Routine routine, const Text& text) {
    switch (routine) {
        case Routine::doorWrite:
            DoorWrite(door, text);
            break;
        case Routine::doorWriteLn:
            DoorWriteLn(door, text);
            break;
        case Routine::rawWrite:
            RawWrite(door, text);
            break;
        case Routine::rawWriteLn:
            RawWriteLn(door, text);
            break;
    }
}

class PrintDestinations : public PrintTest,
                          public ::testing::WithParamInterface<DestinationCase> {};

// The caller and the screen get the colour; the capture file only the words.
TEST_P(PrintDestinations, EachPlaceReceivesItsForm) {
    const DestinationCase& c = GetParam();
    door.session.drop.localMode = c.local ? 1 : 0;
    StartCapture();
    Call(door, c.routine, Text("@X0CHi @USERNAME@"));
    EXPECT_EQ(port.sent, c.port);
    EXPECT_EQ(Captured(), c.capture);
    EXPECT_EQ(ScreenRow(1), c.screenRow1);
    EXPECT_EQ(State().linesSincePause, 1 + c.linesCounted);
}

// With nobody at the console the caller and the capture file get the same,
// the lines count alike, and the local screen stays as it was.
TEST_P(PrintDestinations, AnUnwatchedLocalScreenIsLeftAsItWas) {
    const DestinationCase& c = GetParam();
    door.session.drop.localMode = c.local ? 1 : 0;
    door.console.localScreenWatched = false;
    StartCapture();
    const platform::screen::ScreenFrame before = door.session.screen.Frame();
    Call(door, c.routine, Text("@X0CHi @USERNAME@"));
    ShowLocal(door, Text("only for the sysop\r\n"));
    EXPECT_EQ(port.sent, c.port);
    EXPECT_EQ(Captured(), c.capture);
    EXPECT_EQ(State().linesSincePause, 1 + c.linesCounted);
    EXPECT_TRUE(door.session.screen.Frame() == before) << ScreenRow(1);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, PrintDestinations,
    ::testing::Values(
        DestinationCase{"DoorWriteRemote",
                        Routine::doorWrite,
                        false,
                        {"text:" + kRed + "Hi JOHN DOE"},
                        "Hi JOHN DOE",
                        "Hi JOHN DOE",
                        0},
        DestinationCase{
            "DoorWriteLocal", Routine::doorWrite, true, {}, "Hi JOHN DOE", "Hi JOHN DOE", 0},
        DestinationCase{"DoorWriteLnRemote",
                        Routine::doorWriteLn,
                        false,
                        {"text:" + kRed + "Hi JOHN DOE", "line:"},
                        "Hi JOHN DOE\r\n",
                        "Hi JOHN DOE",
                        1},
        DestinationCase{"DoorWriteLnLocal",
                        Routine::doorWriteLn,
                        true,
                        {},
                        "Hi JOHN DOE\r\n",
                        "Hi JOHN DOE",
                        1},
        DestinationCase{"RawWriteRemote",
                        Routine::rawWrite,
                        false,
                        {"text:@X0CHi @USERNAME@"},
                        "@X0CHi @USERNAME@",
                        "@X0CHi @USERNAME@",
                        0},
        DestinationCase{"RawWriteLocal",
                        Routine::rawWrite,
                        true,
                        {},
                        "@X0CHi @USERNAME@",
                        "@X0CHi @USERNAME@",
                        0},
        DestinationCase{"RawWriteLnRemote",
                        Routine::rawWriteLn,
                        false,
                        {"line:@X0CHi @USERNAME@"},
                        "@X0CHi @USERNAME@\r\n",
                        "@X0CHi @USERNAME@",
                        1},
        DestinationCase{"RawWriteLnLocal",
                        Routine::rawWriteLn,
                        true,
                        {},
                        "@X0CHi @USERNAME@\r\n",
                        "@X0CHi @USERNAME@",
                        1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrintTest, DoorWriteDrawsTheColourLocallyAndRawWriteDrawsTheCodes) {
    DoorWrite(door, Text("@X0CR"));
    const platform::screen::Cell drawn = door.session.screen.At(0, 0);
    EXPECT_EQ(drawn.character, 'R');
    EXPECT_EQ(drawn.attribute, 0x0C);
    RawWriteLn(door, Text(std::string(1, kEsc) + "[2J"));
    // The raw text is not interpreted: ESC is drawn as its glyph and nothing is cleared.
    EXPECT_EQ(door.session.screen.At(0, 0).character, 'R');
    EXPECT_EQ(door.session.screen.At(0, 1).character, 0x1B);
}

TEST_F(PrintTest, LineEndsMoveTheLocalCursorToTheNextRow) {
    DoorWriteLn(door, Text("one"));
    RawWriteLn(door, Text("two"));
    DoorWrite(door, Text("three"));
    EXPECT_EQ(ScreenRow(1), "one");
    EXPECT_EQ(ScreenRow(2), "two");
    EXPECT_EQ(ScreenRow(3), "three");
}

TEST_F(PrintTest, EmptyTexts) {
    StartCapture();
    DoorWrite(door, Text());
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(Captured(), "");
    EXPECT_EQ(door.session.screen.CursorColumn(), 1);
    EXPECT_EQ(door.session.screen.CursorRow(), 1);

    DoorWriteLn(door, Text());
    EXPECT_EQ(port.sent, std::vector<std::string>{"line:"});
    EXPECT_EQ(Captured(), "\r\n");
    EXPECT_EQ(door.session.screen.CursorRow(), 2);
    EXPECT_EQ(State().linesSincePause, 2);
}

// The capture file gets the text stripped and cut to 79 characters before it
// is expanded, so a macro cut in half stays as text there.
TEST_F(PrintTest, CaptureCutsTheStrippedTextBeforeExpanding) {
    StartCapture();
    const std::string head(75, 'a');
    DoorWrite(door, Text("@X1F" + head + "@USERNAME@"));
    EXPECT_EQ(Captured(), head + "@USE");
    EXPECT_EQ(port.Stream(), std::string(1, kEsc) + "[1;37;44m" + head + "JOHN DOE");
}

// The quiet pass leaves the pause to the caller's pass: one key, and the
// transcript shows where the code stood.
TEST_F(PrintTest, APauseInCapturedTextHappensOnce) {
    StartCapture();
    DoorWrite(door, Text("A@PAUSE@B"));
    EXPECT_EQ(Keys().keys, 1);
    const std::string prompt = std::string(kKeyPrompt) + " ";
    // The pause runs while the text is expanded, before the text goes out.
    EXPECT_EQ(port.Stream(), prompt + WipeBytes() + "AB");
    EXPECT_EQ(Captured(), prompt + WipeBytes() + "A@PAUSE@B");
}

TEST_F(PrintTest, TheControlCharacterPausesToo) {
    DoorWrite(door, Text("x\x01y"));
    EXPECT_EQ(Keys().keys, 1);
    EXPECT_EQ(port.Stream(), std::string(kKeyPrompt) + " " + WipeBytes() + "xy");
}

// The key prompt comes from the board's string table; a pause code in it
// must not start the pause over and over.
TEST_F(PrintTest, APauseCodeInTheKeyPromptIsNotFollowed) {
    (*door.session.record->stringBlock2)[71 - 51] = Text("Wait@PAUSE@\x01");
    PauseForKey(door);
    EXPECT_EQ(Keys().keys, 1);
    EXPECT_EQ(port.Stream(), "Wait " + WipeBytes());
}

TEST_F(PrintTest, GotoXyPlacesTheCursorBeforeTheText) {
    DoorWrite(door, Text("ab@GOTOXY:10,12@X"));
    EXPECT_EQ(port.Stream(), std::string(1, kEsc) + "[12;10H" + "abX");
    EXPECT_EQ(door.session.screen.CursorRow(), 12);
    EXPECT_EQ(door.session.screen.CursorColumn(), 13);
}

TEST_F(PrintTest, HangupCodeHangsUpThePort) {
    DoorWrite(door, Text("bye@HANGUP@"));
    EXPECT_EQ(port.hangups, 1);
}

TEST_F(PrintTest, CursorSequences) {
    const std::string esc(1, kEsc);
    struct Case {
        void (*call)(Door& door);
        std::string bytes;
    };
    const std::vector<Case> cases{
        {[](Door& d) { CursorLeft(d, 3); }, esc + "[3D"},
        {[](Door& d) { CursorRight(d, 12); }, esc + "[12C"},
        {[](Door& d) { CursorTo(d, 10, 5); }, esc + "[5;10H"},
        {[](Door& d) { EraseLeft(d, 0); }, esc + "[0D" + esc + "[0D"},
        {[](Door& d) { EraseLeft(d, 3); }, esc + "[3D   " + esc + "[3D"},
    };
    door.session.drop.emulation = "ASC";  // sent whatever the caller's emulation
    for (const Case& c : cases) {
        port.sent.clear();
        c.call(door);
        EXPECT_EQ(port.Stream(), c.bytes);
    }
}

TEST_F(PrintTest, CursorLeftIsTheFourBytes) {
    CursorLeft(door, 3);
    EXPECT_EQ(port.sent, std::vector<std::string>{"text:\x1B[3D"});
}

// A caller who has just pressed a key sees 23 lines, then the prompt.
TEST_F(PrintTest, PageFullPromptFollowsThe23rdLine) {
    for (int line = 1; line <= 22; ++line) {
        DoorWriteLn(door, Text("line"));
    }
    EXPECT_EQ(Keys().lines, 0);
    port.sent.clear();
    DoorWriteLn(door, Text("line 23"));
    EXPECT_EQ(Keys().lines, 1);
    EXPECT_EQ(Keys().lastMaxLength, 2);
    EXPECT_EQ(port.Stream(), "line 23\r\n" + std::string(kPagePrompt) + " " + WipeBytes());
    EXPECT_EQ(State().linesSincePause, 1);
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(State().stopListing, 0);
}

struct AnswerCase {
    const char* answer;
    int pageMode;
    int stopListing;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.answer) << " pageMode " << c.pageMode << " stopListing "
        << c.stopListing;
}

class PageFullAnswers : public PrintTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PageFullAnswers, AnswerDecides) {
    const AnswerCase& c = GetParam();
    Keys().answers.push_back(c.answer);
    MorePrompt(door);
    EXPECT_EQ(State().pageMode, c.pageMode) << c.answer;
    EXPECT_EQ(State().stopListing, c.stopListing) << c.answer;
}

INSTANTIATE_TEST_SUITE_P(Answers, PageFullAnswers,
                         ::testing::Values(AnswerCase{"ns", 0, 0}, AnswerCase{"NS", 0, 0},
                                           AnswerCase{"nS", 0, 0}, AnswerCase{"n", 1, 1},
                                           AnswerCase{"N", 1, 1}, AnswerCase{"", 1, 0},
                                           AnswerCase{"y", 1, 0}, AnswerCase{"sn", 1, 0},
                                           AnswerCase{"n ", 1, 0}));

TEST_F(PrintTest, NonStopLetsTheRestRunWithoutPrompts) {
    Keys().answers.push_back("ns");
    for (int line = 1; line <= 60; ++line) {
        DoorWriteLn(door, Text("line"));
    }
    EXPECT_EQ(Keys().lines, 1);
    EXPECT_EQ(State().pageMode, 0);
}

TEST_F(PrintTest, SmallPagesPromptAfterEveryLine) {
    for (const int lines : {0, 1}) {
        door.session.drop.screenLines = static_cast<std::uint8_t>(lines);
        Keys().lines = 0;
        for (int line = 1; line <= 3; ++line) {
            DoorWriteLn(door, Text("x"));
        }
        EXPECT_EQ(Keys().lines, 3) << lines;
    }
}

TEST_F(PrintTest, WithoutPagePauseTheCountWrapsAndNeverPrompts) {
    State().pageMode = 0;
    State().linesSincePause = 250;
    for (int line = 1; line <= 10; ++line) {
        DoorWriteLn(door, Text("x"));
    }
    EXPECT_EQ(State().linesSincePause, 4);  // 260 in 8 bits
    EXPECT_EQ(Keys().lines, 0);
    DoorWrite(door, Text("@PAUSEON@"));
    EXPECT_EQ(State().linesSincePause, 0);
    EXPECT_EQ(State().pageMode, 1);
}

TEST_F(PrintTest, RawWriteLnCountsButNeverPrompts) {
    for (int line = 1; line <= 40; ++line) {
        RawWriteLn(door, Text("x"));
    }
    EXPECT_EQ(State().linesSincePause, 41);
    EXPECT_EQ(Keys().lines, 0);
}

TEST_F(PrintTest, WithoutAKeySourceThePromptsAnswerEnter) {
    door.console.keySource = KeySource{};
    PauseForKey(door);
    MorePrompt(door);
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(State().stopListing, 0);
    EXPECT_EQ(port.Stream(), std::string(kKeyPrompt) + " " + WipeBytes() +
                                 std::string(kPagePrompt) + " " + WipeBytes());
}

TEST_F(PrintTest, CaptureOnWithoutAnOpenFileLosesOnlyTheCopy) {
    door.session.drop.captureOn = 1;
    DoorWriteLn(door, Text("still shown"));
    RawWrite(door, Text("and sent"));
    EXPECT_EQ(port.Stream(), "still shown\r\nand sent");
}

}  // namespace
}  // namespace output_test
