#include "wall/wall_store.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/input/watched_wait.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/run_time_error.h"
#include "wall/text_copy.h"
#include "wall/wall_dialog.h"

namespace wall {

namespace {

// The records the wall keeps next to a new one.
constexpr std::size_t kKeptOnStore = kWallRecords - 1;

// Reads the wall, making it empty when there is none.
std::vector<WallRecordBytes> ReadWall(WallDialog& wall, const std::string& path,
                                      std::string_view wallFileName) {
    std::optional<std::vector<std::uint8_t>> bytes = platform::dos::ReadWholeFile(path);
    wall.wallExisted = bytes.has_value();
    if (!bytes) {
        platform::dos::MakeEmptyFileIfMissing(path, wallFileName);
        return {};
    }
    return WholeRecords(*bytes);
}

// The wall's lock, waited for as any prompt waits: a node that keeps it
// longer than kWallLockPatience ends this door as a DOS share violation would.
platform::dos::FileLock LockWall(WallDialog& wall, const std::string& path,
                                 std::string_view wallFileName) {
    std::optional<platform::dos::FileLock> lock;
    const bool held = kit::input::DoorWaitWatched(
        wall.door,
        [&] {
            lock = platform::dos::FileLock::TryNow(path, wallFileName);
            return lock.has_value();
        },
        kWallLockPatience);
    if (!held) {
        platform::dos::RunTimeError(platform::dos::DosError::accessDenied, wallFileName);
    }
    return std::move(*lock);
}

std::span<const WallRecordBytes> LastOf(const std::vector<WallRecordBytes>& records,
                                        std::size_t count) {
    const std::size_t kept = std::min(count, records.size());
    return std::span<const WallRecordBytes>(records).last(kept);
}

}  // namespace

std::string WallPath(std::string_view wallFileName) {
    return platform::dos::SharedFilePath(wallFileName);
}

std::vector<WallRecordBytes> WholeRecords(std::span<const std::uint8_t> bytes) {
    std::vector<WallRecordBytes> records(bytes.size() / WallEntry::recordSize);
    for (std::size_t k = 0; k < records.size(); ++k) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(k * WallEntry::recordSize),
                    WallEntry::recordSize, records[k].begin());
    }
    return records;
}

void ReplaceWallLocked(const std::string& path, std::string_view wallFileName,
                       std::span<const WallRecordBytes> records) {
    platform::dos::RefuseWriteProtected(path, wallFileName);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records.size() * WallEntry::recordSize);
    for (const WallRecordBytes& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    platform::dos::ReplaceFile(path, bytes);
}

std::vector<WallRecordBytes> OpenWall(WallDialog& wall, std::string_view wallFileName) {
    return ReadWall(wall, WallPath(wallFileName), wallFileName);
}

void TrimWall(WallDialog& wall, std::string_view wallFileName) {
    const std::string path = WallPath(wallFileName);
    const platform::dos::FileLock lock = LockWall(wall, path, wallFileName);
    const std::vector<WallRecordBytes> records = ReadWall(wall, path, wallFileName);
    ReplaceWallLocked(path, wallFileName, LastOf(records, kKeptOnStore));
}

void AppendEntry(WallDialog& wall, std::string_view wallFileName, const WallEntry& entry,
                 const std::optional<TextCopyLine>& copy, const AfterStore& afterStore) {
    const std::string path = WallPath(wallFileName);
    const platform::dos::FileLock lock = LockWall(wall, path, wallFileName);
    const std::vector<WallRecordBytes> records = ReadWall(wall, path, wallFileName);
    // Trimming and appending in one replacement: no moment shows a wall without the new row.
    std::vector<WallRecordBytes> stored;
    const std::span<const WallRecordBytes> kept = records.size() >= kWallRecords
                                                      ? LastOf(records, kKeptOnStore)
                                                      : LastOf(records, records.size());
    stored.assign(kept.begin(), kept.end());
    stored.push_back(EncodeWallEntry(entry));
    ReplaceWallLocked(path, wallFileName, stored);
    if (copy) {
        AppendTextCopyHoldingLock(copy->fileName, copy->line);
    }
    if (afterStore) {
        afterStore(path);
    }
}

}  // namespace wall
