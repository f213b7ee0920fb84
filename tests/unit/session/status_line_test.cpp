#include "kit/session/status_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "platform/dos/memory.h"
#include "platform/screen/text_screen.h"

using namespace kit::text;
using namespace kit::session;

namespace {

constexpr std::uint8_t kRowColour = 0x1F;    // white text on blue
constexpr std::uint8_t kAlarmColour = 0x9E;  // blinking yellow on blue

std::uint64_t FixedMemory() {
    return 640 * 1024 + 1023;
}  // shows as 640k

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

const std::string kLocation = " Location:" + Padded("Springfield", 30);
const std::string kMemory = Padded("640k", 10);

class StatusLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.record = std::make_unique<DoorSession>();
        session.record->state = std::make_unique<SessionState>();
        session.record->state->localRows = 25;
        session.record->state->statusPage = 1;
        session.config.statusColourText = 0x0F;
        session.config.statusColourBack = 0x01;
        session.config.statusColourName = 0x0E;
        session.drop.statusLineOn = 1;
        session.drop.userName = "Sam Caller";
        session.drop.userLocation = "Springfield";
        session.drop.emulation = "ANS";
        session.drop.timeLeft = 359;
        session.freeMemory = FixedMemory;
        Screen().SetMode(25);
        SetLocalTextWindow(session);
    }

    platform::screen::TextScreen& Screen() { return session.screen; }

    std::string ScreenRow(int row) {
        std::string text;
        for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
            text.push_back(static_cast<char>(Screen().At(row - 1, column).character));
        }
        return text;
    }

    std::string SecondRowOf(std::uint8_t page) {
        session.record->state->statusPage = page;
        DrawStatusLine(session);
        return ScreenRow(2);
    }

    Session session;
};

TEST_F(StatusLineTest, FirstRowNameTimeAndSwitches) {
    DrawStatusLine(session);
    const std::string expected = " User:" + Padded("Sam Caller", 30) + "     Time:" + "         5" +
                                 "        Flags: [Ascqf-] ";
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(ScreenRow(1), expected);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(Screen().At(0, column).attribute, kRowColour);
        EXPECT_EQ(Screen().At(1, column).attribute, kRowColour);
    }
}

TEST_F(StatusLineTest, SwitchLetters) {
    struct Case {
        const char* emulation;
        Flag DropRecord::*flag;
        const char* letters;
    };
    for (const Case& c : {Case{"ASC", &DropRecord::captureOn, "ascQf"},
                          Case{"ans", &DropRecord::statusFlagS, "aScqf"},
                          Case{"ANS", &DropRecord::statusFlagC, "AsCqf"},
                          Case{"ANS", &DropRecord::statusFlagF, "AscqF"},
                          Case{"ANS", &DropRecord::forceFlag, "AscqF"}}) {
        session.drop.emulation = c.emulation;
        session.drop.captureOn = session.drop.statusFlagS = session.drop.statusFlagC = 0;
        session.drop.statusFlagF = session.drop.forceFlag = 0;
        session.drop.*(c.flag) = 1;
        DrawStatusLine(session);
        EXPECT_EQ(ScreenRow(1).substr(71, 9), std::string("[") + c.letters + "-] ") << c.letters;
    }
}

TEST_F(StatusLineTest, ForceFlagShowsFWhateverTheOtherFlagHolds) {
    session.drop.forceFlag = 1;
    session.drop.statusFlagF = 0;
    DrawStatusLine(session);
    EXPECT_EQ(ScreenRow(1)[76], 'F');
}

TEST_F(StatusLineTest, MinutesAreTruncatedAndWideValuesDoNotSpill) {
    session.drop.timeLeft = 2147483647;  // 35791394 minutes: still 10 characters
    DrawStatusLine(session);
    EXPECT_EQ(ScreenRow(1).substr(46, 10), "  35791394");
    session.drop.timeLeft = -61;
    DrawStatusLine(session);
    EXPECT_EQ(ScreenRow(1).substr(46, 10), "        -1");
}

TEST_F(StatusLineTest, PageOneLocationAndMemory) {
    EXPECT_EQ(SecondRowOf(1), kLocation + " Heap memory: " + kMemory + std::string(16, ' '));
}

std::uint64_t probedBytes = 0;

