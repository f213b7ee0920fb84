#include "kit/input/watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "kit/input/key_wait.h"
#include "kit/input/local_devices.h"
#include "kit/input/sysop_keys.h"
#include "kit/output/door.h"
#include "kit/session/session.h"
#include "tests/unit/input/input_fixture.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace kit::input;

namespace {

using input_test::At;
using input_test::InputTest;
using input_test::kBullet;
using ::testing::AllOf;
using ::testing::HasSubstr;

std::string Reason(std::string_view reason) {
    return std::string(kBullet) + std::string(reason);
}

// ---- The inactivity limit of the key wait ----

struct TimeoutCase {
    const char* name;
    int startHour, startMinute, startSecond;
    const char* endsAt;
};

void PrintTo(const TimeoutCase& c, std::ostream* os) {
    *os << c.name;
}

class UserTimeoutTest : public InputTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(UserTimeoutTest, EndsWhenTheMinuteHasChangedSixTimes) {
    const TimeoutCase& c = GetParam();
    clock.SetTime(c.startHour, c.startMinute, c.startSecond);
    EXPECT_EXIT(
        {
            ReportAtEnd();
            WaitKey(door);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("ended at " + std::string(c.endsAt) + "\n"),
              HasSubstr(Reason("User timeout")), HasSubstr("ATH0\r\r")));
}

INSTANTIATE_TEST_SUITE_P(Examples, UserTimeoutTest,
                         ::testing::Values(TimeoutCase{"MidHour", 12, 3, 30, "12:08:00"},
                                           // Minute 0 is not counted at the start.
                                           TimeoutCase{"MinuteZero", 12, 0, 30, "12:06:00"},
                                           TimeoutCase{"AcrossMidnight", 23, 58, 0, "00:03:00"}));

class KeyRestartsTheCountTest : public InputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeyRestartsTheCountTest, AKeyOneSecondBeforeTheLimitRestartsTheCount) {
    const bool fromCaller = GetParam();
    clock.SetTime(12, 3, 30);
    When(At(12, 7, 59), [&] {
        if (fromCaller) {
            port.Type("k");
        } else {
            Press("k");
        }
    });
    EXPECT_EQ(WaitKey(door), 'k');
    EXPECT_EQ(State().lastKeySource, fromCaller ? 2 : 1);
    EXPECT_EQ(input_test::ClockNow(clock), "12:07:59");
    EXPECT_EXIT(
        {
            ReportAtEnd();
            WaitKey(door);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("ended at 12:12:00\n"), HasSubstr(Reason("User timeout"))));
}

