#pragma once

// Whole-file reads and the replacing write of the tool's outputs.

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

// Writes bytes to a fresh file beside path and renames it over path, so that
// path holds either its old contents or all of the new ones. False, with why
// in error and no file left behind, when any step fails.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace boardfile
