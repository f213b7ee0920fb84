#include "kit/session/event_schedule.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

#include "kit/session/session.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

using namespace kit::text;
using namespace kit::session;

namespace {

class EventScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.record = std::make_unique<DoorSession>();
        session.record->state = std::make_unique<SessionState>();
        session.config.nodeDir = dir.path().string() + "\\NODES";
        session.drop.nodeNumber = 4;
        // Start-up's placeholders.
        State().nextEvent.time = "00:00";
        State().nextEvent.flags = 1;
        State().lastEvent.time = "xx:xx";
        session.clock = &clock;
    }
    [[nodiscard]] SessionState& State() const { return *session.record->state; }
    void Schedule(const std::string& lines) { dir.Write("NODES/EVENTS.4", lines); }

    Session session;
    door_test::TempDir dir;
    door_test::FakeClock clock;
};

TEST_F(EventScheduleTest, PicksTheNearestTimeAhead) {
    Schedule("03:00 RESET\r\n23:30 TYPE NEWS\r\n");
    clock.SetTime(22, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "23:30");
    EXPECT_EQ(State().nextEvent.flags, 0x26);
    EXPECT_EQ(State().nextEvent.argument, "NEWS");
}

TEST_F(EventScheduleTest, AfterTheEventRanPicksTheNextOneAcrossMidnight) {
    Schedule("03:00 RESET\r\n23:30 TYPE NEWS\r\n");
    clock.SetTime(23, 30, 0);
    State().lastEvent.time = "23:30";
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "03:00");
    EXPECT_EQ(State().nextEvent.flags, 0x11);
}

TEST_F(EventScheduleTest, TheLastEventsTimeIsNeverPickedAgain) {
    Schedule("12:10 BEEP 3\r\n");
    clock.SetTime(11, 0, 0);
    State().lastEvent.time = "12:10";
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "00:00") << "nothing chosen: unchanged";
    EXPECT_EQ(State().nextEvent.flags, 1);
}

TEST_F(EventScheduleTest, TheCurrentMinuteIsNeverPicked) {
    Schedule("12:00 LOGOFF\r\n12:01 RESET\r\n");
    clock.SetTime(12, 0, 40);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "12:01");
    // Only the current minute in the file: it is a day away, yet never chosen.
    Schedule("12:00 LOGOFF\r\n");
    State().nextEvent = EventRecord{};
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "");
}

TEST_F(EventScheduleTest, EqualTimesGoToTheLaterLine) {
    Schedule("13:00 RESET\r\n; a comment counts as a line\r\n13:00 BEEP 2\r\n14:00 LOGOFF\r\n");
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "13:00");
    EXPECT_EQ(State().nextEvent.flags, 8);
    EXPECT_EQ(State().nextEvent.argument, "2");
}

TEST_F(EventScheduleTest, LinesThatAreNoTimeNeverStopTheSearch) {
    // A keyword standing first, an empty line, a time of eight characters, a comment
    // that looks like a time, and a time past the end of the day.
    Schedule(
        "RESET 12:30\r\n\r\n12:30:00 RESET\r\n;12:05 LOGOFF\r\n24:00 RESET\r\n"
        "12:40 TYPE NEWS\r\nLOGOFF\r\n");
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "12:40");
    EXPECT_EQ(State().nextEvent.flags, 0x26);
}

TEST_F(EventScheduleTest, AScheduleWithoutAnyTimeLeavesTheEventAsItWas) {
    Schedule("RESET\r\n;12:05 LOGOFF\r\n");
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "00:00");
    EXPECT_EQ(State().nextEvent.flags, 1);
}

TEST_F(EventScheduleTest, AMissingScheduleChangesNothing) {
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "00:00");
    EXPECT_EQ(State().nextEvent.flags, 1);
}

TEST_F(EventScheduleTest, AChosenLineWithOnlyATimeLeavesTheEventUnchanged) {
    Schedule("12:30\r\n");
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "00:00");
}

TEST_F(EventScheduleTest, TheFileIsFoundInAnyLetterCase) {
    dir.Write("nodes/events.4", "12:30 logoff\n");
    session.config.nodeDir = dir.path().string() + "\\NODES";
    clock.SetTime(12, 0, 0);
    FindNextEvent(session);
    EXPECT_EQ(State().nextEvent.time, "12:30");
    EXPECT_EQ(State().nextEvent.flags, 0x29);
}

struct LineCase {
    const char* line;
    const char* time;
    std::uint8_t flags;
    const char* argument;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line);
}

class EventLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(EventLineTest, KeywordsSetTypeSwitchesAndArgument) {
    const LineCase& c = GetParam();
    EventRecord event;
    event.time = "99:99";
    event.flags = 0xFF;
    event.argument = "OLD";
    ApplyEventLine(Text(c.line), event);
    EXPECT_EQ(event.time, c.time) << c.line;
    EXPECT_EQ(event.flags, c.flags) << c.line;
    EXPECT_EQ(event.argument, c.argument) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, EventLineTest,
    ::testing::Values(LineCase{"12:00 OFFHOOK RESET", "12:00", 0x11, "OLD"},
                      LineCase{"12:00 RESET OFFHOOK", "12:00", 0x90, "OLD"},
                      LineCase{"12:00 reset", "12:00", 0x11, "OLD"},
                      LineCase{"12:00 OFFHOOK", "12:00", 0x80, "OLD"},
                      LineCase{"12:00 ONHOOK", "12:00", 0x40, "OLD"},
                      LineCase{"12:00 LOGOFF", "12:00", 0x29, "OLD"},
                      LineCase{"12:00 RUNDOOR WALL", "12:00", 0x23, "WALL"},
                      LineCase{"12:00 RUN MAINT", "12:00", 0x17, "MAINT"},
                      LineCase{"12:00 Type NEWS", "12:00", 0x26, "NEWS"},
                      LineCase{"12:00 CDPLAY 7", "12:00", 0x04, "7"},
                      LineCase{"12:00 CDSTOP", "12:00", 0x05, "OLD"},
                      LineCase{"12:00 BEEP 3", "12:00", 0x08, "3"},
                      // The switches carry over: RUN's offline bit, then CDPLAY keeps it.
                      LineCase{"12:00 RUN X CDPLAY", "12:00", 0x14, "X"},
                      // LOGOFF after RESET: online bit set, offline bit cleared.
                      LineCase{"12:00 RESET LOGOFF", "12:00", 0x29, "OLD"},
                      // The argument is the third word, wherever the keyword stands.
                      LineCase{"12:00 NOTE TYPE NEWS", "12:00", 0x26, "TYPE"},
                      // Unknown words only set the time.
                      LineCase{"07:15 HELLO THERE", "07:15", 0xFF, "OLD"},
                      // The time is kept to 5 characters, the argument to 30.
                      LineCase{"12:00:00 BEEP", "12:00", 0x08, ""},
                      LineCase{"12:00 TYPE ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "12:00", 0x26,
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
                      // Nothing after the time: nothing changes.
                      LineCase{"12:00", "99:99", 0xFF, "OLD"}));

struct TextCase {
    const char* time;
    std::uint8_t flags;
    const char* argument;
    const char* described;  // the first 36 columns, before filling
    const char* tail;       // columns 37 to 50
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.time << " flags " << static_cast<int>(c.flags) << " "
        << testing::PrintToString(c.argument);
}

class NextEventTextTest : public ::testing::TestWithParam<TextCase> {
  protected:
    void SetUp() override {
        session.record = std::make_unique<DoorSession>();
        session.record->state = std::make_unique<SessionState>();
    }

    Session session;
};

TEST_P(NextEventTextTest, DescribesTheEventIn50Columns) {
    const TextCase& c = GetParam();
    EventRecord& event = session.record->state->nextEvent;
    event.time = c.time;
    event.flags = c.flags;
    event.argument = c.argument;
    std::string expected = c.described;
    expected.resize(36, ' ');
    expected += c.tail;
    const Text text = NextEventText(session);
    EXPECT_EQ(text.size(), 50u);
    EXPECT_EQ(text.str(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, NextEventTextTest,
    ::testing::Values(TextCase{"23:30", 0x26, "NEWS", "23:30 Type NEWS ", "  -      Yes  "},
                      TextCase{"03:00", 0x11, "", "03:00 BBS Reset ", "  -      No   "},
                      TextCase{"12:00", 0x90, "", "12:00 No Event ", "Offhook  No   "},
                      TextCase{"12:00", 0x40, "", "12:00 No Event ", "Onhook   Both "},
                      TextCase{"12:00", 0xC2, "", "12:00 Exit BBS ", "Offhook  Both "},
                      TextCase{"12:00", 0x23, "WALL", "12:00 Online Door WALL ", "  -      Yes  "},
                      TextCase{"12:00", 0x04, "7", "12:00 Cd Start Track:7 ", "  -      Both "},
                      TextCase{"12:00", 0x05, "7", "12:00 Cd Stop", "  -      Both "},
                      TextCase{"12:00", 0x17, "MAINT", "12:00 Offline Door MAINT ",
                               "  -      No   "},
                      TextCase{"12:00", 0x08, "3", "12:00 Beep 3 ", "  -      Both "},
                      TextCase{"12:00", 0x29, "", "12:00 Forced Logoff ", "  -      Yes  "},
                      // A type above 9 describes nothing; the columns still follow.
                      TextCase{"12:00", 0x3C, "", "", "  -      Yes  "},
                      // A long argument is cut at 36 columns.
                      TextCase{"12:00", 0x26, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                               "12:00 Type ABCDEFGHIJKLMNOPQRSTUVWXY", "  -      Yes  "}));

TEST(NextEventTextWithoutSession, IsEmpty) {
    Session session;
    EXPECT_TRUE(NextEventText(session).empty());
}

}  // namespace
