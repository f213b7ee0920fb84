// What one node costs against the cheapest program that does the same on the
// same line, each figure a ratio from one run, door and floor interleaved:
// - StartToScreen: the built door on a board with a full wall, from its exec
//   to the first byte and to the whole first screen (its prompt's last
//   byte), over cat writing those same bytes in one write to a fresh line of
//   the same kind (a pty named as COM1, a loopback telnet socket as
//   telnet:fd:N);
// - KeyToEcho: a key written to the door at its prompt until its echo, over
//   cat as the echoer on the same kind of line, with keys 10 ms apart (as a
//   caller types) and 0.5 ms apart (the door's own work, with less of it
//   fetched afresh after a sleep);
// - BigDisplayFile: a 1 MB display file shown by the kit in this process,
//   over cat writing it to the same line, and the UART driver's speed over
//   the FOSSIL driver's, for a node with no console (argument 0, as boards
//   run their doors) and one whose sysop watches the local screen (1);
// - NodeMemory: Rss, Pss and Private_Dirty from /proc/PID/smaps_rollup of
//   doors at their prompts, with 1 and with 100 nodes at once.
// The door is build/skriblet beside this program's folder, or SKRIBLET.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/door_bench_board.h"
#include "bench/kit_line.h"
#include "kit/output/display_files.h"
#include "platform/process/line_waits.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using door_bench::DoorProgram;

constexpr int kTimeoutMs = 10000;

