#pragma once

// The program's free memory, the figure the sysop's status row shows.
//
// On Linux a process has no fixed heap to run out of, and what the host has
// free says nothing about the door (and changes by the moment). The figure is
// the door's own: what is left of a door-sized heap budget after what the
// door's heap has taken from the system (its arenas and the large blocks
// mapped on their own), cut to the room under the process's limits on
// address space and data size when those are set. It changes only when the
// door's heap grows or shrinks.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::dos {

// The heap a door is allotted: far more than this one needs, so the figure
// shows how the door's use grows, never a shortage the door does not have.
inline constexpr std::uint64_t kDoorHeapBudget = 64u * 1024u * 1024u;

// What the free memory figure is computed from, all in bytes.
struct MemoryReadings {
    std::uint64_t heapTaken = 0;                     // the heap's arenas and mapped blocks
    std::optional<std::uint64_t> addressSpaceLimit;  // RLIMIT_AS; nothing when unlimited
    std::uint64_t addressSpaceUsed = 0;              // VmSize
    std::optional<std::uint64_t> dataLimit;          // RLIMIT_DATA; nothing when unlimited
    std::uint64_t dataUsed = 0;                      // VmData
};

// The figure from its readings: the budget less the heap taken, or the
// room under a limit where that is smaller; 0 when nothing is left.
std::uint64_t FreeMemoryFrom(const MemoryReadings& readings);

// The value of a "Name:   1234 kB" line of /proc/self/status, in bytes;
// nothing when the line is missing or not a number.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view name);

// Reads the process now (its status file only when a limit is set).
MemoryReadings ReadMemory();

// The free memory in bytes, as measured now.
std::uint64_t FreeMemoryBytes();

}  // namespace platform::dos
