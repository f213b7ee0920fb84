#pragma once

// What the benchmarks that run the built door share: where the door is, a
// board for node 1 with a caller on a line, and reading the line until a
// text arrives.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loopback_pair.h"
#include "kit/session/board_records.h"
#include "kit/session/record_codec.h"
#include "wall/wall_entry.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace door_bench {

namespace fs = std::filesystem;

// build/skriblet beside this program's folder, or SKRIBLET.
inline std::string DoorProgram() {
    if (const char* door = std::getenv("SKRIBLET")) {
        return door;
    }
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "skriblet").string();
}

template <class Record>
void WriteRecord(const fs::path& file, const Record& record) {
    std::vector<std::uint8_t> bytes(Record::recordSize, 0);
    record_codec::EncodeRecord(record, bytes);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Node 1 at 38400 bits per second through the given driver, a caller who
// logged on just now with an hour left, an empty string table; the door runs
// in root/door.
struct Board {
    explicit Board(std::uint8_t driver) {
        std::string pattern = "/tmp/doorbenchXXXXXX";
        root = ::mkdtemp(pattern.data());
        for (const char* sub : {"nodes", "system", "logs", "door"}) {
            fs::create_directory(root / sub);
        }
        BoardConfig config;
        config.systemDir = (root / "system").string() + "/";
        config.nodeDir = (root / "nodes").string();
        config.logDir = (root / "logs").string();
        config.portDriver = driver;
        config.portNumber = 1;
        config.baudRate = 38400;
        config.screen25 = 1;
        WriteRecord(root / "CONFIG.1", config);

        const std::time_t now = std::time(nullptr);
        char logon[9];
        std::strftime(logon, sizeof logon, "%H:%M:%S", std::localtime(&now));
        DropRecord drop;
        drop.userName = "Bench Caller";
        drop.timeLeft = 3600;
        drop.logonTime = logon;
        drop.language = 1;
        drop.emulation = "ANS";
        drop.screenLines = 24;
        drop.nodeNumber = 1;
        WriteRecord(root / "nodes" / "DESDOOR.1", drop);
        std::ofstream(root / "system" / "STRS1.1", std::ios::binary)
            << std::string(200 * 256, '\0');
    }
    ~Board() { fs::remove_all(root); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    fs::path root;
};

// A wall of 15 rows at path, in place of what was there.
inline void WriteFullWall(const fs::path& path) {
    std::ofstream wall(path, std::ios::binary | std::ios::trunc);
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

// The same board with a wall of 15 rows in the door's folder: the first
// screen is a full wall.
struct FullWallBoard : Board {
    explicit FullWallBoard(std::uint8_t driver) : Board(driver) {
        WriteFullWall(root / "door" / "SKRIBLET.DAT");
    }
};

// A pty in raw mode for the caller's line: master is the caller's end,
// slave the door's; false when no pty could be had.
inline bool OpenRawLine(int& master, int& slave) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    return true;
}

// Starts the door for node 1 of board in its own session with COM1 named
// com1 and no console; stdio, when not -1, becomes its stdin and stdout (the
// caller on stdio), and every other descriptor it was given stays open for
// "fd:N". With a wrapper (such as strace and its options) the door runs
// under it. The pid of the child.
inline pid_t StartDoorWith(const Board& board, const std::string& com1, int stdio = -1,
                           const std::vector<std::string>& wrapper = {}) {
    const std::string door = DoorProgram();
    std::vector<std::string> words = wrapper;
    words.push_back(door);
    words.emplace_back("1");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(stdio >= 0 ? stdio : null, 0);
        ::dup2(stdio >= 0 ? stdio : null, 1);
        ::dup2(null, 2);
        ::setenv("DESIRE", board.root.c_str(), 1);
        ::setenv("DESIRE_CONSOLE", "none", 1);
        ::setenv("DESIRE_COM1", com1.c_str(), 1);
        if (::chdir((board.root / "door").c_str()) != 0) {
            ::_exit(127);
        }
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Starts the door for node 1 of board in its own session, with the pty slave
// as COM1 and no console; the door's pid.
inline pid_t StartDoor(const Board& board, int slave) {
    return StartDoorWith(board, ::ttyname(slave));
}

// Reads from fd until text is seen or the time is up; false when it never came.
inline bool ReadUntil(int fd, const std::string& text, std::string& seen, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace door_bench
