#include "kit/input/sysop_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/input/door_end.h"
#include "kit/input/line_chat.h"
#include "kit/input/local_file_view.h"
#include "kit/input/split_chat.h"
#include "kit/input/watchdog.h"
#include "kit/output/print_routines.h"
#include "kit/output/screen_mode.h"
#include "kit/session/capture_file.h"
#include "kit/session/session_data.h"
#include "kit/session/status_line.h"
#include "kit/text/text_functions.h"
#include "platform/screen/pc_keys.h"
#include "platform/screen/text_screen.h"

namespace {

namespace key = platform::scan;

constexpr std::int32_t kTimeStep = 300;
constexpr std::uint8_t kFirstInformationPage = 17;
constexpr std::uint8_t kLastCycleStep = 5;

SessionState& State() {
    return *Session->state;
}

void Flip(Flag& flag) {
    flag = flag != 0 ? 0 : 1;
}

// Shift-F1 to Shift-F10, then Ctrl-F1 to Ctrl-F10, send the sysop's macros in order.
void SendMacro(std::uint8_t scanCode) {
    DoorWrite(Text(boardConfig.sysopMacros[scanCode - key::kShiftF1]));
}

// The keys both the door's key wait and the chat's serve alike; false when
// scanCode is none of them.
bool ServeCommonKey(std::uint8_t scanCode) {
    if (scanCode >= key::kShiftF1 && scanCode <= key::kCtrlF10) {
        SendMacro(scanCode);
        return true;
    }
    if (scanCode >= key::kAlt1 && scanCode <= key::kAlt0) {
        State().statusPage = static_cast<std::uint8_t>(scanCode - (key::kAlt1 - 1));
        return true;
    }
    switch (scanCode) {
        case key::kF10:
            ToggleStatusRows();
            return true;
        case key::kAltA:
            SwitchEmulation();
            return true;
        case key::kAltC:
            Flip(dropRecord.statusFlagC);
            return true;
        case key::kAltF:
            Flip(dropRecord.statusFlagF);
            return true;
        case key::kAltQ:
            ToggleCapture();
            return true;
        case key::kAltV:
            LocalFileView();
            return true;
        case key::kPageUp:
            AdjustTime(kTimeStep);
            return true;
        case key::kPageDown:
            AdjustTime(-kTimeStep);
            return true;
        case key::kAltH:
            DoorErrorExit(0, Text("Sysop hangup."), true);
        case key::kAltX:
            DoorErrorExit(100, Text("Sysop exit."), false);
        default:
            return false;
    }
}

}  // namespace

AfterSysopKey ServeSysopKey(std::uint8_t scanCode) {
    switch (scanCode) {
        case key::kF1:
            LineChat(1);
            return AfterSysopKey::giveEnter;
        case key::kF2:
            LineChat(2);
            return AfterSysopKey::giveEnter;
        case key::kF3:
            SplitChat();
            return AfterSysopKey::giveEnter;
        case key::kF7:
            Flip(dropRecord.statusFlagC);
            return AfterSysopKey::waitOn;
        case key::kAltI:
            NextInformationPage();
            return AfterSysopKey::waitOn;
        case key::kAltM:
            ToggleScreenLines();
            return AfterSysopKey::waitOn;
        case key::kAltG:
            Flip(State().displayStop);
            DrawStatusLine();
            return AfterSysopKey::waitOn;
        case key::kF10:
        case key::kAltA:
        case key::kAltC:
        case key::kAltF:
        case key::kAltQ:
            ServeCommonKey(scanCode);
            return AfterSysopKey::waitOn;
        default:
            break;
    }
    if (scanCode >= key::kAlt1 && scanCode <= key::kAlt0) {
        ServeCommonKey(scanCode);
        return AfterSysopKey::waitOn;
    }
    // The rest act (or not, like the cursor keys) and hand the door a key.
    ServeCommonKey(scanCode);
    return AfterSysopKey::giveKey;
}

bool ServeChatSysopKey(std::uint8_t scanCode) {
    if (scanCode == key::kF1) {
        return true;
    }
    if (scanCode == key::kAltS) {
        Flip(dropRecord.statusFlagS);
        return false;
    }
    ServeCommonKey(scanCode);
    return false;
}

void ToggleStatusRows() {
    platform::TextScreen& screen = platform::LocalScreen();
    const int column = screen.CursorColumn();
    const int row = screen.CursorRow();
    // A position outside the new window is not applied.
    if (dropRecord.statusLineOn != 0) {
        dropRecord.statusLineOn = 0;
        State().linesSincePause = 0;
        ClearStatusLines();
        screen.MoveCursor(column, row + 2);
    } else {
        dropRecord.statusLineOn = 1;
        State().linesSincePause = 2;
        DrawStatusLine();
        screen.MoveCursor(column, row - 2);
    }
}

void NextInformationPage() {
    SessionState& state = State();
    if (state.statusCycle > kLastCycleStep) {
        state.statusCycle = 0;
        state.statusPage = 1;
    } else {
        state.statusPage = static_cast<std::uint8_t>(state.statusCycle + kFirstInformationPage);
    }
    DrawStatusLine();
    ++state.statusCycle;
}

void ToggleCapture() {
    Flip(dropRecord.captureOn);
    if (dropRecord.captureOn != 0) {
        OpenCaptureFile();
    } else {
        CloseCaptureFile();
    }
}

void SwitchEmulation() {
    dropRecord.emulation = UpperCase(Text(dropRecord.emulation)) == "ANS" ? "ASC" : "ANS";
}

void AdjustTime(std::int32_t seconds) {
    SessionState& state = State();
    state.timeLeftAtStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{state.timeLeftAtStart} + seconds, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
    CheckTimeLeft();
    DrawStatusLine();
}
