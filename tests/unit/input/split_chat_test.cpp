#include "kit/input/split_chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "kit/output/door.h"
#include "kit/session/capture_file.h"
#include "tests/unit/input/chat_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using chat_test::Extended;
using chat_test::kF1;

constexpr std::uint8_t kAltQ = 16;
constexpr std::uint8_t kAltR = 19;
constexpr std::uint8_t kAltV = 47;

class SplitChatTest : public chat_test::ChatTest {
  protected:
    void SetUp() override {
        ChatTest::SetUp();
        WriteFile("TEXT", "SPLIT.PCB", "@CLS@FRAME-TOP");
        door.session.drop.chatRequest = 1;
    }

    // The last step: look at the screen while the chat still shows it, then
    // the sysop's F1 ends the chat (whose end clears the screen).
    void LookThenEnd(std::function<void()> look) {
        steps.push_back([this, look] {
            look();
            Press(kF1);
        });
    }

    // Screen rows first to last as they were when looked at.
    std::vector<std::string> LookAtRows(int first, int last) {
        std::vector<std::string> rows;
        LookThenEnd([this, &rows, first, last] {
            for (int row = first; row <= last; ++row) {
                rows.push_back(Row(row));
            }
        });
        SplitChat(door);
        return rows;
    }

    static std::string Lines(int first, int last) {
        std::string typed;
        for (int i = first; i <= last; ++i) {
            typed += "line" + std::to_string(i) + "\r";
        }
        return typed;
    }
};

TEST_F(SplitChatTest, StartShowsFrameAndNamesEndClearsTheScreen) {
    State().pageMode = 1;
    std::string sysopName, callerName, top;
    std::uint8_t pageModeInside = 9;
    LookThenEnd([&] {
        top = Row(1);
        sysopName = Row(11);
        callerName = Row(22);
        pageModeInside = State().pageMode;
    });
    SplitChat(door);
    EXPECT_EQ(top, "FRAME-TOP");
    EXPECT_EQ(sysopName, std::string(59, ' ') + "Sam Sysop");
    EXPECT_EQ(callerName, std::string(59, ' ') + "Jane Caller");
    EXPECT_NE(port.sent.find("\x1b[11;60HSam Sysop    "), std::string::npos);
    EXPECT_NE(port.sent.find("\x1b[22;60HJane Caller  "), std::string::npos);
    // The frame's display file turned the page pause on again; the chat never pauses.
    EXPECT_EQ(pageModeInside, 1);

    EXPECT_EQ(ReadFile("LOGS", "LOG5.TXT"),
              "12:00:00  Sysop started splitchat.\r\n12:00:00  Sysop ended splitchat.\r\n");
    const std::string node = ReadFile("NODES", "NODE.5");
    ASSERT_GT(node.size(), 71U);
    EXPECT_EQ(node[71], 17);
    EXPECT_EQ(door.session.drop.chatRequest, 0);
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(11), "");
    EXPECT_EQ(port.sent.substr(port.sent.size() - 9), "\x1b[2J\x1b[H\r\n");
}

TEST_F(SplitChatTest, LongNamesAreCutTo13) {
    door.session.config.sysopName = "Samantha Longname-Sysop";
    std::string row;
    LookThenEnd([&] { row = Row(11); });
    SplitChat(door);
    EXPECT_EQ(row, std::string(59, ' ') + "Samantha Long");
}

TEST_F(SplitChatTest, NamesAreShownAsTheyStand) {
    door.session.drop.userName = "@CLS@@PAUSE@x";
    std::string row;
    LookThenEnd([&] { row = Row(22); });
    SplitChat(door);
    EXPECT_EQ(row, std::string(59, ' ') + "@CLS@@PAUSE@x");
    EXPECT_EQ(port.sent.find("Press a key"), std::string::npos);
}

TEST_F(SplitChatTest, LanguageCorrectedAfterTheFrameWasShown) {
    door.session.config.textDirs[7] = Dos("TEXT7");
    std::filesystem::create_directories(dir.path() / "TEXT7");
    WriteFile("TEXT7", "SPLIT.PCB", "@CLS@FRAME-SEVEN");
    door.session.drop.language = 7;
    const std::vector<std::string> rows = LookAtRows(1, 1);
    EXPECT_EQ(rows[0], "FRAME-SEVEN");
    EXPECT_EQ(door.session.drop.language, 1);
}