TEST_F(StatusLineTest, TheMemoryFigureFillsItsTenColumnsAtMost) {
    session.freeMemory = [] { return probedBytes; };
    const struct {
        std::uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0k"},
        {1023, "0k"},
        {65'536'000, "64000k"},
        {999'999'999ULL * 1024 + 1023, "999999999k"},
        {1'000'000'000ULL * 1024, "999999999k"},  // more than the field holds
        {~0ULL, "999999999k"},
    };
    for (const auto& c : cases) {
        probedBytes = c.bytes;
        EXPECT_EQ(SecondRowOf(1).substr(54), Padded(c.shown, 10) + std::string(16, ' ')) << c.bytes;
        EXPECT_EQ(SecondRowOf(5).substr(63, 17), Padded(c.shown, 10) + std::string(7, ' '))
            << c.bytes;
    }
}

TEST(StatusLineMemory, ASessionShowsTheDoorsOwnMeasureUntilGivenAnother) {
    const Session session;
    EXPECT_EQ(session.freeMemory, &platform::dos::FreeMemoryBytes);
}

TEST_F(StatusLineTest, RedrawnUnchangedTheRowsStayTheSame) {
    session.freeMemory = platform::dos::FreeMemoryBytes;  // the door's own measure
    { const std::vector<char> room(64 * 1024); }  // the heap holds room for the test's own texts
    for (const int page : {1, 10, 16, 5}) {
        const std::string first = SecondRowOf(static_cast<std::uint8_t>(page));
        for (int redraw = 0; redraw < 20; ++redraw) {
            ASSERT_EQ(SecondRowOf(static_cast<std::uint8_t>(page)), first)
                << "page " << page << ", redraw " << redraw;
        }
    }
}

TEST_F(StatusLineTest, PageTwoTransfers) {
    session.drop.uploadBytes = 1234567.4;
    session.drop.uploadFiles = 12;
    session.drop.downloadBytes = 0.6;
    session.drop.downloadFiles = 0;
    EXPECT_EQ(SecondRowOf(2),
              kLocation + " UL:" + Padded("1234567(12)", 16) + " DL:" + Padded("1(0)", 16));
}

TEST_F(StatusLineTest, PageThreeNextEvent) {
    session.record->state->nextEvent.time = "23:30";
    session.record->state->nextEvent.flags = 0x26;
    session.record->state->nextEvent.argument = "NEWS";
    const std::string row = SecondRowOf(3);
    EXPECT_EQ(row.substr(0, 52), kLocation + " Next event:");
    // The event's description, cut to the 28 columns left.
    EXPECT_EQ(row.substr(52), Padded("23:30 Type NEWS", 28));
}

TEST_F(StatusLineTest, PageFourAccessAndSecurity) {
    session.drop.confAccess = "AB";
    session.drop.securityLevel = 10;
    EXPECT_EQ(SecondRowOf(4), kLocation + " ConfAxx: [AB ] Securitylevel: [ 10]    ");
}

TEST_F(StatusLineTest, PageNineHiddenAndLines) {
    session.drop.hidden = 1;
    session.drop.screenLines = 24;
    EXPECT_EQ(SecondRowOf(9), Padded(" Hidden: Yes Lines: 24", 80));
    session.drop.hidden = 0;
    EXPECT_EQ(SecondRowOf(9).substr(0, 12), " Hidden: No ");
}

TEST_F(StatusLineTest, PageTenMaskedPassword) {
    session.drop.userPassword = "secret";
    EXPECT_EQ(SecondRowOf(10), " Password:" + Padded("******", 30) + " Heap memory: " + kMemory +
                                   std::string(16, ' '));
    session.drop.userPassword = "";
    EXPECT_EQ(SecondRowOf(10).substr(0, 40), " Password:" + std::string(30, ' '));
}

TEST_F(StatusLineTest, PageSixteenIncomingCall) {
    Screen().SetBrightBackground(true);
    const std::string row = SecondRowOf(16);
    const std::string alarm = " INCOMMING CALL!";
    EXPECT_EQ(row, alarm + std::string(40 - alarm.size(), ' ') + " Heap memory: " + kMemory +
                       std::string(16, ' '));
    for (int column = 0; column < 80; ++column) {
        const bool inAlarm = column < static_cast<int>(alarm.size());
        EXPECT_EQ(Screen().At(1, column).attribute, inAlarm ? kAlarmColour : kRowColour) << column;
    }
    EXPECT_FALSE(Screen().BrightBackground());  // bit 7 blinks
}

TEST_F(StatusLineTest, UnlistedPagesShowLocationBlanksAndMemory) {
    const std::string expected = Padded(kLocation + std::string(23, ' ') + kMemory, 80);
    for (const int page : {0, 5, 6, 7, 8, 11, 15, 17, 18, 19, 20, 21, 22, 255}) {
        EXPECT_EQ(SecondRowOf(static_cast<std::uint8_t>(page)), expected) << page;
    }
}

TEST_F(StatusLineTest, ChatRequestMakesTheNameBlink) {
    session.drop.chatRequest = 1;
    Screen().SetBrightBackground(true);
    DrawStatusLine(session);
    EXPECT_EQ(ScreenRow(1).substr(6, 30), Padded("Sam Caller", 30));
    for (int column = 0; column < 80; ++column) {
        const bool inName = column >= 6 && column < 36;
        EXPECT_EQ(Screen().At(0, column).attribute, inName ? kAlarmColour : kRowColour) << column;
    }
    EXPECT_FALSE(Screen().BrightBackground());
}

TEST_F(StatusLineTest, CursorColourAndWindowComeBack) {
    Screen().MoveCursor(12, 7);
    Screen().SetAttribute(0x4B);
    DrawStatusLine(session);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 25}));
    EXPECT_EQ(Screen().CursorColumn(), 12);
    EXPECT_EQ(Screen().CursorRow(), 7);
    EXPECT_EQ(Screen().Attribute(), 0x4B);
    EXPECT_TRUE(Screen().CursorVisible());
}

