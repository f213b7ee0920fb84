#include "kit/input/local_file_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kit/input/key_input.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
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
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kBefore = "The sysop shows you a file.";
constexpr std::string_view kAfter = "Here it comes:";

class LocalFileViewTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        passLimit = 0;
        dir.Write("SHOW/NEWS.ASC", "plain news\r\n");
        dir.Write("SHOW/NEWS.ANS", "ansi news\r\n");
        dir.Write("SHOW/README.TXT", "read me @USERNAME@\r\n");
        dir.Write("SHOW/café.txt", "coffee news\r\n");  // a UTF-8 name, as Linux keeps it
    }

    std::string Folder() const { return dir.path().string() + "\\SHOW\\"; }

    std::string ScreenText() {
        const platform::screen::TextScreen& screen = door.session.screen;
        std::string text;
        for (int row = 0; row < screen.Rows(); ++row) {
            for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
                text.push_back(static_cast<char>(screen.At(row, column).character));
            }
            text.push_back('\n');
        }
        return text;
    }
};

struct ViewCase {
    const char* name;
    const char* emulation;
    const char* typed;  // after the folder; "" types nothing at all
    const char* shown;  // expected in the caller's stream between the two texts and the pause
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalFileViewCaseTest : public LocalFileViewTest,
                              public ::testing::WithParamInterface<ViewCase> {};

TEST_P(LocalFileViewCaseTest, ShowsTheNamedFileBetweenTheTextsAndThePause) {
    const ViewCase& c = GetParam();
    door.session.drop.emulation = c.emulation;
    Press((*c.typed != '\0' ? Folder() + c.typed : std::string()) + "\r");
    port.Type("x");  // the press-a-key pause
    LocalFileView(door);
    const std::string expected = std::string(kBefore) + "\r\n" + std::string(kAfter) + "\r\n" +
                                 c.shown + std::string(input_test::kKeyPrompt) + " ";
    EXPECT_THAT(port.sent, HasSubstr(expected));
    EXPECT_TRUE(port.incoming.empty()) << "the pause took its key";
    EXPECT_EQ(State().pageMode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocalFileViewCaseTest,
    ::testing::Values(ViewCase{"PlainCallerGetsAsc", "ASC", "news", "plain news\r\n"},
                      ViewCase{"AnsiCallerGetsAns", "ANS", "NEWS", "ansi news\r\n"},
                      // Taken as typed, and shown as a display file: macros expand.
                      ViewCase{"WithExtension", "ASC", "readme.txt", "read me Jane Caller\r\n"},
                      // The sysop types é as code page 437 byte 82h.
                      ViewCase{"NonAsciiName", "ASC", "caf\x82.txt", "coffee news\r\n"},
                      ViewCase{"NonAsciiNameInCapitals", "ASC", "CAF\x90.TXT", "coffee news\r\n"},
                      ViewCase{"NoSuchFile", "ASC", "missing", ""},
                      ViewCase{"EmptyName", "ASC", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LocalFileViewTest, TheCallerNeverSeesThePromptOrTheName) {
    Press(Folder() + "news\r");
    port.Type("x");
    LocalFileView(door);
    EXPECT_THAT(port.sent, Not(HasSubstr("Enter local filename")));
    EXPECT_THAT(port.sent, Not(HasSubstr("SHOW")));
}

TEST_F(LocalFileViewTest, TheLocalScreenIsPutBackAfterTheNameIsTyped) {
    platform::screen::TextScreen& screen = door.session.screen;
    DoorWriteLn(door, Text("what the screen showed"));
    Press(Folder() + "news\r");
    port.Type("x");
    // The name is typed at the local keyboard while the prompt shows; just after
    // it the screen is back as it was, text 73 included, and text 74 follows.
    LocalFileView(door);
    const std::string text = ScreenText();
    EXPECT_THAT(text, HasSubstr("what the screen showed"));
    EXPECT_THAT(text, HasSubstr(std::string(kBefore)));
    EXPECT_THAT(text, HasSubstr(std::string(kAfter)));
    EXPECT_THAT(text, Not(HasSubstr("Enter local filename to view:")));
    EXPECT_THAT(text, HasSubstr("plain news"));
    EXPECT_EQ(screen.CursorVisible(), true);
}

TEST_F(LocalFileViewTest, AltVAtAPromptShowsTheFileAndGivesZero) {
    // Alt-V, the name, and the key for the pause, all at the local keyboard.
    Press(std::string{'\0', 47});
    Press(Folder() + "news\r" + "x");
    EXPECT_EQ(DoorGetKey(door), 0);
    EXPECT_FALSE(door.localConsole.KeyWaiting());
    EXPECT_THAT(port.sent, HasSubstr("plain news"));
}

}  // namespace
