#pragma once

// The session of a call another board describes in its drop file: the same
// configuration and drop record the board's own files give, made from what
// the drop file says over the door's defaults. The defaults are a template
// of the configuration in the door's directory, in the board tool's
// "field = value" form, over built-in values that keep every file of the
// door in its own directory.

#include <optional>
#include <string>
#include <string_view>

#include "kit/session/board_records.h"
#include "kit/session/drop_file_caller.h"

namespace kit::session {

// The directory the board starts the door in.
inline constexpr std::string_view kDoorDirectory = ".";
// The configuration template's name in the door's directory.
inline constexpr std::string_view kConfigTemplateName = "CONFIG.TXT";

// The built-in configuration: every directory the door's, a FOSSIL port 1
// with 8 data bits, no parity and one stop bit, white on blue status rows
// with the caller's name in yellow, a 25-row screen; no modem commands.
BoardConfig BuiltInBoardConfig();

struct ConfigTemplate {
    BoardConfig config;
    std::optional<std::string> problem;  // "<name> line 3: field: what is wrong"
};

// The template's text (named name in the message) over the built-in values.
ConfigTemplate ReadConfigTemplate(std::string_view name, std::string_view text);

// What the command line adds to the drop file.
struct DropFileOverrides {
    std::optional<int> nodeNumber;  // -N
    std::optional<int> lineHandle;  // -H
    bool handleIsSocket = false;    // the -H descriptor is a socket: a telnet caller
    std::string connectTo;          // -C: the line the door connects to ("connect:host:23")
};

struct ForeignSession {
    BoardConfig config;
    DropRecord drop;
    // What DESIRE_COM<config.portNumber> is to be unless the sysop named it:
    // the descriptor the board handed over ("telnet:fd:3") or the board to
    // connect to; empty for a port the door opens itself and for a local session.
    std::string portTransport;
};

// The session of caller over base. portNamed: DESIRE_COMn of the port a
// local or handed-over line would use is set, which puts a caller the drop
// file calls local on that line. logonTime: now, since the drop file's time
// left counts from the door's start.
ForeignSession BuildForeignSession(const DropFileCaller& caller, const BoardConfig& base,
                                   const DropFileOverrides& overrides, bool portNamed,
                                   std::string_view logonTime);

// The port a local or handed-over line uses: the base's, when it is 1 to 8, else 1.
int SessionPort(const BoardConfig& base);

}  // namespace kit::session
