// What sharing the wall costs a door's start: the import of the oneliners
// that arrived since the last look, with 0, 10 and 1,000 new messages at the
// end of an area of 100,000 (one in four a oneliner, the new ones all
// oneliners), in a JAM base and in a *.msg directory. ImportCost times the
// import alone, in this process, with the wall's files in memory (what the
// reading costs) and on the disk (with the flushes of the two files it
// replaces when lines came); DoorStart times the built door from its
// exec to the first byte of the wall screen, beside the same start with no
// SKRIBLET.NET. The bases are made once, on /dev/shm where there is one.
// The door is build/skriblet beside this program's folder, or SKRIBLET.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/door_bench_board.h"
#include "platform/dos/base_file.h"
#include "wall/msgbase/jam_base.h"
#include "wall/msgbase/oneliner.h"
#include "wall/msgbase/stored_msg.h"
#include "wall/shared_wall.h"
#include "wall/wall_sources.h"
#include "wall/wall_store.h"

using namespace wall;
namespace mb = wall::msgbase;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kAreaSize = 100'000;

mb::NewMessage AreaMessage(std::uint32_t k, bool oneliner) {
    mb::NewMessage message;
    message.from = "caller" + std::to_string(k % 97);
    message.to = oneliner ? "IBBS1LINE" : "All";
    message.subject = oneliner ? "InterBBS Oneliner" : "Last callers";
    message.originAddress = "21:1/" + std::to_string(100 + k % 50);
    message.msgid = message.originAddress + " " + std::to_string(k);
    message.kludges = {"PID: bench", "CHRS: CP437 2"};
    message.text = oneliner ? mb::OnelinerText(message.from, "Board " + std::to_string(k % 50),
                                               "|11", "line number " + std::to_string(k), "bench",
                                               message.originAddress)
                            : "Caller " + std::to_string(k) + " logged on\r--- bench\r";
    message.writtenAt = 1798275600 + k;
    return message;
}

// The two areas of kAreaSize messages, made on first use.
struct Areas {
    fs::path root;
    std::string jam;
    std::string msg;

    Areas() {
        const fs::path shm = "/dev/shm";
        root = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) /
               ("sharedbench" + std::to_string(::getpid()));
        fs::create_directories(root / "msg");
        jam = (root / "fsxdat").string();
        msg = (root / "msg").string();
        for (std::uint32_t k = 1; k <= kAreaSize; ++k) {
            const bool oneliner = k > kAreaSize - 1000 || k % 4 == 0;
            const mb::NewMessage message = AreaMessage(k, oneliner);
            mb::AppendJam(jam, message, std::chrono::milliseconds(100));
            // Stored messages start at 2: 1.msg is the tosser's high-water mark.
            platform::dos::CreateNewFile(msg + "/" + std::to_string(k + 1) + ".msg",
                                         mb::StoredMessageBytes(message));
        }
    }
    ~Areas() { fs::remove_all(root); }
    Areas(const Areas&) = delete;
    Areas& operator=(const Areas&) = delete;

    [[nodiscard]] NetSettings Net(bool jamFormat) const {
        NetSettings net;
        net.format = jamFormat ? BaseFormat::jam : BaseFormat::msg;
        net.area = jamFormat ? jam : msg;
        net.board = "Bench Board";
        net.address = "21:1/999";
        return net;
    }
};

const Areas& TheAreas() {
    static const Areas areas;
    return areas;
}

// The wall's files as before a start that finds newCount messages waiting.
void MarkBefore(const fs::path& doorDir, const NetSettings& net, std::uint32_t newCount) {
    WallSources sources;
    sources.area = (net.format == BaseFormat::jam ? "jam:" : "msg:") + net.area;
    // A *.msg directory's numbers run one higher (1.msg is no message).
    sources.high = kAreaSize - newCount + (net.format == BaseFormat::msg ? 1 : 0);
    std::ofstream(doorDir / "SKRIBLET.SRC", std::ios::binary | std::ios::trunc)
        << WallSourcesText(sources);
    door_bench::WriteFullWall(doorDir / "SKRIBLET.DAT");
}

