#pragma once

// The wall file: at most 15 records of 111 bytes, oldest first, no header.
// Every store takes the wall's lock for its whole read-modify-write (waiting
// for it as at a prompt: the caller's line, time and end signals watched) and
// replaces the file in one step, so nodes storing at once lose nothing but
// what the trim drops and a failed store leaves the previous wall whole.
// Showing the wall takes no lock: a replaced wall is always read whole.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/text/counted_string.h"
#include "wall/wall_entry.h"

namespace wall {

struct WallDialog;

// Records the wall keeps after a store.
inline constexpr std::size_t kWallRecords = 15;

// How long a store waits for another node's lock on the wall before it ends
// the door with run-time error 5 naming the wall.
inline constexpr std::chrono::seconds kWallLockPatience{30};

// The wall's whole records as stored (a shorter tail is not read). A missing
// wall file is made empty; one that is there but cannot be read stops the
// door with the run-time error instead of being replaced.
std::vector<WallRecordBytes> OpenWall(WallDialog& wall, std::string_view wallFileName);

// The file a wall name stands for, a symbolic link followed: every store
// locks (platform::dos::FileLock) and replaces that file.
std::string WallPath(std::string_view wallFileName);

// The whole records in a wall file's bytes; a shorter tail is not read.
std::vector<WallRecordBytes> WholeRecords(std::span<const std::uint8_t> bytes);

// Replaces the wall at path (WallPath of wallFileName) with records in one
// step, as every store does; a write-protected wall stops the program with
// run-time error 5. The caller holds the wall's lock across its read and this.
void ReplaceWallLocked(const std::string& path, std::string_view wallFileName,
                       std::span<const WallRecordBytes> records);

// Cuts the wall back to its last 14 records.
void TrimWall(WallDialog& wall, std::string_view wallFileName);

// The sysop's text copy line that goes with a stored entry.
struct TextCopyLine {
    std::string_view fileName;
    kit::Text line;
};

// Stores entry after the last record, keeping only the last 14 old records
// when the wall holds 15 or more: the wall then holds at most 15. The text
// copy's line is added under the same lock, after the wall: nodes storing at
// once leave both in the same order, and a store cut short can leave the
// copy one line behind the wall, never ahead of it.
// afterStore, when given, runs still under the lock once the wall is replaced.
using AfterStore = std::function<void(const std::string& wallPath)>;
void AppendEntry(WallDialog& wall, std::string_view wallFileName, const WallEntry& entry,
                 const std::optional<TextCopyLine>& copy = std::nullopt,
                 const AfterStore& afterStore = {});

}  // namespace wall
