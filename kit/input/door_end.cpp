#include "kit/input/door_end.h"

#include <array>
#include <span>

#include "kit/comm/port.h"
#include "kit/output/screen_save.h"
#include "kit/session/board_files.h"
#include "kit/session/board_records.h"
#include "kit/session/capture_file.h"
#include "kit/session/closing_lines.h"
#include "kit/session/record_codec.h"
#include "kit/session/session_data.h"
#include "kit/text/text_functions.h"
#include "platform/process/end_signals.h"
#include "platform/process/program_exit.h"
#include "platform/screen/console_tty.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"

namespace {

constexpr std::uint8_t kEndedAsZero = 27;
constexpr std::uint8_t kHangUpAndTakeOffHook = 99;
constexpr std::uint8_t kCallerStaysOnLine = 100;

void ReleaseSession() {
    if (Session) {
        Session->stringBlock1.reset();
        Session->stringBlock2.reset();
        Session->stringBlock3.reset();
        Session->stringBlock4.reset();
        Session->state.reset();
    }
    screenSaveSlot.reset();
    Session.reset();
}

void SendModemCommand(const Text& command, std::string_view carriageReturns) {
    Text text = command;
    text.Append(carriageReturns);
    PortSendText(text);
}

// The node record as WriteNodeStatus(0, empty) leaves it; it also runs
// inside a signal handler.
std::size_t IdleNodeRecord(std::span<std::uint8_t> buffer) {
    if (buffer.size() < NodeRecord::recordSize) {
        return 0;
    }
    BuildNodeStatus(0, Text(), buffer.first<NodeRecord::recordSize>());
    return NodeRecord::recordSize;
}

}  // namespace

std::string ErrorCodeMessage(std::uint8_t code) {
    const std::string number = IntToText(code, 0).str();
    switch (code) {
        case 2:
            return BulletLine("BBS closed with error: (" + number + ") file not found.");
        case 3:
            return BulletLine("BBS closed with error: (" + number + ") path not found.");
        case 5:
            return BulletLine("BBS closed with error: (" + number + ") access denied.");
        case 11:
            return BulletLine("Stringtable STRSx.x invalid! ");
        case 12:
            return BulletLine("Use CONV.EXE to convert STR.TXT to STRSx.x !");
        case 13:
            return BulletLine("Error creating directory! ");
        default:
            return BulletLine("BBS closed with error: " + number);
    }
}

void DoorShutdown() {
    if (dropRecord.captureOn != 0) {
        CloseCaptureFile();
    }
    ReleaseSession();
    PortClose();
}

void DoorErrorExit(std::uint8_t code, const Text& reason, bool sendHangupCommand) {
    // A second end met on the way out (a signal, a nested wait) only ends the program.
    static bool ending = false;
    const int exitCode = code;
    if (ending) {
        platform::EndProgram(exitCode);
    }
    ending = true;

    std::uint8_t working = code == kEndedAsZero ? 0 : code;
    WriteNodeStatus(0, Text());

    if (boardConfig.baudRate != 0) {
        if (sendHangupCommand || working == kHangUpAndTakeOffHook) {
            SendModemCommand(boardConfig.hangupCommand, "\r\r");
            PortHangup();
        } else if (working == kCallerStaysOnLine) {
            working = 0;
        } else {
            PortHangup();
        }
        if (working == kHangUpAndTakeOffHook) {
            SendModemCommand(boardConfig.offhookCommand, "\r");
            working = 0;
        }
    }
    // File errors are never left pending here: each one was reported where it happened.

    platform::LocalScreen().SetMode(25, false);
    WriteClosingLine(kCreditLine);
    WriteClosingLine(RuleLine());
    WriteClosingLine(BulletLine("Closing Comport."));

    PortFlush();
    PortClose();

    if (dropRecord.captureOn != 0) {
        CloseCaptureFile();
    }
    ReleaseSession();
    RestoreBreakHandlers();

    if (!reason.empty()) {
        WriteClosingLine(BulletLine(reason.view()));
    }
    if (working != 0) {
        WriteClosingLine(ErrorCodeMessage(working));
    }
    platform::EndProgram(exitCode);
}

void RestoreBreakHandlers() {
    platform::Console().Close();
    platform::ReleaseEndSignals();
}

void DoorCheckEndSignal() {
    const int endSignal = platform::PendingEndSignal();
    if (endSignal == 0) {
        return;
    }
    if (endSignal == platform::kHangupSignal && PortInUse() && !platform::StdioBelongsToCaller()) {
        // The door's terminal hung up, and the caller is not on it: the
        // sysop's console is gone, the caller's session goes on without it.
        platform::DismissEndSignal(platform::kHangupSignal);
        return;
    }
    DoorErrorExit(
        0, endSignal == platform::kHangupSignal ? Text("Lost carrier") : Text("Forced logoff"),
        true);
}

void DoorPrepareLastWord() {
    platform::SetLastWordFile(boardConfig.nodeDir.str() + "\\NODE." + NodeExtension(),
                              IdleNodeRecord);
}
