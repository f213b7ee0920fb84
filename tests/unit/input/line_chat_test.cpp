#include "kit/input/line_chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/input/chat_replacements.h"
#include "kit/input/key_input.h"
#include "kit/input/line_chat_text.h"
#include "kit/output/door.h"
#include "kit/session/board_records.h"
#include "tests/unit/input/chat_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using chat_test::ChatTest;
using chat_test::kF1;

std::vector<ChatReplacement> Entries(const std::vector<std::string>& lines) {
    std::vector<ChatReplacement> list;
    for (const std::string& line : lines) {
        list.push_back(ReplacementFromLine(Text(line)));
    }
    return list;
}

std::string Letters(std::size_t n, char letter) {
    return std::string(n, letter);
}

// Characters typed one after another, what the line and its column are then,
// and the screen rows from the first.
struct TypedCase {
    std::string name;
    std::vector<std::string> entries;
    std::string typed;
    std::string line;
    std::size_t column;
    std::vector<std::string> rows;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class LineChatTextTest : public ChatTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(LineChatTextTest, TypedSequenceGivesLineColumnAndScreen) {
    const TypedCase& c = GetParam();
    LineChatText text(door, Entries(c.entries));
    for (const char typed : c.typed) {
        text.Type(static_cast<std::uint8_t>(typed), Text(chat_test::kSysopColour));
    }
    EXPECT_EQ(text.line().str(), c.line);
    EXPECT_EQ(text.column(), c.column);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(Row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(Row(static_cast<int>(c.rows.size()) + 1), "");
}

const std::vector<std::string> kBtw = {"BTW by_the_way"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LineChatTextTest,
    ::testing::Values(
        TypedCase{"OneWordOfSeventyEightLettersEndsTheLine",
                  {},
                  Letters(78, 'a') + "b",
                  "b",
                  2,
                  {Letters(78, 'a'), "b"}},
        TypedCase{"SecondWordCarriedToTheNextLine",
                  {},
                  Letters(40, 'a') + " " + Letters(37, 'b') + "c",
                  Letters(37, 'b') + "c",
                  39,
                  {Letters(40, 'a'), Letters(37, 'b') + "c"}},
        TypedCase{"LeadingBlankCarriesTheOneWord",
                  {},
                  " " + Letters(77, 'a') + "b",
                  Letters(77, 'a') + "b",
                  79,
                  {"", Letters(77, 'a') + "b"}},
        TypedCase{"LineEndingInABlankIsNotCarried",
                  {},
                  Letters(40, 'a') + " " + Letters(36, 'b') + " c",
                  "c",
                  2,
                  {Letters(40, 'a') + " " + Letters(36, 'b'), "c"}},
        TypedCase{"BlanksNeverWrap",
                  {},
                  Letters(78, 'a') + "   ",
                  Letters(78, 'a') + "   ",
                  82,
                  {Letters(78, 'a')}},
        TypedCase{"BtwReplaced", kBtw, "btw", "by the way", 11, {"by the way"}},
        TypedCase{"BtwInAnyCase", kBtw, "so BtW", "so by the way", 14, {"so by the way"}},
        TypedCase{"LastThreeOfaBtWReplaced", kBtw, "aBtW", "aby the way", 12, {"aby the way"}},
        TypedCase{"DarnVanishes", {"DARN"}, "darn", "", 1, {""}},
        TypedCase{"DarnVanishesFromALine", {"DARN"}, "oh darn", "oh ", 4, {"oh"}},
        TypedCase{"EntryOfBlanksSwallowsEveryBlank", {"   "}, "a b  c", "abc", 4, {"abc"}},
        TypedCase{"ReplacementPastColumn78StartsALine",
                  kBtw,
                  Letters(74, 'x') + " btw",
                  "by the way",
                  11,
                  {Letters(74, 'x'), "by the way"}},
        TypedCase{"LaterEntriesSeeEarlierChanges",
                  {"BTW by_the_way", "WAY road"},
                  "btw",
                  "by the road",
                  12,
                  {"by the road"}},
        TypedCase{"EarlierEntriesDoNotSeeLaterChanges",
                  {"WAY road", "BTW by_the_way"},
                  "btw",
                  "by the way",
                  11,
                  {"by the way"}},
        TypedCase{"BackspaceAtColumnOne", {}, "\b", "", 1, {""}},
        TypedCase{"BackspaceStopsAtColumnOne", {}, "ab\b\b\b\bc", "c", 2, {"c"}},
        TypedCase{"BackspaceDoesNotGoIntoThePreviousLine",
                  {},
                  Letters(78, 'a') + "b\b\b",
                  "",
                  1,
                  {Letters(78, 'a'), ""}},
        TypedCase{"EnterStartsAnEmptyLine", {}, "ab\rcd", "cd", 3, {"ab", "cd"}},
        TypedCase{"CarriedWordIsNotExpanded",
                  {},
                  Letters(70, 'a') + " @CLS@xy" + "z",
                  "@CLS@xyz",
                  9,
                  {Letters(70, 'a'), "@CLS@xyz"}}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return param.param.name; });

TEST_F(ChatTest, CharacterGoesOutInColourAndBackspaceAtColumnOneSendsNothing) {
    LineChatText text(door, {});
    text.Type('\b', Text(chat_test::kSysopColour));
    EXPECT_EQ(port.sent, "");
    text.Type('a', Text(chat_test::kSysopColour));
    EXPECT_EQ(port.sent, std::string(chat_test::kSysopAnsi) + "a");
    EXPECT_EQ(AttributeAt(1, 1), chat_test::kSysopAttribute);
    port.sent.clear();
    text.Type('\b', Text(chat_test::kSysopColour));
    EXPECT_EQ(port.sent, "\x1b[1D \x1b[1D");
}

TEST_F(ChatTest, ReplacementListFromFile) {
    std::string file;
    for (int i = 1; i <= 26; ++i) {
        file += "W" + std::to_string(i) + " r" + std::to_string(i) + "\r\n";
    }
    WriteFile("SYSTEM", "WORDWRAP.CFG", file);
    const std::vector<ChatReplacement> list = ReadChatReplacements(door);
    ASSERT_EQ(list.size(), 25U);
    EXPECT_EQ(list[24].from.str(), "W25");
    EXPECT_EQ(list[24].to.str(), "r25");

    WriteFile("SYSTEM", "WORDWRAP.CFG", "btw By_The_Way\r\ndarn\r\n\r\nafter the empty line\r\n");
    const std::vector<ChatReplacement> shorter = ReadChatReplacements(door);
    ASSERT_EQ(shorter.size(), 2U);
    EXPECT_EQ(shorter[0].from.str(), "BTW");
    EXPECT_EQ(shorter[0].to.str(), "By The Way");
    EXPECT_EQ(shorter[1].from.str(), "DARN");
    EXPECT_EQ(shorter[1].to.str(), "");
}

TEST_F(ChatTest, ReplacementLineCutTo45Characters) {
    const ChatReplacement entry = ReplacementFromLine(Text("x_y " + std::string(41, 'q') + "rstu"));
    EXPECT_EQ(entry.from.str(), "X Y");
    EXPECT_EQ(entry.to.str(), std::string(41, 'q'));  // "rstu" lies beyond column 45
    const ChatReplacement blanks = ReplacementFromLine(Text("    "));
    EXPECT_EQ(blanks.from.str(), " ");
    EXPECT_EQ(blanks.to.str(), "");
}

TEST_F(ChatTest, NoReplacementFileMeansNoReplacements) {
    EXPECT_TRUE(ReadChatReplacements(door).empty());
}

// The start and the end: the log, the node status, the start and end screens.
class LineChatRunTest : public ChatTest {
  protected:
    void SetUp() override {
        ChatTest::SetUp();
        WriteFile("TEXT", "CHATSTAR.PCB", "CHATSTAR here\r\n");
        WriteFile("TEXT", "CHATSTA1.PCB", "CHATSTA1 here\r\n");
        WriteFile("TEXT", "CHATEND.PCB", "CHATEND here\r\n");
        door.session.drop.chatRequest = 1;
    }
    std::string Log() const { return ReadFile("LOGS", "LOG5.TXT"); }
    std::uint8_t NodeStatus() const {
        const std::string record = ReadFile("NODES", "NODE.5");
        return record.size() > 71 ? static_cast<std::uint8_t>(record[71]) : 0;
    }
};

TEST_F(LineChatRunTest, StartAndEnd) {
    State().pageMode = 0;
    Step("hi" + kF1);
    LineChat(door, 1);
    EXPECT_EQ(Log(), "12:00:00  Sysop started linechat.\r\n12:00:00  Sysop ended linechat.\r\n");
    EXPECT_EQ(NodeStatus(), 17);
    EXPECT_EQ(door.session.drop.chatRequest, 0);
    EXPECT_EQ(State().pageMode, 1);
    EXPECT_EQ(Row(1), "CHATSTAR here");
    EXPECT_EQ(Row(2), "hiCHATEND here");
    const std::size_t start = port.sent.find("CHATSTAR here");
    const std::size_t typed = port.sent.find(std::string(chat_test::kSysopAnsi) + "h");
    const std::size_t end = port.sent.find("CHATEND here");
    EXPECT_LT(start, typed);
    EXPECT_LT(typed, end);
    EXPECT_NE(end, std::string::npos);
}

TEST_F(LineChatRunTest, SecondStartScreenAndEscape) {
    Step("\x1b");
    LineChat(door, 2);
    EXPECT_EQ(Row(1), "CHATSTA1 here");
    EXPECT_EQ(port.sent.find("CHATSTAR"), std::string::npos);
}

TEST_F(LineChatRunTest, LanguageOutOfRangeBecomesOne) {
    door.session.drop.language = 9;
    Step(kF1);
    LineChat(door, 1);
    EXPECT_EQ(door.session.drop.language, 1);
    EXPECT_EQ(Row(1), "CHATSTAR here");
}

TEST_F(LineChatRunTest, NoPagePauseDuringTheChat) {
    // The start screen's one line fits the page; the chat's lines would not.
    door.session.drop.screenLines = 3;
    Step("a\rb\rc\rd\r" + kF1);
    LineChat(door, 1);
    EXPECT_EQ(port.sent.find(chat_test::kMorePrompt), std::string::npos);
}

TEST_F(LineChatRunTest, BothSidesInTheirColours) {
    Alternate("Hi", "yo");
    Step(kF1);
    LineChat(door, 1);
    EXPECT_EQ(Row(2).substr(0, 4), "Hyio");
    EXPECT_EQ(AttributeAt(1, 2), chat_test::kSysopAttribute);
    EXPECT_EQ(AttributeAt(2, 2), chat_test::kCallerAttribute);
    EXPECT_EQ(AttributeAt(3, 2), chat_test::kSysopAttribute);
    EXPECT_EQ(AttributeAt(4, 2), chat_test::kCallerAttribute);
    EXPECT_NE(port.sent.find(std::string(chat_test::kCallerAnsi) + "y"), std::string::npos);
}

TEST_F(LineChatRunTest, ReplacementsFromTheFileApplyToBothSides) {
    WriteFile("SYSTEM", "WORDWRAP.CFG", "BTW by_the_way\r\n");
    Step({}, "btw ");
    Step("bTw");
    Step(kF1);
    LineChat(door, 1);
    EXPECT_EQ(Row(2).substr(0, 21), "by the way by the way");
    EXPECT_EQ(AttributeAt(1, 2), chat_test::kCallerAttribute);
    EXPECT_EQ(AttributeAt(12, 2), chat_test::kSysopAttribute);
}

TEST_F(LineChatRunTest, CallerControlCharacterDropsTheSysopCharacterOfThePass) {
    port.arrivesAfterSysopKey = true;
    Step("a", "\x07");
    Step("b", "c");
    Step(kF1);
    LineChat(door, 1);
    // 'a' lost to the bell, 'b' lost to 'c' of the same pass.
    EXPECT_EQ(Row(2).substr(0, 2), "cC");
    EXPECT_EQ(port.sent.find("\x07"), std::string::npos);
}

struct CallerSequence {
    const char* name;
    const char* bytes;
};

void PrintTo(const CallerSequence& sequence, std::ostream* os) {
    *os << sequence.name;
}

class LineChatSequenceTest : public LineChatRunTest,
                             public ::testing::WithParamInterface<CallerSequence> {};

TEST_P(LineChatSequenceTest, CallerEscapeEndsNothingAndItsSequenceTypesNothing) {
    // Both sides' keys wait at once: the caller's key sequence comes first and
    // is no character; the sysop's letter still counts.
    Step("x", GetParam().bytes);
    Step({}, "y");
    Step(kF1);
    LineChat(door, 1);
    EXPECT_EQ(Row(2).substr(0, 2), "xy");
    EXPECT_NE(Log().find("ended"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CallerKeys, LineChatSequenceTest,
                         ::testing::Values(CallerSequence{"CursorUp", "\x1b[A"},
                                           CallerSequence{"FunctionKeyF5", "\x1b[15~"},
                                           CallerSequence{"CtrlLeft", "\x1b[1;5D"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LineChatRunTest, SysopKeysServedInsideTheChat) {
    Step(chat_test::Extended(31) + chat_test::Extended(65) + "a");  // Alt-S flips, F7 does not
    Step(kF1);
    LineChat(door, 1);
    EXPECT_EQ(door.session.drop.statusFlagS, 1);
    EXPECT_EQ(door.session.drop.statusFlagC, 0);
    EXPECT_EQ(Row(2).substr(0, 1), "a");
}

TEST_F(LineChatRunTest, F1AtAPromptChatsAndGivesEnter) {
    Step(kF1);
    Step("ok" + kF1);
    EXPECT_EQ(DoorGetKey(door), 13);
    EXPECT_EQ(Row(2), "okCHATEND here");
}

// The session ends inside the chat: the chat's end steps do not run.
TEST_F(LineChatRunTest, LostCarrierEndsTheSessionInsideTheChat) {
    Step("ab");
    steps.push_back([this] { port.carrier = false; });
    EXPECT_EXIT(LineChat(door, 1), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("Lost carrier"));
    EXPECT_NE(Log().find("Sysop started linechat."), std::string::npos);
    EXPECT_EQ(Log().find("Sysop ended linechat."), std::string::npos);
}

TEST_F(LineChatRunTest, AltHHangsUpInsideTheChat) {
    Step("ab" + chat_test::Extended(35));
    EXPECT_EXIT(LineChat(door, 1), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("Sysop hangup."));
    EXPECT_EQ(Log().find("Sysop ended linechat."), std::string::npos);
}

}  // namespace
