#include "wall/door_help.h"

#include "version/program_version.h"

namespace wall {

namespace {

constexpr std::string_view kHelp =
    "usage: skriblet <node> [QUICK]\n"
    "       skriblet -D <dropfile> [-N <node>] [-H <handle>|-C <host:port>] [QUICK]\n"
    "       skriblet --help | --version\n"
    "\n"
    "The wall door: callers see the last 15 one-line contributions and may add\n"
    "one. The board starts it in the door's directory, which holds SKRIBLET.INI\n"
    "(settings), SKRIBLET.DAT (the wall) and SKRIBLET.XLD (callers kept out).\n"
    "\n"
    "arguments:\n"
    "  <node>    the node number, 1 to 225; CONFIG.<node> must be in $DESIRE\n"
    "  QUICK     any letter case: the string table is not loaded\n"
    "  -D <dropfile>  another board's drop file: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF\n"
    "            or CHAIN.TXT; no DESIRE needed, defaults from CONFIG.TXT in the\n"
    "            door's directory (the board tool's field = value form)\n"
    "  -N <node> the node number where the drop file has none\n"
    "  -H <handle>  the caller's socket or line descriptor, over the drop file's\n"
    "  -C <host:port>  connect to a board that listens for its door (plain bytes;\n"
    "            -C telnet:<host:port> for telnet, +utf8 for UTF-8)\n"
    "\n"
    "environment:\n"
    "  DESIRE           the board's home directory (required with <node>)\n"
    "  DESIRE_COMn      what serial port n is: a tty path (default /dev/ttyS<n-1>),\n"
    "                   stdio, fd:N, telnet:fd:N, telnet-listen:ADDR:PORT,\n"
    "                   connect:HOST:PORT or telnet-connect:HOST:PORT; a +utf8\n"
    "                   suffix for callers whose terminal speaks UTF-8\n"
    "  DESIRE_COMn_IRQ  the IRQ of port n's UART in place of the configured one\n"
    "  DESIRE_CONSOLE   the sysop's terminal (a tty path), or none\n"
    "  TERM             the type of the sysop's terminal\n"
    "\n"
    "exit codes:\n"
    "  0    the caller left the wall, hung up, ran out of time, idled out or lost\n"
    "       the line; the sysop hung up (Alt-H); a board event forced a logoff\n"
    "  1    start-up failed: no DESIRE, no node number or no CONFIG.<node>; a\n"
    "       bad option, or a drop file missing or malformed (one line says where)\n"
    "  100  the sysop ended the door (Alt-X) and the caller stays on line, or a\n"
    "       file was read past its end\n"
    "  2, 3, 5, 101, 203\n"
    "       a file not found, a path not found, access denied, a write that\n"
    "       failed, out of memory; one line on the console names the file\n";

}  // namespace

std::optional<std::string> HelpOrVersion(std::span<const std::string_view> words) {
    if (words.size() != 1) {
        return std::nullopt;
    }
    if (words[0] == "--help") {
        return std::string(kHelp);
    }
    if (words[0] == "--version") {
        return "skriblet " + std::string(kProgramVersion) + "\n";
    }
    return std::nullopt;
}

}  // namespace wall