void ImportCost(benchmark::State& state) {
    const bool jamFormat = state.range(0) == 1;
    const auto newCount = static_cast<std::uint32_t>(state.range(1));
    const NetSettings net = TheAreas().Net(jamFormat);
    // The wall's files on the memory file system, or (range 2) on the disk
    // the door's directory is usually on, where each replacement is flushed.
    const bool onDisk = state.range(2) == 1;
    const fs::path dir =
        (onDisk ? fs::temp_directory_path() / ("sharedbenchwall" + std::to_string(::getpid()))
                : fs::path(TheAreas().root) / ("import" + std::to_string(state.range(0))));
    fs::create_directories(dir);
    WallSettings settings;
    settings.wallFileName = kit::Text((dir / "SKRIBLET.DAT").string());
    std::size_t added = 0;
    for (auto _ : state) {
        MarkBefore(dir, net, newCount);
        const auto start = Clock::now();
        added = ImportSharedLines(net, settings, [](const std::string& path) {
                    return platform::dos::FileLock::TryNow(path);
                }).added;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (onDisk) {
        fs::remove_all(dir);
    }
    if (added != newCount) {
        state.SkipWithError(("took " + std::to_string(added) + " lines").c_str());
    }
    state.SetLabel(std::string(jamFormat ? "jam" : "msg") + ", " + std::to_string(newCount) +
                   " new of 100,000, wall " + (onDisk ? "on disk" : "in memory"));
}

// The door's exec to the first byte of its wall screen; sharing: 0 for none,
// 1 through the JAM area, 2 through the *.msg one.
void DoorStart(benchmark::State& state) {
    const door_bench::Board board(1);
    const fs::path doorDir = board.root / "door";
    const int sharing = static_cast<int>(state.range(0));
    const auto newCount = static_cast<std::uint32_t>(state.range(1));
    std::optional<NetSettings> net;
    if (sharing != 0) {
        net = TheAreas().Net(sharing == 1);
        std::ofstream(doorDir / "SKRIBLET.NET")
            << "area = " << net->area << "\nformat = " << (sharing == 1 ? "jam" : "msg")
            << "\nboard = Bench Board\naddress = 21:1/999\n";
    }
    for (auto _ : state) {
        if (net) {
            MarkBefore(doorDir, *net, newCount);
        } else {
            MarkBefore(doorDir, TheAreas().Net(true), 0);
        }
        int master = -1;
        int slave = -1;
        if (!door_bench::OpenRawLine(master, slave)) {
            state.SkipWithError("no pty");
            return;
        }
        const auto start = Clock::now();
        const pid_t pid = door_bench::StartDoor(board, slave);
        std::string seen;
        const bool shown = door_bench::ReadUntil(master, "\x1b", seen, 20000);
        const double firstByte = std::chrono::duration<double>(Clock::now() - start).count();
        const bool prompt = shown &&
                            door_bench::ReadUntil(master, "Something Vital ", seen, 20000) &&
                            door_bench::ReadUntil(master, "? ", seen, 20000);
        if (::write(master, "n\r", 2) != 2) {
            ::kill(pid, SIGTERM);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(slave);
        ::close(master);
        if (!prompt) {
            state.SkipWithError(("the door showed no wall: " + door_bench::DoorProgram()).c_str());
            return;
        }
        state.SetIterationTime(firstByte);
    }
    state.SetLabel(sharing == 0 ? "not shared"
                                : std::string(sharing == 1 ? "jam" : "msg") + ", " +
                                      std::to_string(newCount) + " new of 100,000");
}

}  // namespace

BENCHMARK(ImportCost)
    ->ArgsProduct({{1, 2}, {0, 10, 1000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DoorStart)
    ->Args({0, 0})
    ->ArgsProduct({{1, 2}, {0, 10, 1000}})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
