// How soon a caller sees the wall and what a door costs while it waits: the
// built door is started on a board with a full wall and a pty as COM1; the
// time runs from the start of the process to the first byte of the wall
// screen on the line, and the door's peak memory is read at its first prompt.
// ExecToFullWallScreen times the start to the whole first screen (its
// prompt's last byte) for each driver, beside a floor in the same run: cat
// writing the same bytes to the same kind of line in one write, and prints
// the door's median as a multiple of the floor's.
// The door is build/skriblet beside this program's folder, or SKRIBLET.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <algorithm>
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

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

namespace fs = std::filesystem;
using door_bench::DoorProgram;
using Clock = std::chrono::steady_clock;

using Board = door_bench::FullWallBoard;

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

// One start of the door on a fresh pty, from its exec to its answer "n" at
// the first prompt: the caller's end and when each part of the screen came.
class DoorRun {
  public:
    explicit DoorRun(const Board& board) {
        if (!door_bench::OpenRawLine(master_, slave_)) {
            return;
        }
        start_ = Clock::now();
        pid_ = door_bench::StartDoor(board, slave_);
    }
    ~DoorRun() {
        if (pid_ > 0) {
            if (::write(master_, "n\r", 2) != 2) {
                ::kill(pid_, SIGTERM);
            }
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        for (const int fd : {slave_, master_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    DoorRun(const DoorRun&) = delete;
    DoorRun& operator=(const DoorRun&) = delete;

    [[nodiscard]] bool Started() const { return pid_ > 0; }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // Reads until text came; false when it did not.
    bool ReadUntil(const std::string& text) {
        return door_bench::ReadUntil(master_, text, seen_, 10000);
    }
    bool ReadToThePrompt() { return ReadUntil("Something Vital ") && ReadUntil("? "); }
    [[nodiscard]] const std::string& Seen() const { return seen_; }
    [[nodiscard]] double SecondsSinceExec() const {
        return std::chrono::duration<double>(Clock::now() - start_).count();
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    Clock::time_point start_;
    std::string seen_;
};

void StartToWallScreen(benchmark::State& state) {
    const Board board(1);
    double peak = 0;
    for (auto _ : state) {
        double firstByte = 0;
        {
            DoorRun run(board);
            if (!run.Started()) {
                state.SkipWithError("no pty");
                return;
            }
            // The wall screen opens with its clear-screen sequence: its ESC is the first byte.
            const bool cleared = run.ReadUntil("\x1b") && run.Seen().front() == '\x1b';
            firstByte = run.SecondsSinceExec();
            if (!cleared || !run.ReadToThePrompt()) {
                state.SkipWithError(("the door showed no wall: " + DoorProgram()).c_str());
                return;
            }
            peak = static_cast<double>(PeakKilobytes(run.Pid()));
        }
        state.SetIterationTime(firstByte);
    }
    state.counters["peak_kB_at_prompt"] = peak;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Reads from fd until count bytes came; false when they did not within the time.
bool ReadBytes(int fd, std::size_t count, int timeoutMs) {
    std::string seen;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen.size() < count && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return seen.size() >= count;
}

// The floor: cat with the pty slave as stdout writes the screen in one write.
double FloorSeconds(const fs::path& screen, std::size_t size) {
    int master = -1;
    int slave = -1;
    if (!door_bench::OpenRawLine(master, slave)) {
        return -1;
    }
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, 1);
        ::execlp("cat", "cat", screen.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool all = ReadBytes(master, size, 10000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(slave);
    ::close(master);
    return all ? seconds : -1;
}

void ExecToFullWallScreen(benchmark::State& state) {
    const Board board(static_cast<std::uint8_t>(state.range(0)));
    const fs::path screen = board.root / "screen.bin";
    std::vector<double> door;
    std::vector<double> floor;
    for (auto _ : state) {
        double seconds = 0;
        std::string seen;
        {
            DoorRun run(board);
            if (!run.Started()) {
                state.SkipWithError("no pty");
                return;
            }
            if (!run.ReadToThePrompt()) {
                state.SkipWithError(("the door showed no wall: " + DoorProgram()).c_str());
                return;
            }
            seconds = run.SecondsSinceExec();
            seen = run.Seen();
        }
        std::ofstream(screen, std::ios::binary | std::ios::trunc) << seen;
        const double floorSeconds = FloorSeconds(screen, seen.size());
        if (floorSeconds < 0) {
            state.SkipWithError("cat did not write the screen");
            return;
        }
        door.push_back(seconds);
        floor.push_back(floorSeconds);
        state.SetIterationTime(seconds);
        state.counters["screen_bytes"] = static_cast<double>(seen.size());
    }
    state.counters["door_ms"] = 1000 * Median(door);
    state.counters["floor_ms"] = 1000 * Median(floor);
    state.counters["door_over_floor"] = Median(door) / Median(floor);
}

BENCHMARK(StartToWallScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// portDriver 1: the FOSSIL driver, 2: the UART driver.
BENCHMARK(ExecToFullWallScreen)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
