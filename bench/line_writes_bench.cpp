// How many write calls one wall screen costs on the caller's line: the built
// door on a board with a full wall, through each driver, with the caller on a
// pty named as COM1, on the door's stdio (a pty), and on a loopback telnet
// socket handed over as telnet:fd:N. The door runs under strace, which logs
// each write, writev, sendto and sendmsg on the line's descriptor until the first
// prompt has arrived; the figures are those calls and the bytes they carried.
// Needs strace; the door is build/skriblet beside this program's folder, or
// SKRIBLET.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/door_bench_board.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

using door_bench::ReadUntil;

enum class Line { kPty, kStdio, kTelnet };

// The children of process pid.
std::vector<pid_t> Children(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) {
        children.push_back(child);
    }
    return children;
}

struct Count {
    int writes = 0;
    long bytes = 0;
};

// The write calls on descriptor fd in strace's log (-y shows it as fd<...>;
// a short call's result is padded to a column).
Count LineWrites(const std::string& log, int fd) {
    const std::regex call("^\\d+ +(write|writev|sendto|sendmsg)\\(" + std::to_string(fd) +
                          "<[^\\n]*\\) += (\\d+)$");
    Count count;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, call)) {
            ++count.writes;
            count.bytes += std::stol(match[2]);
        }
    }
    return count;
}

void WallScreenWrites(benchmark::State& state, Line kind) {
    const door_bench::FullWallBoard board(static_cast<std::uint8_t>(state.range(0)));
    const std::string log = (board.root / "strace.log").string();
    const std::vector<std::string> strace = {
        "strace", "-f", "-qq", "-y", "-s", "0", "-e", "trace=write,writev,sendto,sendmsg",
        "-o",     log};
    Count count;
    for (auto _ : state) {
        int master = -1;
        int slave = -1;
        int callerSocket = -1;
        int doorSocket = -1;
        pid_t pid = -1;
        int doorFd = -1;
        if (kind == Line::kTelnet) {
            if (!door_bench::LoopbackPair(doorSocket, callerSocket)) {
                state.SkipWithError("no loopback socket");
                return;
            }
            pid = door_bench::StartDoorWith(board, "telnet:fd:" + std::to_string(doorSocket), -1,
                                            strace);
            ::close(doorSocket);
            doorFd = doorSocket;
        } else {
            if (!door_bench::OpenRawLine(master, slave)) {
                state.SkipWithError("no pty");
                return;
            }
            if (kind == Line::kPty) {
                pid = door_bench::StartDoorWith(board, ::ttyname(slave), -1, strace);
            } else {
                pid = door_bench::StartDoorWith(board, "stdio", slave, strace);
            }
        }
        const int callerEnd = kind == Line::kTelnet ? callerSocket : master;
        std::string seen;
        const bool prompt = ReadUntil(callerEnd, "Something Vital ", seen, 20000) &&
                            ReadUntil(callerEnd, "? ", seen, 20000);
        // strace blocks fatal signals while it logs to a file: the door is
        // killed, so nothing after the prompt is counted, and strace ends
        // with its log complete.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // strace logs the last call
        for (const pid_t child : Children(pid)) {
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const int fd : {master, slave, callerSocket}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!prompt) {
            state.SkipWithError("no prompt: is strace installed, and the door built?");
            return;
        }
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        const std::string calls = text.str();
        if (kind != Line::kTelnet) {
            // The door writes to the tty through a descriptor it opened
            // itself (by the tty's name, or again from stdout's): strace
            // names the one its writes go to.
            static const std::regex opened("(?:write|writev)\\((\\d+)</dev/pts/");
            std::smatch found;
            doorFd = std::regex_search(calls, found, opened) ? std::stoi(found[1]) : -1;
        }
        count = LineWrites(calls, doorFd);
        state.counters["screen_bytes_seen"] = static_cast<double>(seen.size());
    }
    state.counters["write_calls"] = count.writes;
    state.counters["bytes_written"] = static_cast<double>(count.bytes);
}

// portDriver 1: the FOSSIL driver, 2: the UART driver.
BENCHMARK_CAPTURE(WallScreenWrites, Pty, Line::kPty)->Arg(1)->Arg(2)->Iterations(1);
BENCHMARK_CAPTURE(WallScreenWrites, Stdio, Line::kStdio)->Arg(1)->Arg(2)->Iterations(1);
BENCHMARK_CAPTURE(WallScreenWrites, Telnet, Line::kTelnet)->Arg(1)->Arg(2)->Iterations(1);

}  // namespace
