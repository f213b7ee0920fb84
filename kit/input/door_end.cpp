#include "kit/input/door_end.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "kit/comm/port.h"
#include "kit/output/door.h"
#include "kit/output/screen_save.h"
#include "kit/session/board_files.h"
#include "kit/session/board_records.h"
#include "kit/session/capture_file.h"
#include "kit/session/closing_lines.h"
#include "kit/session/record_codec.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/process/end_signals.h"
#include "platform/process/program_exit.h"
#include "platform/screen/console_tty.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"

namespace kit::input {

namespace {

constexpr std::uint8_t kEndedAsZero = 27;
constexpr std::uint8_t kHangUpAndTakeOffHook = 99;
constexpr std::uint8_t kCallerStaysOnLine = 100;
// What DoorCheckEndSignal's ends give the board.
constexpr std::uint8_t kEndedBySignal = 0;

void ReleaseSession(output::Door& door) {
    if (door.session.record) {
        door.session.record->stringBlock1.reset();
        door.session.record->stringBlock2.reset();
        door.session.record->stringBlock3.reset();
        door.session.record->stringBlock4.reset();
        door.session.record->state.reset();
    }
    door.console.screenSave.reset();
    door.session.record.reset();
}

void SendModemCommand(output::Door& door, const Text& command, std::string_view carriageReturns) {
    Text text = command;
    text.Append(carriageReturns);
    PortSendText(door.line, text);
}

// The node record of an idle node, built from the session when the signal
// handler asks for it.
class IdleNodeRecord final : public platform::process::LastWord {
  public:
    explicit IdleNodeRecord(session::Session& session) : session_(session) {}
    std::size_t Fill(std::span<std::uint8_t> buffer) const override {
        if (buffer.size() < session::NodeRecord::recordSize) {
            return 0;
        }
        BuildNodeStatus(session_, 0, Text(), buffer.first<session::NodeRecord::recordSize>());
        return session::NodeRecord::recordSize;
    }

  private:
    session::Session& session_;
};

}  // namespace

std::string ErrorCodeMessage(std::uint8_t code) {
    const std::string number = text::IntToText(code, 0).str();
    switch (code) {
        case 2:
            return session::BulletLine("BBS closed with error: (" + number + ") file not found.");
        case 3:
            return session::BulletLine("BBS closed with error: (" + number + ") path not found.");
        case 5:
            return session::BulletLine("BBS closed with error: (" + number + ") access denied.");
        case 11:
            return session::BulletLine("Stringtable STRSx.x invalid! ");
        case 12:
            return session::BulletLine("Use CONV.EXE to convert STR.TXT to STRSx.x !");
        case 13:
            return session::BulletLine("Error creating directory! ");
        default:
            return session::BulletLine("BBS closed with error: " + number);
    }
}

void DoorShutdown(output::Door& door) {
    if (door.session.drop.captureOn != 0) {
        CloseCaptureFile(door.session);
    }
    ReleaseSession(door);
    PortClose(door.line);
}

void DoorErrorExit(output::Door& door, std::uint8_t code, const Text& reason,
                   bool sendHangupCommand) {
    // A second end met on the way out (a signal, a nested wait) only ends the program.
    const int exitCode = code;
    if (door.console.ending) {
        platform::process::EndProgram(exitCode);
    }
    door.console.ending = true;

    std::uint8_t working = code == kEndedAsZero ? 0 : code;
    const std::optional<std::string> nodeRecordFailure = WriteNodeStatus(door.session, 0, Text());

    if (door.session.config.baudRate != 0) {
        if (sendHangupCommand || working == kHangUpAndTakeOffHook) {
            SendModemCommand(door, door.session.config.hangupCommand, "\r\r");
            PortHangup(door.line);
        } else if (working == kCallerStaysOnLine) {
            working = 0;
        } else {
            PortHangup(door.line);
        }
        if (working == kHangUpAndTakeOffHook) {
            SendModemCommand(door, door.session.config.offhookCommand, "\r");
            working = 0;
        }
    }
    // File errors are never left pending here: each one was reported where it happened.

    door.session.screen.SetMode(25, false);
    session::WriteClosingLine(door.session.screen, session::kCreditLine);
    session::WriteClosingLine(door.session.screen, session::RuleLine());
    session::WriteClosingLine(door.session.screen, session::BulletLine("Closing Comport."));
    if (nodeRecordFailure) {
        session::WriteClosingLine(door.session.screen, session::BulletLine(*nodeRecordFailure));
    }

    PortFlush(door.line);
    PortClose(door.line);

    if (door.session.drop.captureOn != 0) {
        CloseCaptureFile(door.session);
    }
    ReleaseSession(door);
    RestoreBreakHandlers(door);

    if (!reason.empty()) {
        session::WriteClosingLine(door.session.screen, session::BulletLine(reason.view()));
    }
    if (working != 0) {
        session::WriteClosingLine(door.session.screen, ErrorCodeMessage(working));
    }
    platform::process::EndProgram(exitCode);
}

void RestoreBreakHandlers(output::Door& door) {
    door.localConsole.Close();
    platform::process::ReleaseEndSignals();
}

void DoorCheckEndSignal(output::Door& door) {
    const int endSignal = platform::process::PendingEndSignal();
    if (endSignal == 0) {
        return;
    }
    if (endSignal == platform::process::kHangupSignal && PortInUse(door.line) &&
        !platform::screen::StdioBelongsToCaller()) {
        // The door's terminal hung up, and the caller is not on it: the
        // sysop's console is gone, the caller's session goes on without it.
        // The terminal is given back now, not when the door ends.
        platform::process::DismissEndSignal(platform::process::kHangupSignal);
        door.localConsole.Close();
        return;
    }
    DoorErrorExit(door, kEndedBySignal,
                  endSignal == platform::process::kHangupSignal ? Text("Lost carrier")
                                                                : Text("Forced logoff"),
                  true);
}

void DoorEndIfSignalledEarly() {
    if (platform::process::PendingEndSignal() != 0) {
        platform::process::EndProgram(kEndedBySignal);
    }
}

void DoorPrepareLastWord(output::Door& door) {
    door.console.lastWord = std::make_unique<IdleNodeRecord>(door.session);
    platform::process::SetLastWordFile(
        door.session.config.nodeDir.str() + "\\NODE." + NodeExtension(door.session),
        door.console.lastWord.get());
}

}  // namespace kit::input
