#include "kit/session/door32_sys.h"

namespace kit::session {

namespace {

constexpr int kLocal = 0;
constexpr int kSerial = 1;
constexpr int kTelnet = 2;

}  // namespace

DropFileReading ReadDoor32Sys(const DropFileLines& lines) {
    DropFieldReader fields(lines);
    DropFileCaller caller;
    const std::string commType = fields.Text(1, "comm type");
    const std::optional<std::int32_t> type = WholeNumber(commType);
    if (!fields.problem() && (!type || *type < kLocal || *type > kTelnet)) {
        fields.Reject(
            1, "unknown comm type " + QuotedValue(commType) + " (0 local, 1 serial, 2 telnet)");
    }
    const std::int32_t handle = fields.Number(2, "comm handle");
    if (type == kSerial || type == kTelnet) {
        caller.line = DropLine::descriptor;
        caller.lineHandle = handle;
        // Checked at start-up, and only when the door uses it: boards that
        // pass the caller another way write -1 here.
        caller.telnet = type == kTelnet;
    }
    caller.baudRate = fields.NumberIn(3, "line speed", 0, kFastestLine);
    fields.Text(4, "board software");
    fields.Number(5, "user record number");
    caller.realName = fields.Text(6, "real name");
    caller.userName = fields.Text(7, "handle");
    caller.securityLevel = fields.NumberIn(8, "security level", 0, 65535);
    caller.timeLeftSeconds = fields.NumberIn(9, "time left", 0, kMostMinutes) * 60;
    caller.ansi = fields.NumberIn(10, "emulation", 0, 4) != 0;
    caller.nodeNumber = fields.NumberIn(11, "node number", 1, 225);
    if (caller.userName.empty()) {
        caller.userName = caller.realName;
    }
    return Finish(fields, std::move(caller));
}

}  // namespace kit::session
