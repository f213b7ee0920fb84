#include "wall/wall_entry.h"

namespace wall {

WallRecordBytes EncodeWallEntry(const WallEntry& entry) {
    WallRecordBytes bytes{};
    kit::session::record_codec::EncodeRecord(entry, bytes);
    return bytes;
}

WallEntry DecodeWallEntry(std::span<const std::uint8_t, WallEntry::recordSize> bytes) {
    WallEntry entry;
    kit::session::record_codec::DecodeRecord(std::span<const std::uint8_t>(bytes), entry);
    return entry;
}

}  // namespace wall
