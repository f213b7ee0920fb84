#pragma once

// Writing a whole small file where a failure must not end the program: the
// caller learns whether it worked and carries on either way.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::process {

// Creates (or truncates) the DOS-style name and writes bytes into it. False
// when the file could not be created or not written whole; the file may then
// be missing, empty or partly written.
bool QuietWriteFile(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace platform::process