INSTANTIATE_TEST_SUITE_P(EitherSide, KeyRestartsTheCountTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Caller" : "Sysop"; });

// ---- The caller's time ----

TEST_F(InputTest, WarnsOnceBelowThreeMinutesAndNotAgainAfterPgUp) {
    State().timeLeftAtStart = 600;  // logged on at 12:00:00
    clock.SetTime(12, 6, 0);
    CheckTimeLeft(door);
    EXPECT_EQ(door.session.drop.timeLeft, 240);
    EXPECT_EQ(port.sent, "") << "four minutes left: nothing shown";
    clock.SetTime(12, 7, 30);
    CheckTimeLeft(door);
    EXPECT_EQ(door.session.drop.timeLeft, 180);
    EXPECT_EQ(port.sent, "") << "three minutes are not below three";

    clock.SetTime(12, 8, 0);
    CheckTimeLeft(door);
    EXPECT_EQ(door.session.drop.timeLeft, 120);
    EXPECT_EQ(port.sent, "\r\n" + std::string(input_test::kWarning) + "\r\n ");
    EXPECT_EQ(State().timeWarned, 1);

    CheckTimeLeft(door);
    AdjustTime(door, 300);
    AdjustTime(door, -300);
    CheckTimeLeft(door);
    EXPECT_EQ(port.sent, "\r\n" + std::string(input_test::kWarning) + "\r\n ") << "shown once";
}

std::string StatusRow(kit::output::Door& door) {
    std::string row;
    for (int column = 0; column < platform::screen::kScreenColumns; ++column) {
        row.push_back(static_cast<char>(door.session.screen.At(0, column).character));
    }
    return row;
}

// The minutes of the status row's "Time:" field.
std::string StatusMinutes(kit::output::Door& door) {
    const std::string row = StatusRow(door);
    return row.substr(row.find("Time:") + 5, 10);
}

TEST_F(InputTest, TheStatusRowIsRedrawnWhenItsMinutesChange) {
    door.session.drop.statusLineOn = 1;
    State().timeLeftAtStart = 600;  // logged on at 12:00:00
    door.session.drop.timeLeft = 600;
    clock.SetTime(12, 1, 30);
    CheckTimeLeft(door);
    EXPECT_EQ(StatusMinutes(door), "         9");
    // Within the same minute the rows are left alone.
    door.session.drop.userName = "Someone Else";
    clock.SetTime(12, 1, 50);
    CheckTimeLeft(door);
    EXPECT_EQ(StatusRow(door).find("Someone Else"), std::string::npos);
    clock.SetTime(12, 2, 30);
    CheckTimeLeft(door);
    EXPECT_EQ(StatusMinutes(door), "         8");
    EXPECT_NE(StatusRow(door).find("Someone Else"), std::string::npos);
}

TEST_F(InputTest, AWarningThatFillsThePageDoesNotWarnAgainInsideThePagePause) {
    // Each line ends a page: the page-full prompt waits for a key, and that wait
    // checks the time again while the warning is being shown.
    State().timeLeftAtStart = 120;
    State().pageMode = 1;
    door.session.drop.screenLines = 1;
    port.Type("\r\r");
    CheckTimeLeft(door);
    EXPECT_EQ(State().timeWarned, 1);
    const std::string sent = port.sent;
    EXPECT_EQ(sent.find(input_test::kWarning), sent.rfind(input_test::kWarning));
}

TEST_F(InputTest, PgDnBelowOneSecondShowsNotimeAndEnds) {
    dir.Write("TEXT/NOTIME.ASC", "Your time is up, @USERNAME@.\r\n");
    State().timeLeftAtStart = 200;
    clock.SetTime(12, 1, 0);
    EXPECT_EXIT(
        {
            ReportAtEnd();
            AdjustTime(door, -300);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("sent [Your time is up, @USERNAME@.\r\nATH0\r\r]"),
              HasSubstr(Reason("Usertime expired"))));
}

// Every key still passes the checks: with keys always waiting, a second
// apart, the caller is put out as the time runs out, not once they stop.
TEST_F(InputTest, ACallerWhoNeverPausesStillRunsOutOfTime) {
    State().timeLeftAtStart = 120;  // logged on at 12:00:00
    clock.SetTime(12, 0, 0);
    port.Type(std::string(1000, 'k'));
    EXPECT_EXIT(
        {
            ReportAtEnd();
            for (;;) {
                (void)WaitKey(door);
                clock.Advance(std::chrono::seconds(1));
            }
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("ended at 12:02:00\n"), HasSubstr(Reason("Usertime expired"))));
}

class NoClockTextTest : public InputTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoClockTextTest, ALogonTimeThatIsNoClockTextEndsAtTheFirstCheck) {
    door.session.drop.logonTime = GetParam();
    passLimit = 0;
    EXPECT_EXIT(WaitKey(door), ::testing::ExitedWithCode(0), HasSubstr(Reason("Usertime expired")));
}

INSTANTIATE_TEST_SUITE_P(Texts, NoClockTextTest,
                         ::testing::Values("", "12:00", "12-00", "noon", "garbage!", "25:00:00"));

TEST_F(InputTest, TheLargestAllowanceDoesNotOverflowAgainstANoClockLogonTime) {
    door.session.drop.logonTime = "noon";
    State().timeLeftAtStart = 2147483647;
    EXPECT_EXIT(CheckTimeLeft(door), ::testing::ExitedWithCode(0),
                HasSubstr(Reason("Usertime expired")));
}

// ---- The carrier ----

struct CarrierCase {
    const char* name;
    std::int32_t baudRate;
    bool localMode;
    std::uint8_t driver;
    bool ends;
};

