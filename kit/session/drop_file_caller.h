#pragma once

// What another board's drop file says about the call, in one shape for every
// format: the readers fill it, start-up turns it into the session's records.
// A value a format does not carry stays as it is here (empty, zero, or not set).

#include <cstdint>
#include <optional>
#include <string>

namespace kit::session {

// How the caller is connected, as the drop file says.
enum class DropLine {
    local,       // nobody on a line: the sysop is the caller
    port,        // serial port portNumber (1 = COM1)
    descriptor,  // a descriptor the board handed over (lineHandle)
};

struct DropFileCaller {
    std::string userName;  // the caller's handle, as the door shows and stores it
    std::string realName;
    std::string userLocation;
    std::string phone;
    std::string userPassword;
    std::string lastDateOn;
    std::int32_t securityLevel = 0;
    std::int32_t timeLeftSeconds = 0;
    bool ansi = false;
    std::optional<std::int32_t> screenLines;
    std::optional<std::int32_t> nodeNumber;
    std::int32_t calls = 0;
    std::int32_t uploadFiles = 0;
    std::int32_t downloadFiles = 0;
    std::int32_t uploadKilobytes = 0;
    std::int32_t downloadKilobytes = 0;
    std::int32_t msgLeft = 0;

    DropLine line = DropLine::local;
    std::int32_t portNumber = 0;   // DropLine::port
    std::int32_t lineHandle = -1;  // DropLine::descriptor
    bool telnet = false;           // the descriptor is a telnet client's socket
    std::int32_t baudRate = 0;
    std::optional<char> parity;
    std::optional<std::int32_t> dataBits;
    std::optional<std::int32_t> stopBits;

    std::string boardName;
    std::string sysopName;

    bool operator==(const DropFileCaller&) const = default;
};

}  // namespace kit::session
