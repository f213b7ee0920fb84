#pragma once

// The door kit's start-up: the first kit call of a door. It checks the
// environment and the command line, allocates the session, reads the board's
// files for the node, sets the session's starting state, opens the port and
// the capture file and draws the sysop's status rows. An unusable environment
// or command line ends the program with three lines on the local console and
// exit code 1; nothing is returned to the door.

#include <functional>
#include <span>
#include <string_view>

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::door {

// words: the command-line words after the program's name; the first is the
// node number (1 to 225), the second optionally QUICK (any letter case).
// A command line of another board's drop file (-D <dropfile> ...) starts the
// session from that file instead.
void DoorStartup(output::Door& door, std::span<const std::string_view> words);

// Start-up once the records' source is known, for both command lines: takes
// over the console, allocates the session, lets readRecords fill the records
// and the string table, sets the starting state, opens the port and the
// capture file and draws the status rows.
void OpenDoorSession(output::Door& door, const std::function<void()>& readRecords);

// The three messages start-up can fail with (without the leading "■ ").
inline constexpr std::string_view kNoEnvironmentMessage =
    "Set enviromentstring (e.g. SET DESIRE=C:\\DESIRE)";
inline constexpr std::string_view kNoNodeNumberMessage =
    "Nodenumber expected on Commandline [1-225]";

}  // namespace kit::door
