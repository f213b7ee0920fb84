#pragma once

// The command line of a door started from another board's drop file:
//   -D <dropfile> [-N <node>] [-H <handle> | -C [telnet:]<host>:<port>] [QUICK]
// in any order, each option's value as the next word or joined to it (-D/x,
// -N7), the option letters in either case. The board's own command line,
// "<node> [QUICK]", is left to the start-up it always had.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit::door {

struct DropFileCommand {
    std::string dropFile;
    std::optional<int> nodeNumber;
    std::optional<int> lineHandle;
    // -C: the line to connect to, as DESIRE_COMn names it
    // ("connect:127.0.0.1:2323", "telnet-connect:[::1]:23+utf8").
    std::optional<std::string> connectTo;
    bool quick = false;
};

// True for a command line of this form: its first word is an option, or it
// begins with QUICK and goes on with one. Every other command line is the
// board's own.
bool IsDropFileCommandLine(std::span<const std::string_view> words);

struct DropFileCommandReading {
    DropFileCommand command;
    std::optional<std::string> problem;  // what is wrong, for the line above the usage
};

DropFileCommandReading ReadDropFileCommand(std::span<const std::string_view> words);

// The usage lines shown after a problem.
inline constexpr std::string_view kDropFileUsage[] = {
    "usage: skriblet <node> [QUICK]   (the board's own files, DESIRE set)",
    "       skriblet -D <dropfile> [-N <node>] [-H <handle>|-C <host:port>] [QUICK]",
    "  <dropfile>  DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT",
    "  -N <node>   the node number, 1 to 225, where the drop file has none",
    "  -H <handle> the caller's socket or line descriptor, over the drop file's",
    "  -C <host:port>  connect to the board for the caller, plain bytes",
    "                  (-C telnet:<host:port> for telnet; +utf8 for UTF-8)",
};

}  // namespace kit::door
