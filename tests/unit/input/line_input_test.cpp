#include "kit/input/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/session/session.h"
#include "platform/screen/text_screen.h"
#include "tests/unit/input/input_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using input_test::InputTest;

class LineInputTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        passLimit = 0;  // every key is queued before the line is asked for
    }
};

struct LineCase {
    const char* name;
    std::int16_t maxLength;
    const char* callerBytes;
    const char* line;
    const char* echo;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorReadLineTest : public LineInputTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DoorReadLineTest, StoresAndEchoesWhatFits) {
    const LineCase& c = GetParam();
    port.Type(c.callerBytes);
    EXPECT_EQ(DoorReadLine(door, c.maxLength).str(), c.line);
    EXPECT_EQ(port.sent, c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DoorReadLineTest,
    ::testing::Values(LineCase{"Word", 10, "hello\r", "hello", "hello"},
                      LineCase{"EnterFirst", 10, "\r", "", ""},
                      LineCase{"OneKeyAnswer", 1, "yes\r", "y", "y"},
                      LineCase{"OneKeyErased", 1, "ab\b\r", "", "a\b \b"},
                      LineCase{"ZeroTakesNothing", 0, "abc\b\r", "", ""},
                      LineCase{"NegativeTakesNothing", -5, "abc\r", "", ""},
                      LineCase{"FullLineThenRoomForOne", 3, "abcd\bxy\r", "abx", "abc\b \bx"},
                      LineCase{"BackspaceOnEmptySendsNothing", 5, "\b\b\r", "", ""},
                      LineCase{"CodesAreNotExpanded", 10, "@X0F\r", "@X0F", "@X0F"},
                      LineCase{"CursorKeysReachNothing", 10, "a\x1B[Db\r", "ab", "ab"},
                      LineCase{"TabAndDeleteAreStored", 10, "\t\x7F\r", "\t\x7F", "\t\x7F"},
                      LineCase{"BellIsDropped", 10,
                               "a\x07"
                               "b\r",
                               "ab", "ab"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LineInputTest, ALineNeverHoldsMoreThan255) {
    port.Type(std::string(300, 'z') + "\r");
    const Text line = DoorReadLine(door, 1000);
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(port.sent.size(), 255u) << "what is not stored is not echoed";
}

TEST_F(LineInputTest, ReadLineLnEndsTheLineEvenWhenEmpty) {
    port.Type("\r");
    EXPECT_EQ(DoorReadLineLn(door, 5).str(), "");
    EXPECT_EQ(port.sent, "\r\n");
    port.sent.clear();
    port.Type("ok\r");
    EXPECT_EQ(DoorReadLineLn(door, 5).str(), "ok");
    EXPECT_EQ(port.sent, "ok\r\n");
}

TEST_F(LineInputTest, TheEchoReachesTheLocalScreenAsPlainCharacters) {
    platform::screen::TextScreen& screen = door.session.screen;
    screen.MoveCursor(1, 1);
    port.Type("a\x1B[Cb\r");  // the caller's cursor key is consumed, not shown
    EXPECT_EQ(DoorReadLine(door, 10).str(), "ab");
    const int row = screen.Window().top - 1;
    EXPECT_EQ(screen.At(row, 0).character, 'a');
    EXPECT_EQ(screen.At(row, 1).character, 'b');
}

TEST_F(LineInputTest, SysopAndCallerFeedTheSameLine) {
    Press("s");
    port.Type("c\r");
    // The port is looked at first on every pass: c, Enter; then the next line takes s.
    EXPECT_EQ(DoorReadLine(door, 10).str(), "c");
    Press("\r");
    EXPECT_EQ(DoorReadLine(door, 10).str(), "s");
}

TEST_F(LineInputTest, AChatEndsThePendingLineWithWhatWasTyped) {
    port.Type("ab");
    EXPECT_EQ(port.incoming.size(), 2u);
    // After the caller's two letters the sysop presses F1; the chat's end gives Enter.
    passLimit = 100;
    // F1 starts the chat; F1 inside it ends it.
    When(input_test::At(12, 0, 1), [this] { Press(std::string{'\0', 59, '\0', 59}); });
    EXPECT_EQ(DoorReadLine(door, 10).str(), "ab");
}

TEST_F(LineInputTest, AnAltKeyBelow31IsStoredAsACharacter) {
    Press(std::string{'\0', 17});  // Alt-W
    Press("\r");
    EXPECT_EQ(DoorReadLine(door, 10).str(), "\x11");
}

}  // namespace
