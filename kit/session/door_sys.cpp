#include "kit/session/door_sys.h"

#include "kit/text/text_functions.h"

namespace kit::session {

namespace {

void ReadGraphics(DropFieldReader& fields, DropFileCaller& caller) {
    const std::string text = fields.Text(20, "graphics mode");
    const Text mode = UpperCase(Text(text));
    if (fields.problem()) {
        return;
    }
    if (mode != "GR" && mode != "NG" && mode != "7E") {
        fields.Reject(20, "graphics mode " + QuotedValue(text) + " is not GR, NG or 7E");
        return;
    }
    caller.ansi = mode == "GR";
}

}  // namespace

DropFileReading ReadDoorSys(const DropFileLines& lines) {
    DropFieldReader fields(lines);
    DropFileCaller caller;
    ReadCommPort(fields, 1, "COM0: to COM8:", caller);
    caller.baudRate = fields.NumberIn(2, "line speed", 0, kFastestLine);
    caller.nodeNumber = fields.NumberIn(4, "node number", 1, 225);
    caller.realName = fields.Text(10, "full name");
    caller.userLocation = fields.Text(11, "calling from");
    caller.phone = fields.Text(12, "home phone");
    caller.userPassword = fields.Text(14, "password");
    caller.securityLevel = fields.NumberIn(15, "security level", 0, 65535);
    caller.calls = fields.NumberIn(16, "times on", 0, kMostCount);
    caller.lastDateOn = fields.Text(17, "last date called");
    caller.timeLeftSeconds = fields.NumberIn(18, "seconds left", 0, kMostSeconds);
    fields.NumberIn(19, "minutes left", 0, kMostMinutes);
    ReadGraphics(fields, caller);
    caller.screenLines = fields.NumberIn(21, "page length", 0, 255);
    caller.uploadFiles = fields.NumberIn(28, "uploads", 0, kMostCount);
    caller.downloadFiles = fields.NumberIn(29, "downloads", 0, kMostCount);
    caller.sysopName = fields.Text(35, "sysop's name");
    caller.userName = fields.Text(36, "alias");
    caller.uploadKilobytes = fields.NumberIn(48, "kilobytes uploaded", 0, kMostCount);
    caller.downloadKilobytes = fields.NumberIn(49, "kilobytes downloaded", 0, kMostCount);
    caller.msgLeft = fields.NumberIn(52, "messages left", 0, kMostCount);
    if (caller.userName.empty()) {
        caller.userName = caller.realName;
    }
    return Finish(fields, std::move(caller));
}

}  // namespace kit::session
