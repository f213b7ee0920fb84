#include "kit/door/door_startup.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/comm/port.h"
#include "kit/door/drop_file_command.h"
#include "kit/door/drop_file_startup.h"
#include "kit/input/door_end.h"
#include "kit/input/key_input.h"
#include "kit/output/door.h"
#include "kit/output/local_terminal.h"
#include "kit/output/screen_mode.h"
#include "kit/session/board_files.h"
#include "kit/session/capture_file.h"
#include "kit/session/clock_text.h"
#include "kit/session/closing_lines.h"
#include "kit/session/local_window.h"
#include "kit/session/session.h"
#include "kit/session/status_line.h"
#include "kit/session/string_table.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/environment.h"
#include "platform/process/end_signals.h"
#include "platform/process/program_exit.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"

namespace kit::door {

namespace {

constexpr int kStartupFailureCode = 1;
constexpr std::uint16_t kNoClockMinute = 65535;

[[noreturn]] void FailStartup(output::Door& door, std::string_view message) {
    platform::screen::TextScreen& screen = door.session.screen;
    screen.SetAttribute(platform::screen::kNormalAttribute);
    screen.ClearWindow(platform::screen::kNormalAttribute);
    session::WriteClosingLine(door.session.screen, session::kCreditLine);
    session::WriteClosingLine(door.session.screen, session::RuleLine());
    session::WriteClosingLine(door.session.screen, session::BulletLine(message));
    platform::process::EndProgram(kStartupFailureCode);
}

// The directory without one trailing backslash. Kept as a plain string, so a
// long value is never cut into the name of some other file.
std::string WithoutTrailingBackslash(std::string directory) {
    if (!directory.empty() && directory.back() == '\\') {
        directory.pop_back();
    }
    return directory;
}

void AllocateSession(output::Door& door) {
    door.session.record = std::make_unique<session::DoorSession>();
    door.session.record->mciList.clear();
    door.session.record->state = std::make_unique<session::SessionState>();
    door.session.record->stringBlock1 = std::make_unique<session::StringTableBlock<50>>();
    door.session.record->stringBlock2 = std::make_unique<session::StringTableBlock<49>>();
    door.session.record->stringBlock3 = std::make_unique<session::StringTableBlock<51>>();
    door.session.record->stringBlock4 = std::make_unique<session::StringTableBlock<50>>();
}

void SetStartingState(output::Door& door) {
    session::SessionState& state = *door.session.record->state;
    state.nodeNumber = door.session.drop.nodeNumber;
    state.timeWarned = 0;
    state.nextEvent = session::EventRecord{};
    state.nextEvent.time = "00:00";
    state.nextEvent.flags = 1;
    state.lastEvent = session::EventRecord{};
    state.lastEvent.time = "xx:xx";
    state.localRows = door.session.config.screen25 != 0 ? 25 : 50;
    state.linesSincePause = 1;
    state.statusPage = 1;
    state.forceLogoff = 0;
    state.pageMode = 0;
    state.stopListing = 0;
    state.displayStop = 0;
    state.lastActivity = session::TimeText(door.session);
    state.statusCycle = 0;
    state.lastMinute = kNoClockMinute;
    state.screenBlanked = 0;
    state.warningTail.Clear();
    state.timeLeftAtStart = door.session.drop.timeLeft;
    if (door.session.config.baudRate == 0) {
        door.session.drop.localMode = 1;  // no modem: whatever the drop file said
    }
}

}  // namespace

void DoorStartup(output::Door& door, std::span<const std::string_view> words) {
    platform::process::CatchEndSignals();
    ResetTerminalState(door);
    if (IsDropFileCommandLine(words)) {
        DoorStartupFromDropFile(door, words);
        return;
    }

    const std::string desire = platform::dos::EnvironmentValue("DESIRE");
    if (desire.empty()) {
        FailStartup(door, kNoEnvironmentMessage);
    }

    const std::string_view nodeWord = words.empty() ? std::string_view() : words[0];
    // The value is held in 8 bits: 257 passes as node 1.
    const auto node = static_cast<std::uint8_t>(TextToInt(Text(nodeWord)));
    if (nodeWord.empty() || node < 1 || node > 225) {
        FailStartup(door, kNoNodeNumberMessage);
    }

    // The configuration is looked for under the node word exactly as typed.
    if (!platform::dos::FileExists(desire + "\\CONFIG." + std::string(nodeWord))) {
        FailStartup(door, WithoutTrailingBackslash(desire) + "\\CONFIG." + std::string(nodeWord) +
                              " does not exist!");
    }

    door.session.nodeNumber = node;
    door.session.quickMode = words.size() > 1 && UpperCase(Text(words[1])) == "QUICK";

    OpenDoorSession(door, [&door] {
        ReadBoardConfig(door.session);
        ReadDropFile(door.session);
        if (!door.session.quickMode) {
            LoadStringTable(door.session);
        }
    });
}

void OpenDoorSession(output::Door& door, const std::function<void()>& readRecords) {
    // The end signals are caught before anything else (DoorStartup's first
    // step), so none ends the door unanswered; one that came before the
    // session is there ends it quietly, before the sysop's terminal is taken.
    platform::process::CatchEndSignals();
    input::DoorEndIfSignalledEarly();
    door.localConsole.Attach(platform::screen::OpenProcessConsole());
    door.console.localScreenWatched = !door.localConsole.Headless();
    AllocateSession(door);
    input::InstallKeyInput(door);

    readRecords();
    SetStartingState(door);
    input::DoorPrepareLastWord(door);

    PortOpen(door.line);
    if (door.session.drop.captureOn != 0) {
        OpenCaptureFile(door.session);
    }

    // The board leaves the local screen in the mode its configuration names.
    SetScreenMode(door);
    platform::screen::TextScreen& screen = door.session.screen;
    // A 50-row layout that the sysop's terminal (or, without one, the screen)
    // cannot show runs in 25 rows, the screen too.
    const int shownRows = door.localConsole.TerminalRows().value_or(screen.Rows());
    if (door.session.record->state->localRows > shownRows + 1) {
        door.session.record->state->localRows = 25;
        door.session.config.screen25 = 1;
        door.session.config.screen50 = 0;
        SetScreenMode(door);
    }
    // The local cursor as start-up found it, 1-based (before the status rows).
    const int startColumn = screen.CursorColumn();
    const int startRow = screen.CursorRow();
    DrawStatusLine(door.session);

    SetLocalTextWindow(door.session);
    // Back where the cursor was, counted in the window; a row above the
    // window leaves it where the status rows put it.
    const int windowRow = startRow - (FirstWindowRow(door.session) - 1);
    if (windowRow >= 1) {
        screen.MoveCursor(startColumn, windowRow);
    }

    // An end signal that came while starting ends the session before the door begins.
    input::DoorCheckEndSignal(door);
}

}  // namespace kit::door
