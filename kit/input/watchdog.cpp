#include "kit/input/watchdog.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/comm/port.h"
#include "kit/input/door_end.h"
#include "kit/input/language_file.h"
#include "kit/input/local_devices.h"
#include "kit/output/display_files.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/session/event_schedule.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"
#include "platform/screen/local_console.h"

namespace kit::input {

namespace {

using namespace session::event_flags;

constexpr std::int32_t kWarningSeconds = 180;
constexpr std::int16_t kWarningString = 200;
constexpr int kAlarmPasses = 10;
constexpr int kAlarmToneHertz = 100;
constexpr int kBeepToneHertz = 1000;
constexpr std::chrono::milliseconds kBeepPause{50};
constexpr std::chrono::milliseconds kBeepLength{100};
constexpr std::uint8_t kBorderRed = 4;
constexpr std::uint8_t kBorderBright = 255;

text::ClockReading ReadClock(output::Door& door) {
    const platform::process::LocalTime now = door.session.clock->Now();
    return text::ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void Beep(output::Door& door, std::int16_t times) {
    for (std::int16_t i = 0; i < times; ++i) {
        door.session.clock->Delay(kBeepPause);
        StartTone(door, kBeepToneHertz);
        door.session.clock->Delay(kBeepLength);
        StopTone(door);
    }
}

void RunEventWhenDue(output::Door& door, session::SessionState& state, const Text& clockMinute) {
    if (state.nextEvent.time != clockMinute || state.nextEvent.time == state.lastEvent.time) {
        return;
    }
    RunEventAction(door);
    FindNextEvent(door.session);
    DrawStatusLine(door.session);
    if (state.forceLogoff != 0) {
        ShowDisplayFile(door, LanguageFile(door, "LOGOFF"));
        DoorErrorExit(door, 0, Text("Forced logoff"), true);
    }
}

// The flashing passes run back to back while the ring lasts; a waiting local
// key makes the current pass the last.
void FlashForCall(output::Door& door) {
    for (int pass = 1; pass <= kAlarmPasses; ++pass) {
        SetBorderColour(door, pass % 2 == 0 ? kBorderBright : 0);
        if (door.session.config.callSound != 0) {
            StartTone(door, kAlarmToneHertz);
        }
        switch (pass % 3) {
            case 1:
                SetLockLight(door, LockLight::caps, true);
                SetLockLight(door, LockLight::num, false);
                break;
            case 2:
                SetLockLight(door, LockLight::scroll, true);
                SetLockLight(door, LockLight::caps, false);
                break;
            default:
                SetLockLight(door, LockLight::num, true);
                SetLockLight(door, LockLight::scroll, false);
                break;
        }
        const bool keyWaiting = door.localConsole.KeyWaiting();
        StopTone(door);
        if (keyWaiting) {
            break;
        }
    }
}

void SoundCallAlarm(output::Door& door, session::SessionState& state) {
    state.statusPage = session::kIncomingCallPage;
    DrawStatusLine(door.session);
    if (door.session.config.callFlashLeds != 0) {
        FlashForCall(door);
    }
    SetBorderColour(door, 0);
    SetLockLight(door, LockLight::caps, false);
    SetLockLight(door, LockLight::scroll, false);
    SetLockLight(door, LockLight::num, false);
}

}  // namespace

bool DoorPoll(output::Door& door) {
    session::SessionState& state = *door.session.record->state;
    const bool waiting = door.localConsole.KeyWaiting();

    if (door.session.config.baudRate != 0 && !PortCarrier(door.line) &&
        door.session.drop.localMode == 0) {
        DoorErrorExit(door, 0, Text("Lost carrier"), true);
    }

    const text::ClockReading now = ReadClock(door);
    if (now.minute != state.lastMinute) {
        RunEventWhenDue(door, state, text::ClockText(now));
        state.lastMinute = static_cast<std::uint16_t>(now.minute);
    }

    if (door.session.config.blankerOn != 0 &&
        text::SecondsUntil(state.lastActivity, text::TimeText(ReadClock(door))) >
            door.session.config.blankerDelay) {
        state.screenBlanked = 1;
        ScreenOff(door);
    }

    if (door.session.drop.localMode != 0 && PortRing(door.line) &&
        door.session.config.callAlarm != 0) {
        SoundCallAlarm(door, state);
    }

    if (waiting) {
        state.lastActivity = text::TimeText(ReadClock(door));
        if (state.screenBlanked != 0) {
            ScreenOn(door);
            state.screenBlanked = 0;
        }
    }
    return waiting;
}

void CheckTimeLeft(output::Door& door) {
    session::SessionState& state = *door.session.record->state;
    const std::int64_t used =
        SecondsUntil(door.session.drop.logonTime, text::TimeText(ReadClock(door)));
    const std::int64_t left = std::int64_t{state.timeLeftAtStart} - used;
    const std::int32_t shownMinutes = door.session.drop.timeLeft / 60;
    door.session.drop.timeLeft = ClampToInt32(left);
    if (door.session.drop.timeLeft / 60 != shownMinutes) {
        DrawStatusLine(door.session);  // the status row's minutes stand as shown until redrawn
    }
    if (left < 1) {
        ShowTextFile(door, LanguageFile(door, "NOTIME"));
        DoorErrorExit(door, 0, Text("Usertime expired"), true);
    }
    if (left < kWarningSeconds && state.timeWarned == 0) {
        // Noted before printing: a page pause inside the warning waits for a
        // key, and that wait checks the time again.
        state.timeWarned = 1;
        DoorWriteLn(door, Text());
        DoorWriteLn(door, GetString(door.session, kWarningString));
        DoorWrite(door, state.warningTail + " ");
    }
}

void RunEventAction(output::Door& door) {
    session::SessionState& state = *door.session.record->state;
    SetBorderColour(door, kBorderRed);
    state.lastEvent = state.nextEvent;
    const session::EventRecord& event = state.lastEvent;
    const std::uint8_t flags = event.flags;

    if ((flags & kOffHook) != 0) {
        PortSendText(door.line, door.session.config.offhookCommand + "\r");
    }
    if ((flags & kOnHook) != 0) {
        PortHangup(door.line);
    }

    constexpr std::uint8_t kLogoffBits = 0x09;
    constexpr std::uint8_t kBeepBit = 0x08;
    constexpr std::uint8_t kShowBits = 0x06;
    constexpr std::uint8_t kTypeFourToSevenBit = 0x04;
    if ((flags & kLogoffBits) == kLogoffBits) {
        state.forceLogoff = 1;
    } else if ((flags & kBeepBit) != 0) {
        Beep(door, text::TextToInt(Text(event.argument)));
    } else if ((flags & kShowBits) == kShowBits && (flags & kOnline) != 0 &&
               (flags & kOffline) == 0) {
        ShowDisplayFile(door, LanguageFile(door, event.argument.view()));
    } else if ((flags & kTypeFourToSevenBit) == 0) {
        SetBorderColour(door, 0);
    }
}

}  // namespace kit::input
