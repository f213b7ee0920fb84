#pragma once

// The program's free memory, the figure the sysop's status row shows.
//
// On Linux a process has no fixed heap to run out of: what it can still get is
// what the system has available for new allocations (MemAvailable of
// /proc/meminfo), cut to the room left under the process's own limits on
// address space and data size, plus what the allocator already holds free.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// What the free memory figure is computed from, all in bytes.
struct MemoryReadings {
    std::optional<std::uint64_t> systemAvailable;    // MemAvailable; nothing when unreadable
    std::optional<std::uint64_t> addressSpaceLimit;  // RLIMIT_AS; nothing when unlimited
    std::uint64_t addressSpaceUsed = 0;              // VmSize
    std::optional<std::uint64_t> dataLimit;          // RLIMIT_DATA; nothing when unlimited
    std::uint64_t dataUsed = 0;                      // VmData
    std::uint64_t allocatorFree = 0;                 // free bytes inside the allocator's arenas
};

// The figure from its readings: the smallest of the system's available memory
// and the room under each limit, plus the allocator's free bytes. Without any
// reading of the system and without limits, only the allocator's free bytes.
std::uint64_t FreeMemoryFrom(const MemoryReadings& readings);

// The value of a "Name:   1234 kB" line of /proc/meminfo or /proc/self/status, in
// bytes; nothing when the line is missing or not a number.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view name);

// Reads the system and the process now.
MemoryReadings ReadMemory();

// The free memory in bytes, as measured now (or as the probe in use says).
std::uint64_t FreeMemoryBytes();

// Tests replace the measurement with a fixed figure; nullptr goes back to measuring.
using FreeMemoryProbe = std::uint64_t (*)();
void UseFreeMemoryProbe(FreeMemoryProbe probe);

}  // namespace platform
