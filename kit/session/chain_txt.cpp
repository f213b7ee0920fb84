#include "kit/session/chain_txt.h"

#include "kit/text/text_functions.h"

namespace kit::session {

namespace {

bool IsLocalSpeed(std::string_view text) {
    return UpperCase(Text(text)) == "KB";
}

}  // namespace

DropFileReading ReadChainTxt(const DropFileLines& lines) {
    DropFieldReader fields(lines);
    DropFileCaller caller;
    fields.Number(1, "user number");
    caller.userName = fields.Text(2, "handle");
    caller.realName = fields.Text(3, "real name");
    caller.lastDateOn = fields.Text(8, "last date on");
    caller.screenLines = fields.NumberIn(10, "screen rows", 0, 255);
    caller.securityLevel = fields.NumberIn(11, "security level", 0, 65535);
    caller.ansi = fields.NumberIn(14, "ANSI", 0, 1) == 1;
    caller.timeLeftSeconds = fields.NumberIn(16, "seconds left", 0, kMostSeconds);
    const std::string speed = fields.Text(21, "line speed");
    const bool localCall = IsLocalSpeed(speed);
    if (!localCall && !fields.problem()) {
        const std::optional<std::int32_t> baud = WholeNumber(speed);
        if (!baud || *baud < 0 || *baud > kFastestLine) {
            fields.Reject(21, "line speed " + QuotedValue(speed) + " is not a number or KB");
        } else {
            caller.baudRate = *baud;
        }
    }
    caller.portNumber = fields.NumberIn(22, "comm port", 0, kMostPorts);
    caller.line = localCall || caller.portNumber == 0 ? DropLine::local : DropLine::port;
    caller.boardName = fields.Text(23, "board name");
    caller.sysopName = fields.Text(24, "sysop's name");
    caller.uploadKilobytes = fields.NumberIn(27, "kilobytes uploaded", 0, kMostCount);
    caller.uploadFiles = fields.NumberIn(28, "uploads", 0, kMostCount);
    caller.downloadKilobytes = fields.NumberIn(29, "kilobytes downloaded", 0, kMostCount);
    caller.downloadFiles = fields.NumberIn(30, "downloads", 0, kMostCount);
    fields.Text(31, "line format");
    if (caller.userName.empty()) {
        caller.userName = caller.realName;
    }
    return Finish(fields, std::move(caller));
}

}  // namespace kit::session
