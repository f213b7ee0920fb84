#include "kit/input/sysop_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/input/door_end.h"
#include "kit/input/line_chat.h"
#include "kit/input/local_file_view.h"
#include "kit/input/split_chat.h"
#include "kit/input/watchdog.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/output/screen_mode.h"
#include "kit/session/capture_file.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "kit/text/text_functions.h"
#include "platform/screen/pc_keys.h"
#include "platform/screen/text_screen.h"

namespace kit::input {

namespace {

namespace key = platform::screen::scan;

constexpr std::int32_t kTimeStep = 300;
constexpr std::uint8_t kFirstInformationPage = 17;
constexpr std::uint8_t kLastCycleStep = 5;

session::SessionState& State(output::Door& door) {
    return *door.session.record->state;
}

void Flip(session::Flag& flag) {
    flag = flag != 0 ? 0 : 1;
}

// Shift-F1 to Shift-F10, then Ctrl-F1 to Ctrl-F10, send the sysop's macros in order.
void SendMacro(output::Door& door, std::uint8_t scanCode) {
    DoorWrite(door, Text(door.session.config.sysopMacros[scanCode - key::kShiftF1]));
}

// The keys both the door's key wait and the chat's serve alike; false when
// scanCode is none of them.
bool ServeCommonKey(output::Door& door, std::uint8_t scanCode) {
    if (scanCode >= key::kShiftF1 && scanCode <= key::kCtrlF10) {
        SendMacro(door, scanCode);
        return true;
    }
    if (scanCode >= key::kAlt1 && scanCode <= key::kAlt0) {
        State(door).statusPage = static_cast<std::uint8_t>(scanCode - (key::kAlt1 - 1));
        return true;
    }
    switch (scanCode) {
        case key::kF10:
            ToggleStatusRows(door);
            return true;
        case key::kAltA:
            SwitchEmulation(door);
            return true;
        case key::kAltC:
            Flip(door.session.drop.statusFlagC);
            return true;
        case key::kAltF:
            Flip(door.session.drop.statusFlagF);
            return true;
        case key::kAltQ:
            ToggleCapture(door);
            return true;
        case key::kAltV:
            LocalFileView(door);
            return true;
        case key::kPageUp:
            AdjustTime(door, kTimeStep);
            return true;
        case key::kPageDown:
            AdjustTime(door, -kTimeStep);
            return true;
        case key::kAltH:
            DoorErrorExit(door, 0, Text("Sysop hangup."), true);
        case key::kAltX:
            DoorErrorExit(door, 100, Text("Sysop exit."), false);
        default:
            return false;
    }
}

}  // namespace

AfterSysopKey ServeSysopKey(output::Door& door, std::uint8_t scanCode) {
    switch (scanCode) {
        case key::kF1:
            LineChat(door, 1);
            return AfterSysopKey::giveEnter;
        case key::kF2:
            LineChat(door, 2);
            return AfterSysopKey::giveEnter;
        case key::kF3:
            SplitChat(door);
            return AfterSysopKey::giveEnter;
        case key::kF7:
            Flip(door.session.drop.statusFlagC);
            return AfterSysopKey::waitOn;
        case key::kAltI:
            NextInformationPage(door);
            return AfterSysopKey::waitOn;
        case key::kAltM:
            ToggleScreenLines(door);
            return AfterSysopKey::waitOn;
        case key::kAltG:
            Flip(State(door).displayStop);
            DrawStatusLine(door.session);
            return AfterSysopKey::waitOn;
        case key::kF10:
        case key::kAltA:
        case key::kAltC:
        case key::kAltF:
        case key::kAltQ:
            ServeCommonKey(door, scanCode);
            return AfterSysopKey::waitOn;
        default:
            break;
    }
    if (scanCode >= key::kAlt1 && scanCode <= key::kAlt0) {
        ServeCommonKey(door, scanCode);
        return AfterSysopKey::waitOn;
    }
    // The rest act (or not, like the cursor keys) and hand the door a key.
    ServeCommonKey(door, scanCode);
    return AfterSysopKey::giveKey;
}

bool ServeChatSysopKey(output::Door& door, std::uint8_t scanCode) {
    if (scanCode == key::kF1) {
        return true;
    }
    if (scanCode == key::kAltS) {
        Flip(door.session.drop.statusFlagS);
        return false;
    }
    ServeCommonKey(door, scanCode);
    return false;
}

void ToggleStatusRows(output::Door& door) {
    platform::screen::TextScreen& screen = door.session.screen;
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();
    // A position outside the new window is not applied.
    if (door.session.drop.statusLineOn != 0) {
        door.session.drop.statusLineOn = 0;
        State(door).linesSincePause = 0;
        ClearStatusLines(door.session);
        screen.MoveCursor(column, row + 2);
    } else {
        door.session.drop.statusLineOn = 1;
        State(door).linesSincePause = 2;
        DrawStatusLine(door.session);
        screen.MoveCursor(column, row - 2);
    }
}

void NextInformationPage(output::Door& door) {
    session::SessionState& state = State(door);
    if (state.statusCycle > kLastCycleStep) {
        state.statusCycle = 0;
        state.statusPage = 1;
    } else {
        state.statusPage = static_cast<std::uint8_t>(state.statusCycle + kFirstInformationPage);
    }
    DrawStatusLine(door.session);
    ++state.statusCycle;
}

void ToggleCapture(output::Door& door) {
    Flip(door.session.drop.captureOn);
    if (door.session.drop.captureOn != 0) {
        OpenCaptureFile(door.session);
    } else {
        CloseCaptureFile(door.session);
    }
}

void SwitchEmulation(output::Door& door) {
    door.session.drop.emulation =
        UpperCase(Text(door.session.drop.emulation)) == "ANS" ? "ASC" : "ANS";
}

void AdjustTime(output::Door& door, std::int32_t seconds) {
    session::SessionState& state = State(door);
    state.timeLeftAtStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{state.timeLeftAtStart} + seconds, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
    CheckTimeLeft(door);
    DrawStatusLine(door.session);
}

}  // namespace kit::input