TEST_F(SplitChatTest, BothWindowsFilledAtOnce) {
    Alternate("Hello there", "Hi sysop");
    std::uint8_t sysopAttribute = 0, callerAttribute = 0;
    std::vector<std::string> rows;
    LookThenEnd([&] {
        rows = {Row(2), Row(12)};
        sysopAttribute = AttributeAt(2, 2);
        callerAttribute = AttributeAt(2, 12);
    });
    SplitChat(door);
    EXPECT_EQ(rows, (std::vector<std::string>{" Hello there", " Hi sysop"}));
    EXPECT_EQ(sysopAttribute, chat_test::kSysopAttribute);
    EXPECT_EQ(callerAttribute, chat_test::kCallerAttribute);
    EXPECT_NE(port.sent.find("\x1b[2;2H" + std::string(chat_test::kSysopAnsi) + "H"),
              std::string::npos);
    EXPECT_NE(port.sent.find("\x1b[12;3H" + std::string(chat_test::kCallerAnsi) + "i"),
              std::string::npos);
}

TEST_F(SplitChatTest, CallerCharacterWinsThePass) {
    Step("s", "c");
    const std::vector<std::string> rows = LookAtRows(2, 12);
    EXPECT_EQ(rows.front(), "");
    EXPECT_EQ(rows.back(), " c");
}

TEST_F(SplitChatTest, CallerControlCharacterDropsTheSysopCharacter) {
    Step("s", "\x07");
    Step("t");
    const std::vector<std::string> rows = LookAtRows(2, 12);
    EXPECT_EQ(rows.front(), " t");
    EXPECT_EQ(rows.back(), "");
}

struct ScrollCase {
    const char* name;
    bool sysop;
    int firstRow;
    int lines;  // lines typed with Enter to fill the window
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitChatScrollTest : public SplitChatTest,
                            public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(SplitChatScrollTest, EnterOnTheLastRowScrolls) {
    const ScrollCase& c = GetParam();
    const std::string typed = Lines(1, c.lines) + "next";
    Step(c.sysop ? typed : std::string(), c.sysop ? std::string() : typed);
    const std::vector<std::string> rows = LookAtRows(c.firstRow, c.firstRow + c.lines - 1);
    std::vector<std::string> expected(static_cast<std::size_t>(c.lines), "");
    expected[0] = " line" + std::to_string(c.lines - 1);
    expected[1] = " line" + std::to_string(c.lines);
    expected[2] = " next";
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, SplitChatScrollTest,
                         ::testing::Values(ScrollCase{"Sysop", true, 2, 9},
                                           ScrollCase{"Caller", false, 12, 10}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SplitChatTest, BackspaceRemovesTheErasedCharacterAndStopsAtColumnTwo) {
    // The line typed on row 10 comes back at row 3 when the window scrolls:
    // it holds what the screen showed.
    Step("\b" + Lines(1, 8) + "\babc\b\bX\b\bYZ\r");
    const std::vector<std::string> rows = LookAtRows(2, 4);
    EXPECT_EQ(rows, (std::vector<std::string>{" line8", " YZ", ""}));
}

TEST_F(SplitChatTest, BlankPastColumn78StartsALineWithoutCarrying) {
    Step(std::string(40, 'a') + " " + std::string(36, 'b') + " c");
    const std::vector<std::string> rows = LookAtRows(2, 3);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        " " + std::string(40, 'a') + " " + std::string(36, 'b'), "  c"}));
}

TEST_F(SplitChatTest, LastWordCarriedToTheNextLine) {
    Step(std::string(40, 'a') + " " + std::string(36, 'b') + "c");
    const std::vector<std::string> rows = LookAtRows(2, 3);
    EXPECT_EQ(rows, (std::vector<std::string>{" " + std::string(40, 'a'),
                                              " " + std::string(36, 'b') + "c"}));
}

TEST_F(SplitChatTest, SingleLongWordIsNotCarried) {
    Step(std::string(77, 'a') + "b");
    const std::vector<std::string> rows = LookAtRows(2, 3);
    EXPECT_EQ(rows, (std::vector<std::string>{" " + std::string(77, 'a'), " b"}));
}

