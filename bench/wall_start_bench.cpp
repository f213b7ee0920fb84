// How soon a caller sees the wall and what a door costs while it waits: the
// built door is started on a board with a full wall and a pty as COM1; the
// time runs from the start of the process to the first byte of the wall
// screen on the line, and the door's peak memory is read at its first prompt.
// The door is build/skriblet beside this program's folder, or SKRIBLET.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/door_bench_board.h"
#include "wall/wall_entry.h"

namespace {

namespace fs = std::filesystem;
using door_bench::DoorProgram;
using door_bench::ReadUntil;
using Clock = std::chrono::steady_clock;

// A board for node 1 with a caller on a line and a wall of 15 rows.
struct Board : door_bench::Board {
    Board() : door_bench::Board(1) {
        std::ofstream wall(root / "door" / "SKRIBLET.DAT", std::ios::binary);
        for (int k = 0; k < 15; ++k) {
            WallEntry entry;
            entry.HandleColour = "@X0F@X0C";
            entry.Handle = "caller " + std::to_string(k);
            entry.CommentColour = "@X0F@X0B";
            entry.Comment = std::string(61, static_cast<char>('a' + k));
            const WallRecordBytes bytes = EncodeWallEntry(entry);
            wall.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
};

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

void StartToWallScreen(benchmark::State& state) {
    const Board board;
    double peak = 0;
    for (auto _ : state) {
        int master = -1;
        int slave = -1;
        if (!door_bench::OpenRawLine(master, slave)) {
            state.SkipWithError("no pty");
            return;
        }
        const auto start = Clock::now();
        const pid_t pid = door_bench::StartDoor(board, slave);
        std::string seen;
        // The wall screen opens with its clear-screen sequence: its ESC is the first byte.
        const bool firstByte = ReadUntil(master, "\x1b", seen, 10000) && seen.front() == '\x1b';
        const auto firstByteAt = Clock::now();
        const bool prompt = ReadUntil(master, "Something Vital ", seen, 10000) &&
                            ReadUntil(master, "? ", seen, 10000);
        if (prompt) {
            peak = static_cast<double>(PeakKilobytes(pid));
        }
        if (::write(master, "n\r", 2) != 2) {
            ::kill(pid, SIGTERM);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(slave);
        ::close(master);
        if (!firstByte || !prompt) {
            state.SkipWithError(("the door showed no wall: " + DoorProgram()).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(firstByteAt - start).count());
    }
    state.counters["peak_kB_at_prompt"] = peak;
}

BENCHMARK(StartToWallScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
