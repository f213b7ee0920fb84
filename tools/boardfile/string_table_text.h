#pragma once

// The text form of a string table (STRS<language>.<node>): one
// "number = text" line per entry, 1 to 200, texts as in the record forms.
// The file is 200 records of 256 bytes, record k holding entry k+1 as a
// counted string; an entry not given is empty.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/boardfile/record_kind.h"

namespace boardfile {

inline constexpr std::size_t kStringTableEntries = 200;

BuiltRecord BuildStringTable(std::string_view text);

// The entries that are not empty, in order; nothing when bytes hold no whole record.
std::optional<std::string> ShowStringTable(std::span<const std::uint8_t> bytes);

}  // namespace boardfile