TEST_F(SplitChatTest, CarriedWordAndScrolledLinesAreNotExpanded) {
    Step(Lines(1, 7) + "@CLS@ @PAUSE@\r" + std::string(71, 'a') + " @USER" + "x");
    const std::vector<std::string> rows = LookAtRows(2, 4);
    EXPECT_EQ(rows,
              (std::vector<std::string>{" @CLS@ @PAUSE@", " " + std::string(71, 'a'), " @USERx"}));
    EXPECT_EQ(port.sent.find("Press a key"), std::string::npos);
}

TEST_F(SplitChatTest, CursorWaitsAtTheOtherSideAfterEnter) {
    Step({}, "hi");
    Step("ok\r");
    std::pair<int, int> afterSysop, afterCaller;
    steps.push_back([&] {
        afterSysop = Cursor();
        port.Type("\r");
    });
    LookThenEnd([&] { afterCaller = Cursor(); });
    SplitChat(door);
    EXPECT_EQ(afterSysop, std::make_pair(4, 12));
    EXPECT_EQ(afterCaller, std::make_pair(2, 3));
}

TEST_F(SplitChatTest, AltRRedrawsOnlyTheFrame) {
    Step("abc");
    Step({}, "xyz");
    Step(Extended(kAltR));
    std::vector<std::string> afterRedraw;
    steps.push_back([&] {
        afterRedraw = {Row(1), Row(2), Row(11), Row(12), Row(22)};
        Press("d");
    });
    const std::vector<std::string> rows = LookAtRows(2, 2);
    EXPECT_EQ(afterRedraw, (std::vector<std::string>{"FRAME-TOP", "", "", "", ""}));
    EXPECT_EQ(rows[0], "    d");
}

TEST_F(SplitChatTest, AltVShowsAFileThenTheFrame) {
    WriteFile("TEXT", "SHOWN.TXT", "a shown file");
    Step("abc");
    // The file's name at the console's own line input, then the key its pause waits for.
    Step(Extended(kAltV) + Dos("TEXT") + "\\SHOWN.TXT\r" + "k");
    const std::vector<std::string> rows = LookAtRows(1, 2);
    EXPECT_NE(port.sent.find("a shown file"), std::string::npos);
    EXPECT_LT(port.sent.find("a shown file"), port.sent.rfind("FRAME-TOP"));
    EXPECT_EQ(rows, (std::vector<std::string>{"FRAME-TOP", ""}));
}

TEST_F(SplitChatTest, AltQSwitchesCaptureOnAndOff) {
    Step(Extended(kAltQ) + "cap");
    Step(Extended(kAltQ) + "not");
    LookThenEnd([] {});
    SplitChat(door);
    EXPECT_EQ(door.session.drop.captureOn, 0);
    const std::string captured = ReadFile("LOGS", "DESCAP.5");
    EXPECT_NE(captured.find("c"), std::string::npos);
    EXPECT_NE(captured.find("p"), std::string::npos);
    EXPECT_EQ(captured.find("n"), std::string::npos);
}

TEST_F(SplitChatTest, CallerEscapeEndsNothingSysopEscapeEnds) {
    Step({}, "\x1b[D");  // the caller's arrow key types nothing
    Step({}, "x");
    std::string callerRow;
    steps.push_back([&] {
        callerRow = Row(12);
        Press("\x1b");
    });
    SplitChat(door);
    EXPECT_EQ(callerRow, " x");
    EXPECT_NE(ReadFile("LOGS", "LOG5.TXT").find("Sysop ended splitchat."), std::string::npos);
}

TEST_F(SplitChatTest, OtherExtendedKeysDoNothing) {
    Step(Extended(31) + Extended(68) + Extended(35) + "a");  // Alt-S, F10, Alt-H
    const std::vector<std::string> rows = LookAtRows(2, 2);
    EXPECT_EQ(rows[0], " a");
    EXPECT_EQ(door.session.drop.statusFlagS, 0);
    EXPECT_EQ(door.session.drop.statusLineOn, 0);
}

TEST_F(SplitChatTest, LostCarrierEndsTheSessionInsideTheChat) {
    Step("ab");
    steps.push_back([this] { port.carrier = false; });
    EXPECT_EXIT(SplitChat(door), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("Lost carrier"));
    const std::string log = ReadFile("LOGS", "LOG5.TXT");
    EXPECT_NE(log.find("Sysop started splitchat."), std::string::npos);
    EXPECT_EQ(log.find("Sysop ended splitchat."), std::string::npos);
}

}  // namespace
