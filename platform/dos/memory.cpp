#include "platform/dos/memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string>

#include "platform/dos/dos_file.h"

namespace platform::dos {

namespace {

// A file of the kernel's (its size is unknown before it is read); empty when
// it cannot be read.
std::string ReadWholeFile(const char* path) {
    std::string text;
    const FileHandle file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return text;
    }
    // Read straight into the text: a buffer on the stack would stay on the
    // node's stack pages after the status line is drawn.
    constexpr std::size_t kChunk = 2048;
    for (;;) {
        const std::size_t held = text.size();
        text.resize(held + kChunk);
        const ssize_t got = ::read(file.fd(), text.data() + held, kChunk);
        const bool interrupted = got < 0 && errno == EINTR;
        text.resize(held + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got <= 0 && !interrupted) {
            return text;
        }
    }
}

std::optional<std::uint64_t> Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t Room(std::uint64_t limit, std::uint64_t used) {
    return limit > used ? limit - used : 0;
}

}  // namespace

std::uint64_t FreeMemoryFrom(const MemoryReadings& readings) {
    std::uint64_t room = Room(kDoorHeapBudget, readings.heapTaken);
    if (readings.addressSpaceLimit) {
        room = std::min(room, Room(*readings.addressSpaceLimit, readings.addressSpaceUsed));
    }
    if (readings.dataLimit) {
        room = std::min(room, Room(*readings.dataLimit, readings.dataUsed));
    }
    return room;
}

std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != ':') {
            continue;
        }
        line.remove_prefix(name.size() + 1);
        const std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) {
            return std::nullopt;
        }
        std::uint64_t kilobytes = 0;
        const char* first = line.data() + digits;
        const char* last = line.data() + line.size();
        const auto [next, error] = std::from_chars(first, last, kilobytes);
        if (error != std::errc{} || next == first ||
            kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024) {
            return std::nullopt;
        }
        return kilobytes * 1024;
    }
    return std::nullopt;
}

MemoryReadings ReadMemory() {
    MemoryReadings readings;
    // The arenas grow and shrink in steps of a hundred kilobytes or more, so
    // the figure stays put while the door only reuses what its heap holds.
    const struct mallinfo2 info = mallinfo2();
    readings.heapTaken = static_cast<std::uint64_t>(info.arena) + info.hblkhd;
    readings.addressSpaceLimit = Limit(RLIMIT_AS);
    readings.dataLimit = Limit(RLIMIT_DATA);
    if (readings.addressSpaceLimit || readings.dataLimit) {
        const std::string status = ReadWholeFile("/proc/self/status");
        readings.addressSpaceUsed = KilobyteField(status, "VmSize").value_or(0);
        readings.dataUsed = KilobyteField(status, "VmData").value_or(0);
    }
    return readings;
}

std::uint64_t FreeMemoryBytes() {
    return FreeMemoryFrom(ReadMemory());
}

}  // namespace platform::dos