void PrintTo(const CarrierCase& c, std::ostream* os) {
    *os << c.name;
}

class CarrierTest : public InputTest, public ::testing::WithParamInterface<CarrierCase> {};

TEST_P(CarrierTest, OnlyAModemSessionWithoutCarrierEnds) {
    const CarrierCase& c = GetParam();
    door.session.config.baudRate = c.baudRate;
    door.session.drop.localMode = c.localMode ? 1 : 0;
    door.session.config.portDriver = c.driver;
    port.carrier = false;
    if (c.ends) {
        EXPECT_EXIT(DoorPoll(door), ::testing::ExitedWithCode(0),
                    HasSubstr(Reason("Lost carrier")));
    } else {
        EXPECT_FALSE(DoorPoll(door));
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, CarrierTest,
                         ::testing::Values(CarrierCase{"Remote", 19200, false, 2, true},
                                           CarrierCase{"Local", 19200, true, 2, false},
                                           CarrierCase{"NoPortSpeed", 0, false, 2, false},
                                           // A speed with no driver: no port answers carrier.
                                           CarrierCase{"UnknownDriver", 19200, false, 3, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, ACallersKeyIsNotReadWithoutCarrier) {
    door.session.drop.localMode = 1;  // no carrier test, so the wait goes on
    port.carrier = false;
    port.Type("c");
    When(At(12, 0, 5), [this] { Press("s"); });
    EXPECT_EQ(WaitKey(door), 's');
    EXPECT_EQ(State().lastKeySource, 1);
    EXPECT_EQ(port.incoming.size(), 1u) << "the caller's key stays in the port's buffer";
}

// ---- Events ----

struct DueCase {
    const char* name;
    const char* nextTime;
    const char* lastTime;
    std::uint16_t lastMinute;
    int hour, minute, second;
    bool runs;
};

void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class EventDueTest : public InputTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(EventDueTest, RunsAtThePollOfItsMinuteOnly) {
    const DueCase& c = GetParam();
    State().nextEvent.time = c.nextTime;
    State().nextEvent.flags = 0x11;  // a reset: the border turns red and back
    State().nextEvent.argument = "ARG";
    State().lastEvent.time = c.lastTime;
    State().lastEvent.argument = "BEFORE";
    State().lastMinute = c.lastMinute;
    clock.SetTime(c.hour, c.minute, c.second);
    DoorPoll(door);
    EXPECT_EQ(State().lastEvent.argument == "ARG", c.runs);
    EXPECT_EQ(State().lastMinute, c.minute);
    if (c.runs) {
        EXPECT_EQ(State().lastEvent.flags, 0x11);
        EXPECT_EQ(State().lastEvent.argument, "ARG");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, EventDueTest,
    ::testing::Values(
        // The door printed from 11:59:50 on; the next poll is still in 12:00.
        DueCase{"NextPollInItsMinute", "12:00", "xx:xx", 59, 12, 0, 40, true},
        // The printing went on past 12:00: the minute is gone.
        DueCase{"NextPollAfterItsMinute", "12:00", "xx:xx", 59, 12, 1, 5, false},
        // The minute was looked at already (lastMinute is now).
        DueCase{"MinuteAlreadyLookedAt", "12:00", "xx:xx", 0, 12, 0, 40, false},
        DueCase{"SameTimeAsTheLastEvent", "12:00", "12:00", 59, 12, 0, 40, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, AnEventDueWhileTheDoorPrintedRunsAtTheNextKeyWait) {
    dir.Write("NODES/EVENTS.5", "12:00 RESET\r\n12:30 BEEP 2\r\n");
    State().nextEvent.time = "12:00";
    State().nextEvent.flags = 0x11;
    clock.SetTime(11, 59, 50);
    DoorPoll(door);  // the door's last poll before it prints
    clock.SetTime(12, 0, 20);
    Press("x");
    EXPECT_EQ(WaitKey(door), 'x');
    EXPECT_EQ(State().lastEvent.time, "12:00");
    EXPECT_EQ(State().nextEvent.time, "12:30") << "the following event is loaded";
    EXPECT_EQ(State().nextEvent.flags, 0x08);
}

struct ActionCase {
    const char* name;
    std::uint8_t flags;
    const char* argument;
    const char* sent;
    int hangups;
    bool forceLogoff;
    std::uint64_t beeps;
    std::uint8_t border;
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

class EventActionTest : public InputTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(EventActionTest, FlagsDecideWhatRuns) {
    const ActionCase& c = GetParam();
    dir.Write("TEXT/NEWS.ASC", "Today's news.");
    State().nextEvent.time = "12:00";
    State().nextEvent.flags = c.flags;
    State().nextEvent.argument = c.argument;
    const std::uint64_t tonesBefore = ToneStarts(door);
    const auto delayedBefore = clock.delayed();
    RunEventAction(door);
    EXPECT_EQ(State().lastEvent.time, "12:00");
    EXPECT_EQ(State().lastEvent.flags, c.flags);
    EXPECT_EQ(State().lastEvent.argument, c.argument);
    EXPECT_EQ(port.sent, c.sent);
    EXPECT_EQ(port.hangups, c.hangups);
    EXPECT_EQ(State().forceLogoff != 0, c.forceLogoff);
    EXPECT_EQ(ToneStarts(door) - tonesBefore, c.beeps);
    EXPECT_EQ((clock.delayed() - delayedBefore).count(), static_cast<long>(c.beeps) * 150);
    EXPECT_EQ(door.session.screen.BorderColour(), c.border);
}

INSTANTIATE_TEST_SUITE_P(
    Types, EventActionTest,
    ::testing::Values(ActionCase{"Reset", 0x11, "", "", 0, false, 0, 0},
                      ActionCase{"OffHook", 0x80, "", "ATM0H1\r", 0, false, 0, 0},
                      ActionCase{"OnHook", 0x40, "", "", 1, false, 0, 0},
                      ActionCase{"OffHookAndOnHook", 0xC1, "", "ATM0H1\r", 1, false, 0, 0},
                      ActionCase{"Logoff", 0x29, "", "", 0, true, 0, 4},
                      ActionCase{"Beep", 0x08, "3", "", 0, false, 3, 4},
                      ActionCase{"BeepNone", 0x08, "0", "", 0, false, 0, 4},
                      ActionCase{"BeepNegative", 0x08, "-2", "", 0, false, 0, 4},
                      ActionCase{"TypeOnline", 0x26, "NEWS", "Today's news.", 0, false, 0, 4},
                      ActionCase{"OfflineDoorOnline", 0x27, "NEWS", "Today's news.", 0, false, 0,
                                 4},
                      ActionCase{"TypeBothSwitches", 0x36, "NEWS", "", 0, false, 0, 4},
                      ActionCase{"TypeNoSwitch", 0x06, "NEWS", "", 0, false, 0, 4},
                      ActionCase{"TypeOffline", 0x16, "NEWS", "", 0, false, 0, 4},
                      ActionCase{"OnlineDoor", 0x23, "WALL", "", 0, false, 0, 0},
                      ActionCase{"CdPlay", 0x04, "7", "", 0, false, 0, 4},
                      ActionCase{"CdStop", 0x05, "", "", 0, false, 0, 4}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, AForcedLogoffShowsLogoffAndEnds) {
    dir.Write("TEXT/LOGOFF.ASC", "Good bye.");
    State().nextEvent.time = "12:00";
    State().nextEvent.flags = 0x29;
    clock.SetTime(12, 0, 10);
    EXPECT_EXIT(
        {
            ReportAtEnd();
            DoorPoll(door);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("sent [Good bye.ATH0\r\r]"), HasSubstr(Reason("Forced logoff"))));
}

// ---- The screen blanker ----

TEST_F(InputTest, BlankerDarkensThreeMinutesPastTheLastLocalKey) {
    door.session.config.blankerOn = 1;
    door.session.config.blankerDelay = 120;
    std::map<std::string, bool> lit;
    const auto look = [&] { lit[input_test::ClockNow(clock)] = door.session.screen.ScreenOn(); };
    clock.SetTime(12, 0, 50);
    When(At(12, 0, 59), [this] { Press("a"); });
    EXPECT_EQ(WaitKey(door), 'a');
    EXPECT_EQ(State().lastActivity, "12:00:59");

    // A caller's key before the limit neither delays the darkness...
    When(At(12, 2, 30), [&] { port.Type("b"); });
    EXPECT_EQ(WaitKey(door), 'b');
    // ...nor ends it. Each look sees what the poll of the second before left.
    When(At(12, 3, 0), look);
    When(At(12, 3, 1), look);
    When(At(12, 3, 10), [&] { port.Type("c"); });
    EXPECT_EQ(WaitKey(door), 'c');
    EXPECT_TRUE(lit["12:03:00"]) << "still lit at 12:02:59";
    EXPECT_FALSE(lit["12:03:01"]) << "dark at 12:03:00";
    EXPECT_FALSE(door.session.screen.ScreenOn());
    EXPECT_EQ(State().screenBlanked, 1);

    When(At(12, 4, 0), [this] { Press("d"); });
    EXPECT_EQ(WaitKey(door), 'd');
    EXPECT_TRUE(door.session.screen.ScreenOn()) << "a local key ends it";
    EXPECT_EQ(State().screenBlanked, 0);
    EXPECT_EQ(State().lastActivity, "12:04:00");
}

TEST_F(InputTest, BlankerOffNeverDarkens) {
    door.session.config.blankerOn = 0;
    door.session.config.blankerDelay = 0;
    clock.SetTime(13, 0, 0);
    DoorPoll(door);
    EXPECT_TRUE(door.session.screen.ScreenOn());
}

// ---- The incoming-call alarm ----

struct AlarmCase {
    const char* name;
    bool localMode;
    bool flash;
    bool sound;
    bool keyWaiting;
    std::uint8_t page;    // statusPage afterwards
    std::uint64_t tones;  // tones started
};

void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name;
}

class CallAlarmTest : public InputTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(CallAlarmTest, FlashesWhileItRingsAndLeavesTheLocksOff) {
    const AlarmCase& c = GetParam();
    door.session.drop.localMode = c.localMode ? 1 : 0;
    door.session.config.callAlarm = 1;
    door.session.config.callFlashLeds = c.flash ? 1 : 0;
    door.session.config.callSound = c.sound ? 1 : 0;
    port.ring = true;
    SetKeyboardFlags(door, 0x70 | 0x03);  // all three locks on, and two other bits
    SetBorderColour(door, 9);
    if (c.keyWaiting) {
        Press("k");
    }
    const std::uint64_t tonesBefore = ToneStarts(door);
    const std::uint64_t bellsBefore = door.session.screen.Bells();
    EXPECT_EQ(DoorPoll(door), c.keyWaiting);
    EXPECT_EQ(State().statusPage, c.page);
    EXPECT_EQ(ToneStarts(door) - tonesBefore, c.tones);
    EXPECT_LE(door.session.screen.Bells() - bellsBefore, 1u) << "one bell a poll at most";
    if (c.localMode) {
        EXPECT_EQ(KeyboardFlags(door), 0x03) << "locks off, nothing else touched";
        EXPECT_EQ(door.session.screen.BorderColour(), 0);
    } else {
        EXPECT_EQ(KeyboardFlags(door), 0x73);
        EXPECT_EQ(door.session.screen.BorderColour(), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CallAlarmTest,
    ::testing::Values(AlarmCase{"FlashAndSound", true, true, true, false, 16, 10},
                      AlarmCase{"LocalKeyEndsThePasses", true, true, true, true, 16, 1},
                      AlarmCase{"FlashSilently", true, true, false, false, 16, 0},
                      AlarmCase{"PageOnly", true, false, true, false, 16, 0},
                      AlarmCase{"RemoteSessionNoAlarm", false, true, true, false, 1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, TheCallPageStaysAfterTheRingStops) {
    door.session.drop.localMode = 1;
    door.session.config.callAlarm = 1;
    port.ring = true;
    DoorPoll(door);
    port.ring = false;
    DoorPoll(door);
    EXPECT_EQ(State().statusPage, 16);
}

}  // namespace
