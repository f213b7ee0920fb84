#include "wall/wall_entry.h"

WallRecordBytes EncodeWallEntry(const WallEntry& entry) {
    WallRecordBytes bytes{};
    record_codec::EncodeRecord(entry, bytes);
    return bytes;
}

WallEntry DecodeWallEntry(std::span<const std::uint8_t, WallEntry::recordSize> bytes) {
    WallEntry entry;
    record_codec::DecodeRecord(std::span<const std::uint8_t>(bytes), entry);
    return entry;
}