enum class LineKind { kPty, kSocket };

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void CloseOnExec(int fd) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh line: the caller's end and the door's end (a raw pty, or a
// loopback TCP connection with the caller's end without Nagle's delay).
struct FreshLine {
    explicit FreshLine(LineKind lineKind) : kind(lineKind) {
        if (kind == LineKind::kPty) {
            ok = door_bench::OpenRawLine(caller, door);
            CloseOnExec(door);  // the door opens the tty by its name
        } else {
            ok = door_bench::LoopbackPair(door, caller);
        }
        CloseOnExec(caller);  // so the door alone holds its end
    }
    ~FreshLine() {
        for (const int fd : {caller, door}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    FreshLine(const FreshLine&) = delete;
    FreshLine& operator=(const FreshLine&) = delete;

    // What the door is told COM1 is.
    [[nodiscard]] std::string Com1() const {
        return kind == LineKind::kPty ? std::string(::ttyname(door))
                                      : "telnet:fd:" + std::to_string(door);
    }
    // Closes the door's end here once the door holds it (a socket's end of
    // file then comes when the door lets go).
    void HandedOver() {
        if (kind == LineKind::kSocket && door >= 0) {
            ::close(door);
            door = -1;
        }
    }

    LineKind kind;
    int caller = -1;
    int door = -1;
    bool ok = false;
};

// Reads from fd until count bytes came; the time of the first byte through
// first (seconds since start). False when they did not all come in time.
bool ReadCount(int fd, std::size_t count, Clock::time_point start, double& first) {
    std::size_t seen = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    std::vector<char> buffer(1 << 16);
    while (seen < count && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0) {
                return false;
            }
            if (seen == 0) {
                first = SecondsSince(start);
            }
            seen += static_cast<std::size_t>(n);
        }
    }
    return seen >= count;
}

// Starts cat with stdin and stdout on the door's end of line (stdin from
// file when given); its pid.
pid_t StartCat(int lineEnd, const fs::path& file = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::fcntl(lineEnd, F_SETFD, 0);
        ::dup2(lineEnd, 0);
        ::dup2(lineEnd, 1);
        if (file.empty()) {
            ::execlp("cat", "cat", static_cast<char*>(nullptr));
        } else {
            ::execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    return pid;
}

void Reap(pid_t pid, bool kill) {
    if (pid <= 0) {
        return;
    }
    if (kill) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Waits up to two seconds for pid to end, then ends it.
void ReapSoon(pid_t pid) {
    const auto end = Clock::now() + std::chrono::seconds(2);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            Reap(pid, true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The door on a line of its own, left at its first prompt; Leave answers the
// prompt "n" and waits for the door's end.
class DoorAtPrompt {
  public:
    DoorAtPrompt(const door_bench::Board& board, LineKind kind) : line_(kind) {
        if (!line_.ok) {
            return;
        }
        start_ = Clock::now();
        pid_ = door_bench::StartDoorWith(board, line_.Com1());
        line_.HandedOver();
        if (!door_bench::ReadUntil(line_.caller, "\x1b", seen_, kTimeoutMs)) {
            return;
        }
        firstByte_ = SecondsSince(start_);
        atPrompt_ = door_bench::ReadUntil(line_.caller, "Something Vital ", seen_, kTimeoutMs) &&
                    door_bench::ReadUntil(line_.caller, "? ", seen_, kTimeoutMs);
        wholeScreen_ = SecondsSince(start_);
    }
    ~DoorAtPrompt() { Leave(); }
    DoorAtPrompt(const DoorAtPrompt&) = delete;
    DoorAtPrompt& operator=(const DoorAtPrompt&) = delete;

    void Leave() {
        if (pid_ > 0) {
            if (atPrompt_ && ::write(line_.caller, "n\r", 2) == 2) {
                ReapSoon(pid_);
            } else {
                Reap(pid_, true);
            }
            pid_ = -1;
        }
    }

    [[nodiscard]] bool AtPrompt() const { return atPrompt_; }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    [[nodiscard]] int Caller() const { return line_.caller; }
    [[nodiscard]] double FirstByte() const { return firstByte_; }
    [[nodiscard]] double WholeScreen() const { return wholeScreen_; }
    [[nodiscard]] const std::string& Seen() const { return seen_; }

  private:
    FreshLine line_;
    pid_t pid_ = -1;
    Clock::time_point start_;
    double firstByte_ = 0;
    double wholeScreen_ = 0;
    bool atPrompt_ = false;
    std::string seen_;
};

// cat writing file (the door's first screen) to a fresh line in one write:
// exec to first and to last byte.
bool FloorRun(LineKind kind, const fs::path& file, std::size_t bytes, double& first,
              double& whole) {
    FreshLine line(kind);
    if (!line.ok) {
        return false;
    }
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(line.door, 1);
        ::execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool all = ReadCount(line.caller, bytes, start, first);
    whole = SecondsSince(start);
    Reap(pid, false);
    return all;
}

void StartToScreen(benchmark::State& state, LineKind kind) {
    const door_bench::FullWallBoard board(static_cast<std::uint8_t>(state.range(0)));
    const fs::path screen = board.root / "screen.bin";
    std::vector<double> doorFirst;
    std::vector<double> doorWhole;
    std::vector<double> floorFirst;
    std::vector<double> floorWhole;
    for (auto _ : state) {
        std::size_t bytes = 0;
        {
            DoorAtPrompt door(board, kind);
            if (!door.AtPrompt()) {
                state.SkipWithError(("the door showed no wall: " + DoorProgram()).c_str());
                return;
            }
            doorFirst.push_back(door.FirstByte());
            doorWhole.push_back(door.WholeScreen());
            bytes = door.Seen().size();
            std::ofstream(screen, std::ios::binary | std::ios::trunc) << door.Seen();
        }
        double first = 0;
        double whole = 0;
        if (!FloorRun(kind, screen, bytes, first, whole)) {
            state.SkipWithError("cat did not write the screen");
            return;
        }
        floorFirst.push_back(first);
        floorWhole.push_back(whole);
        state.SetIterationTime(doorWhole.back());
    }
    state.counters["door_first_ms"] = 1000 * Median(doorFirst);
    state.counters["floor_first_ms"] = 1000 * Median(floorFirst);
    state.counters["first_over_floor"] = Median(doorFirst) / Median(floorFirst);
    state.counters["door_screen_ms"] = 1000 * Median(doorWhole);
    state.counters["floor_screen_ms"] = 1000 * Median(floorWhole);
    state.counters["screen_over_floor"] = Median(doorWhole) / Median(floorWhole);
}

// While it lives, the programs this process starts run on one CPU, the
// same for all of them, and not the one this process was on as it began.
// This process keeps the CPUs it had.
class SharedEchoerCpu {
  public:
    SharedEchoerCpu() {
        if (::sched_getaffinity(0, sizeof had_, &had_) != 0) {
            return;
        }
        const int mine = ::sched_getcpu();
        for (std::size_t cpu = CPU_SETSIZE; cpu-- > 0;) {
            if (CPU_ISSET(cpu, &had_) && static_cast<int>(cpu) != mine) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
                return;
            }
        }
    }
    ~SharedEchoerCpu() { Release(); }
    SharedEchoerCpu(const SharedEchoerCpu&) = delete;
    SharedEchoerCpu& operator=(const SharedEchoerCpu&) = delete;

    // The programs are started: this process runs where it did again.
    void Release() {
        if (pinned_) {
            ::sched_setaffinity(0, sizeof had_, &had_);
            pinned_ = false;
        }
    }

  private:
    cpu_set_t had_{};
    bool pinned_ = false;
};

// Writes key to the caller's end and reads until echo came; seconds, or -1.
double EchoSeconds(int caller, const std::string& key, const std::string& echo) {
    std::string seen;
    const auto start = Clock::now();
    if (::write(caller, key.data(), key.size()) != static_cast<ssize_t>(key.size()) ||
        !door_bench::ReadUntil(caller, echo, seen, kTimeoutMs)) {
        return -1;
    }
    return SecondsSince(start);
}

// The door and cat run on one CPU, the same for both: how soon a sleeping
// program wakes depends on its CPU (idle or busy with other work) by more
// than what is measured, and the scheduler would place the two apart.
// Arguments: the driver, and the microseconds between two keys.
void KeyToEcho(benchmark::State& state, LineKind kind) {
    const door_bench::Board board(static_cast<std::uint8_t>(state.range(0)));
    const std::chrono::microseconds gap(state.range(1));
    SharedEchoerCpu echoerCpu;
    const DoorAtPrompt door(board, kind);
    FreshLine catLine(kind);
    if (!door.AtPrompt() || !catLine.ok) {
        state.SkipWithError(("the door showed no prompt: " + DoorProgram()).c_str());
        return;
    }
    const pid_t cat = StartCat(catLine.door);
    echoerCpu.Release();
    catLine.HandedOver();
    std::vector<double> doorEcho;
    std::vector<double> catEcho;
    bool letter = true;     // the prompt takes one key: a letter shows, Backspace takes it back
    bool doorFirst = true;  // who gets the key first alternates, so neither always follows
    for (auto _ : state) {
        // Both echoers get the same key; the door's Backspace echoes as three bytes.
        const std::string key = letter ? "y" : "\b";
        double doorSeconds = 0;
        double catSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == doorFirst) {
                doorSeconds = EchoSeconds(door.Caller(), key, letter ? "y" : "\b \b");
            } else {
                catSeconds = EchoSeconds(catLine.caller, key, key);
            }
            // Keys come apart in time; each echoer is asleep when one arrives.
            std::this_thread::sleep_for(gap);
        }
        if (doorSeconds < 0 || catSeconds < 0) {
            state.SkipWithError("no echo");
            Reap(cat, true);
            return;
        }
        doorEcho.push_back(doorSeconds);
        catEcho.push_back(catSeconds);
        state.SetIterationTime(doorSeconds);
        letter = !letter;
        doorFirst = letter ? !doorFirst : doorFirst;
    }
    Reap(cat, true);
    state.counters["door_echo_us"] = 1e6 * Median(doorEcho);
    state.counters["cat_echo_us"] = 1e6 * Median(catEcho);
    state.counters["echo_over_cat"] = Median(doorEcho) / Median(catEcho);
    // What the door adds to cat's echo of the same key, key by key: steadier
    // than the ratio when the machine's own wake-up time moves both.
    std::vector<double> added;
    for (std::size_t k = 0; k < doorEcho.size(); ++k) {
        added.push_back(doorEcho[k] - catEcho[k]);
    }
    state.counters["door_added_us"] = 1e6 * Median(added);
}

// The seconds from start to the far side's last byte, bytes having come.
double SecondsToLastByte(const kit_line::FarSide& far, Clock::time_point start) {
    far.Settle();
    return std::chrono::duration<double>(far.LastByteAt() - start).count();
}

// Shows the file through one driver to far; the seconds it took, -1 when it did not open.
double ShowOnce(kit::output::Door& door, kit_line::FarSide& far) {
    const kit::text::Text name(kit_line::BigDisplayFile().string());
    door.session.record->state->pageMode = 0;
    far.Settle();
    const auto start = Clock::now();
    if (!kit::output::ShowDisplayFile(door, name)) {
        return -1;
    }
    platform::process::SendHeldOutput();
    return SecondsToLastByte(far, start);
}

double CatOnce(kit_line::FarSide& far) {
    far.Settle();
    const auto start = Clock::now();
    Reap(StartCat(far.DoorEnd(), kit_line::BigDisplayFile()), false);
    return SecondsToLastByte(far, start);
}

// The 1 MB file through the FOSSIL driver, cat and the UART driver in turn,
// each driver on a port of its own and cat on the FOSSIL's line. Argument:
// whether somebody watches the local screen.
void BigDisplayFile(benchmark::State& state, kit_line::Far kind, std::uint8_t fossilPort,
                    std::uint8_t uartPort) {
    const bool watched = state.range(0) != 0;
    static std::unique_ptr<kit_line::FarSide> sides[9];
    for (const std::uint8_t port : {fossilPort, uartPort}) {
        if (!sides[port]) {
            sides[port] = std::make_unique<kit_line::FarSide>(port, kind);
        }
    }
    kit::output::Door fossilDoor;
    kit_line::SetUpSession(fossilDoor, 1, fossilPort);
    fossilDoor.console.localScreenWatched = watched;
    kit::comm::PortOpen(fossilDoor.line);
    kit::output::Door uartDoor;
    kit_line::SetUpSession(uartDoor, 2, uartPort);
    uartDoor.console.localScreenWatched = watched;
    kit::comm::PortOpen(uartDoor.line);
    std::vector<double> fossil;
    std::vector<double> uart;
    std::vector<double> cat;
    for (auto _ : state) {
        fossil.push_back(ShowOnce(fossilDoor, *sides[fossilPort]));
        cat.push_back(CatOnce(*sides[fossilPort]));
        uart.push_back(ShowOnce(uartDoor, *sides[uartPort]));
        if (fossil.back() < 0 || uart.back() < 0) {
            state.SkipWithError("the display file did not open");
            return;
        }
        state.SetIterationTime(fossil.back());
    }
    const double megabytes = static_cast<double>(fs::file_size(kit_line::BigDisplayFile())) / 1e6;
    state.counters["fossil_MB_per_s"] = megabytes / Median(fossil);
    state.counters["uart_MB_per_s"] = megabytes / Median(uart);
    state.counters["cat_MB_per_s"] = megabytes / Median(cat);
    state.counters["fossil_over_cat"] = Median(fossil) / Median(cat);
    state.counters["uart_over_cat"] = Median(uart) / Median(cat);
    state.counters["uart_speed_over_fossil"] = Median(fossil) / Median(uart);
}

struct Footprint {
    double rss = 0;
    double pss = 0;
    double privateDirty = 0;
};

// The process's memory in kB as /proc/PID/smaps_rollup sums it.
Footprint FootprintOf(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Footprint footprint;
    std::string key;
    double kb = 0;
    std::string unit;
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream words(line);
        if (!(words >> key >> kb)) {
            continue;
        }
        if (key == "Rss:") {
            footprint.rss = kb;
        } else if (key == "Pss:") {
            footprint.pss = kb;
        } else if (key == "Private_Dirty:") {
            footprint.privateDirty = kb;
        }
    }
    return footprint;
}

// nodes doors at their prompts at once, each on a board and pty of its own;
// the medians over the nodes.
void NodeMemory(benchmark::State& state) {
    const auto driver = static_cast<std::uint8_t>(state.range(0));
    const auto nodes = static_cast<std::size_t>(state.range(1));
    // A freshly built door's pages wait in the page cache to be written out,
    // and smaps counts them as the door's own dirty memory until they are.
    ::sync();
    for (auto _ : state) {
        std::vector<std::unique_ptr<door_bench::Board>> boards;
        std::vector<std::unique_ptr<DoorAtPrompt>> doors;
        for (std::size_t k = 0; k < nodes; ++k) {
            boards.push_back(std::make_unique<door_bench::Board>(driver));
            doors.push_back(std::make_unique<DoorAtPrompt>(*boards.back(), LineKind::kPty));
            if (!doors.back()->AtPrompt()) {
                state.SkipWithError("a door showed no prompt");
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<double> rss;
        std::vector<double> pss;
        std::vector<double> dirty;
        for (const auto& door : doors) {
            const Footprint footprint = FootprintOf(door->Pid());
            rss.push_back(footprint.rss);
            pss.push_back(footprint.pss);
            dirty.push_back(footprint.privateDirty);
        }
        state.counters["nodes"] = static_cast<double>(nodes);
        state.counters["rss_kB"] = Median(rss);
        state.counters["pss_kB"] = Median(pss);
        state.counters["private_dirty_kB"] = Median(dirty);
        for (auto& door : doors) {
            door->Leave();
        }
    }
}

// portDriver 1: the FOSSIL driver, 2: the UART driver.
BENCHMARK_CAPTURE(StartToScreen, Pty, LineKind::kPty)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(StartToScreen, Socket, LineKind::kSocket)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
// Echo times are a few hundred microseconds and the machine's load moves them
// by as much: many keys, door and cat key by key, medians.
BENCHMARK_CAPTURE(KeyToEcho, Pty, LineKind::kPty)
    ->ArgsProduct({{1, 2}, {10'000, 500}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK_CAPTURE(KeyToEcho, Socket, LineKind::kSocket)
    ->ArgsProduct({{1, 2}, {10'000, 500}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK_CAPTURE(BigDisplayFile, Pty, kit_line::Far::kPty, 1, 2)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BigDisplayFile, LoopbackTelnet, kit_line::Far::kLoopbackTelnet, 3, 4)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(NodeMemory)->Args({1, 1})->Args({2, 1})->Args({1, 100})->Args({2, 100})->Iterations(1);

}  // namespace
