#pragma once

// One contribution of the wall file: four counted strings back to back,
// 111 bytes, no separators. The file is these records, oldest first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "kit/session/record_codec.h"
#include "kit/text/counted_string.h"

namespace wall {

struct WallEntry {
    static constexpr std::size_t recordSize = 111;
    static constexpr std::size_t commentWidth = 61;
    static constexpr std::size_t handleWidth = 15;

    kit::CountedString<8> HandleColour;
    kit::CountedString<30> Handle;
    kit::CountedString<8> CommentColour;
    kit::CountedString<61> Comment;

    bool operator==(const WallEntry&) const = default;
};

template <class Record, class Visitor>
requires std::same_as<std::remove_const_t<Record>, WallEntry>
void VisitFields(Record& r, Visitor&& visit) {
    visit(kit::session::FieldName{"HandleColour"}, 0, r.HandleColour);
    visit(kit::session::FieldName{"Handle"}, 9, r.Handle);
    visit(kit::session::FieldName{"CommentColour"}, 40, r.CommentColour);
    visit(kit::session::FieldName{"Comment"}, 49, r.Comment);
}

using WallRecordBytes = std::array<std::uint8_t, WallEntry::recordSize>;

// The record's bytes; everything behind a text is zero, so a record never
// carries the tail of an earlier, longer value (an anonymous caller's handle).
WallRecordBytes EncodeWallEntry(const WallEntry& entry);
WallEntry DecodeWallEntry(std::span<const std::uint8_t, WallEntry::recordSize> bytes);

}  // namespace wall
