#pragma once

// Whole-file reads of the tool's inputs; its outputs are written with
// platform::TryReplaceFile.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boardfile {

// The file's bytes, at most limit of them; nothing, and why in error, when it
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         std::string& error);

}  // namespace boardfile
