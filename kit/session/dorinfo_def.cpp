#include "kit/session/dorinfo_def.h"

#include <cctype>

namespace kit::session {

namespace {

std::string JoinNames(const std::string& first, const std::string& last) {
    if (first.empty() || last.empty()) {
        return first + last;
    }
    return first + " " + last;
}

// "38400 BAUD,N,8,1"; the parts after the speed may be missing.
void ReadLineSettings(DropFieldReader& fields, DropFileCaller& caller) {
    const std::string text = fields.Text(5, "line settings");
    if (fields.problem()) {
        return;
    }
    const std::string_view settings(text);
    const std::size_t comma = settings.find(',');
    std::string_view speed = settings.substr(0, comma);
    const std::size_t word = speed.find_first_not_of(" 0123456789");
    if (word != std::string_view::npos) {
        speed = speed.substr(0, word);
    }
    const std::optional<std::int32_t> baud = WholeNumber(speed);
    if (!baud || *baud < 0 || *baud > kFastestLine) {
        fields.Reject(5, "line settings " + QuotedValue(text) + " do not begin with a speed");
        return;
    }
    caller.baudRate = *baud;
    if (comma == std::string_view::npos) {
        return;
    }
    std::string_view rest = settings.substr(comma + 1);
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t next = rest.find(',');
        part = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    if (!parts[0].empty()) {
        const char parity =
            static_cast<char>(std::toupper(static_cast<unsigned char>(parts[0][0])));
        if (parts[0].size() != 1 || (parity != 'N' && parity != 'O' && parity != 'E')) {
            fields.Reject(5, "parity " + QuotedValue(parts[0]) + " is not N, O or E");
            return;
        }
        caller.parity = parity;
    }
    const std::optional<std::int32_t> data = WholeNumber(parts[1]);
    if (!parts[1].empty() && (!data || *data < 5 || *data > 8)) {
        fields.Reject(5, "data bits " + QuotedValue(parts[1]) + " are not 5 to 8");
        return;
    }
    caller.dataBits = data;
    const std::optional<std::int32_t> stop = WholeNumber(parts[2]);
    if (!parts[2].empty() && (!stop || *stop < 1 || *stop > 2)) {
        fields.Reject(5, "stop bits " + QuotedValue(parts[2]) + " are not 1 or 2");
        return;
    }
    caller.stopBits = stop;
}

}  // namespace

DropFileReading ReadDorinfoDef(const DropFileLines& lines) {
    DropFieldReader fields(lines);
    DropFileCaller caller;
    caller.boardName = fields.Text(1, "board name");
    const std::string sysopFirst = fields.Text(2, "sysop's first name");
    const std::string sysopLast = fields.Text(3, "sysop's last name");
    caller.sysopName = JoinNames(sysopFirst, sysopLast);
    ReadCommPort(fields, 4, "COM0 to COM8", caller);
    ReadLineSettings(fields, caller);
    fields.Text(6, "network type");
    const std::string first = fields.Text(7, "caller's first name");
    const std::string last = fields.Text(8, "caller's last name");
    caller.userName = JoinNames(first, last);
    caller.realName = caller.userName;
    caller.userLocation = fields.Text(9, "where from");
    caller.ansi = fields.NumberIn(10, "graphics", 0, 9) != 0;
    caller.securityLevel = fields.NumberIn(11, "security level", 0, 65535);
    caller.timeLeftSeconds = fields.NumberIn(12, "minutes left", 0, kMostMinutes) * 60;
    return Finish(fields, std::move(caller));
}

}  // namespace kit::session
