#include "kit/input/watchdog.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/language_file.h"
#include "kit/input/local_devices.h"
#include "kit/output/display_files.h"
#include "kit/output/print_routines.h"
#include "kit/session/event_schedule.h"
#include "kit/session/session_data.h"
#include "kit/session/status_line.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/screen/local_console.h"

namespace {

using namespace event_flags;

constexpr std::int32_t kWarningSeconds = 180;
constexpr std::int16_t kWarningString = 200;
constexpr int kAlarmPasses = 10;
constexpr int kAlarmToneHertz = 100;
constexpr int kBeepToneHertz = 1000;
constexpr std::chrono::milliseconds kBeepPause{50};
constexpr std::chrono::milliseconds kBeepLength{100};
constexpr std::uint8_t kBorderRed = 4;
constexpr std::uint8_t kBorderBright = 255;

ClockReading ReadClock() {
    const platform::LocalTime now = platform::Now();
    return ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void Beep(std::int16_t times) {
    for (std::int16_t i = 0; i < times; ++i) {
        platform::Delay(kBeepPause);
        StartTone(kBeepToneHertz);
        platform::Delay(kBeepLength);
        StopTone();
    }
}

void RunEventWhenDue(SessionState& state, const Text& clockMinute) {
    if (state.nextEvent.time != clockMinute || state.nextEvent.time == state.lastEvent.time) {
        return;
    }
    RunEventAction();
    FindNextEvent();
    DrawStatusLine();
    if (state.forceLogoff != 0) {
        ShowDisplayFile(LanguageFile("LOGOFF"));
        DoorErrorExit(0, Text("Forced logoff"), true);
    }
}

// The flashing passes run back to back while the ring lasts; a waiting local
// key makes the current pass the last.
void FlashForCall() {
    for (int pass = 1; pass <= kAlarmPasses; ++pass) {
        SetBorderColour(pass % 2 == 0 ? kBorderBright : 0);
        if (boardConfig.callSound != 0) {
            StartTone(kAlarmToneHertz);
        }
        switch (pass % 3) {
            case 1:
                SetLockLight(LockLight::caps, true);
                SetLockLight(LockLight::num, false);
                break;
            case 2:
                SetLockLight(LockLight::scroll, true);
                SetLockLight(LockLight::caps, false);
                break;
            default:
                SetLockLight(LockLight::num, true);
                SetLockLight(LockLight::scroll, false);
                break;
        }
        const bool keyWaiting = platform::Console().KeyWaiting();
        StopTone();
        if (keyWaiting) {
            break;
        }
    }
}

void SoundCallAlarm(SessionState& state) {
    state.statusPage = kIncomingCallPage;
    DrawStatusLine();
    if (boardConfig.callFlashLeds != 0) {
        FlashForCall();
    }
    SetBorderColour(0);
    SetLockLight(LockLight::caps, false);
    SetLockLight(LockLight::scroll, false);
    SetLockLight(LockLight::num, false);
}

}  // namespace

bool DoorPoll() {
    SessionState& state = *Session->state;
    const bool waiting = platform::Console().KeyWaiting();

    if (boardConfig.baudRate != 0 && !PortCarrier() && dropRecord.localMode == 0) {
        DoorErrorExit(0, Text("Lost carrier"), true);
    }

    const ClockReading now = ReadClock();
    if (now.minute != state.lastMinute) {
        RunEventWhenDue(state, ClockText(now));
        state.lastMinute = static_cast<std::uint16_t>(now.minute);
    }

    if (boardConfig.blankerOn != 0 &&
        SecondsUntil(state.lastActivity, TimeText(ReadClock())) > boardConfig.blankerDelay) {
        state.screenBlanked = 1;
        ScreenOff();
    }

    if (dropRecord.localMode != 0 && PortRing() && boardConfig.callAlarm != 0) {
        SoundCallAlarm(state);
    }

    if (waiting) {
        state.lastActivity = TimeText(ReadClock());
        if (state.screenBlanked != 0) {
            ScreenOn();
            state.screenBlanked = 0;
        }
    }
    return waiting;
}

void CheckTimeLeft() {
    SessionState& state = *Session->state;
    const std::int64_t used = SecondsUntil(dropRecord.logonTime, TimeText(ReadClock()));
    const std::int64_t left = std::int64_t{state.timeLeftAtStart} - used;
    const std::int32_t shownMinutes = dropRecord.timeLeft / 60;
    dropRecord.timeLeft = ClampToInt32(left);
    if (dropRecord.timeLeft / 60 != shownMinutes) {
        DrawStatusLine();  // the status row's minutes stand as shown until redrawn
    }
    if (left < 1) {
        ShowTextFile(LanguageFile("NOTIME"));
        DoorErrorExit(0, Text("Usertime expired"), true);
    }
    if (left < kWarningSeconds && state.timeWarned == 0) {
        // Noted before printing: a page pause inside the warning waits for a
        // key, and that wait checks the time again.
        state.timeWarned = 1;
        DoorWriteLn(Text());
        DoorWriteLn(GetString(kWarningString));
        DoorWrite(state.warningTail + " ");
    }
}

void RunEventAction() {
    SessionState& state = *Session->state;
    SetBorderColour(kBorderRed);
    state.lastEvent = state.nextEvent;
    const EventRecord& event = state.lastEvent;
    const std::uint8_t flags = event.flags;

    if ((flags & kOffHook) != 0) {
        PortSendText(boardConfig.offhookCommand + "\r");
    }
    if ((flags & kOnHook) != 0) {
        PortHangup();
    }

    constexpr std::uint8_t kLogoffBits = 0x09;
    constexpr std::uint8_t kBeepBit = 0x08;
    constexpr std::uint8_t kShowBits = 0x06;
    constexpr std::uint8_t kTypeFourToSevenBit = 0x04;
    if ((flags & kLogoffBits) == kLogoffBits) {
        state.forceLogoff = 1;
    } else if ((flags & kBeepBit) != 0) {
        Beep(TextToInt(Text(event.argument)));
    } else if ((flags & kShowBits) == kShowBits && (flags & kOnline) != 0 &&
               (flags & kOffline) == 0) {
        ShowDisplayFile(LanguageFile(event.argument.view()));
    } else if ((flags & kTypeFourToSevenBit) == 0) {
        SetBorderColour(0);
    }
}
