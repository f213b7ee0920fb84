// What a door costs while it waits at a prompt, and how soon a caller sees
// the echo of a key: the built door is started on a board with a caller on a
// pty as COM1 and left at its first prompt. The idle figure is the CPU time
// the door's process used in 61 s of waiting (from /proc/<pid>/schedstat, in
// nanoseconds), as seconds and as a share of one core; the echo figure is the
// time from writing a key to the line until its echo arrives on it. The door
// is build/skriblet beside this program's folder, or SKRIBLET. ManyIdleNodes
// does the same for 225 doors on the UART driver at once, all their CPU time
// together.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/door_bench_board.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

namespace fs = std::filesystem;
using door_bench::Board;
using door_bench::DoorProgram;
using door_bench::ReadUntil;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kIdleSpan{61};  // a clock minute, and its wake, inside it
constexpr int kPromptTimeoutMs = 10000;

// Nanoseconds the process's threads have run on a CPU; -1 when the kernel does not say.
double CpuNanoseconds(pid_t pid) {
    double total = 0;
    bool any = false;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) {
            total += ns;
            any = true;
        }
    }
    return any ? total : -1;
}

// The door on its own pty line, started and left at its first prompt.
class DoorAtPrompt {
  public:
    explicit DoorAtPrompt(const Board& board) {
        if (!door_bench::OpenRawLine(master_, slave_)) {
            return;
        }
        pid_ = door_bench::StartDoor(board, slave_);
        std::string seen;
        atPrompt_ = ReadUntil(master_, "Something Vital ", seen, kPromptTimeoutMs) &&
                    ReadUntil(master_, "? ", seen, kPromptTimeoutMs);
    }
    ~DoorAtPrompt() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (slave_ >= 0) {
            ::close(slave_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    DoorAtPrompt(const DoorAtPrompt&) = delete;
    DoorAtPrompt& operator=(const DoorAtPrompt&) = delete;

    [[nodiscard]] bool atPrompt() const { return atPrompt_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int line() const { return master_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool atPrompt_ = false;
};

void IdleAtPrompt(benchmark::State& state) {
    const Board board(static_cast<std::uint8_t>(state.range(0)));
    double cpuSeconds = 0;
    for (auto _ : state) {
        const DoorAtPrompt door(board);
        if (!door.atPrompt()) {
            state.SkipWithError(("the door showed no prompt: " + DoorProgram()).c_str());
            return;
        }
        // The prompt's last bytes may still be on their way out: let the door settle.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double before = CpuNanoseconds(door.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(kIdleSpan);
        const double after = CpuNanoseconds(door.pid());
        const auto span = std::chrono::duration<double>(Clock::now() - start).count();
        if (before < 0 || after < 0) {
            state.SkipWithError("no /proc/<pid>/schedstat");
            return;
        }
        cpuSeconds = (after - before) / 1e9;
        state.SetIterationTime(span);
        state.counters["cpu_seconds"] = cpuSeconds;
        state.counters["percent_of_a_core"] = 100.0 * cpuSeconds / span;
    }
}

// Many doors at their prompts at once, each on a board and a pty of its own:
// what they cost together, as a share of one core.
void ManyIdleNodes(benchmark::State& state) {
    const auto nodes = static_cast<std::size_t>(state.range(1));
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<std::unique_ptr<DoorAtPrompt>> doors;
    for (std::size_t k = 0; k < nodes; ++k) {
        boards.push_back(std::make_unique<Board>(static_cast<std::uint8_t>(state.range(0))));
        doors.push_back(std::make_unique<DoorAtPrompt>(*boards.back()));
        if (!doors.back()->atPrompt()) {
            state.SkipWithError("a door showed no prompt");
            return;
        }
    }
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double before = 0;
        for (const auto& door : doors) {
            before += CpuNanoseconds(door->pid());
        }
        const auto start = Clock::now();
        std::this_thread::sleep_for(kIdleSpan);
        double after = 0;
        for (const auto& door : doors) {
            after += CpuNanoseconds(door->pid());
        }
        const auto span = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(span);
        state.counters["nodes"] = static_cast<double>(nodes);
        state.counters["cpu_seconds"] = (after - before) / 1e9;
        state.counters["percent_of_a_core"] = 100.0 * (after - before) / 1e9 / span;
    }
}

void KeyToEcho(benchmark::State& state) {
    const Board board(static_cast<std::uint8_t>(state.range(0)));
    const DoorAtPrompt door(board);
    if (!door.atPrompt()) {
        state.SkipWithError(("the door showed no prompt: " + DoorProgram()).c_str());
        return;
    }
    // The prompt takes one key: a letter shows, Backspace takes it back.
    bool letter = true;
    for (auto _ : state) {
        const std::string key = letter ? "y" : "\b";
        const std::string echo = letter ? "y" : "\b \b";
        std::string seen;
        const auto start = Clock::now();
        if (::write(door.line(), key.data(), key.size()) != static_cast<ssize_t>(key.size()) ||
            !ReadUntil(door.line(), echo, seen, kPromptTimeoutMs)) {
            state.SkipWithError("no echo");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        letter = !letter;
        // Keys a caller types come apart in time; the door is asleep when each arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// portDriver 1: the FOSSIL driver, 2: the UART driver.
BENCHMARK(IdleAtPrompt)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
// 225 nodes, the most a board has, on the UART driver.
BENCHMARK(ManyIdleNodes)->Args({2, 225})->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(KeyToEcho)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

}  // namespace