TEST_F(StatusLineTest, WithTheStatusRowsOffNothingChanges) {
    session.drop.statusLineOn = 0;
    SetLocalTextWindow(session);
    Screen().MoveCursor(3, 4);
    const platform::screen::ScreenFrame before = Screen().Frame();
    DrawStatusLine(session);
    EXPECT_EQ(Screen().Frame(), before);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 1, 80, 25}));
}

TEST_F(StatusLineTest, ClearStatusLinesBlanksBothRowsBlackOnBlack) {
    DrawStatusLine(session);
    Screen().SetAttribute(0x2C);
    ClearStatusLines(session);
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(Screen().At(0, column), (platform::screen::Cell{' ', 0x00}));
        EXPECT_EQ(Screen().At(1, column), (platform::screen::Cell{' ', 0x00}));
    }
    EXPECT_EQ(Screen().At(2, 0), (platform::screen::Cell{' ', 0x07}));
    EXPECT_EQ(Screen().Attribute(), 0x2C);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 25}));

    session.drop.statusLineOn = 0;
    ClearStatusLines(session);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 1, 80, 25}));
}

TEST_F(StatusLineTest, WriteAttrTextStopsAtTheRightEdge) {
    Screen().SetWindow(1, 1, 80, 25);
    Screen().MoveCursor(78, 5);
    WriteAttrText(Screen(), 0x3F, "abcd");
    EXPECT_EQ(ScreenRow(5).substr(77), "abd");
    EXPECT_EQ(Screen().At(4, 79).attribute, 0x3F);
    EXPECT_EQ(Screen().CursorColumn(), 80);
    EXPECT_EQ(Screen().CursorRow(), 5);
    EXPECT_EQ(ScreenRow(6), std::string(80, ' '));
}

TEST_F(StatusLineTest, CursorAndBlinkSwitches) {
    HideCursor(Screen());
    EXPECT_FALSE(Screen().Frame().cursorVisible);
    ShowCursor(Screen());
    EXPECT_TRUE(Screen().Frame().cursorVisible);
    SetBlinkMode(Screen(), true);
    EXPECT_TRUE(Screen().Frame().brightBackground);
    SetBlinkMode(Screen(), false);
    EXPECT_FALSE(Screen().Frame().brightBackground);
}

TEST_F(StatusLineTest, WithoutASessionRowsAreTheScreensOwn) {
    session.record.reset();
    Screen().SetMode(30);
    DrawStatusLine(session);
    EXPECT_EQ(Screen().Window(), (platform::screen::TextWindow{1, 3, 80, 30}));
    EXPECT_EQ(ScreenRow(2), kLocation + " Heap memory: " + kMemory + std::string(16, ' '));
}

}  // namespace
