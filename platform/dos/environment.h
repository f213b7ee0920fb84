#pragma once

// The program's environment, as the board sets it up before starting a door.

#include <string>
#include <string_view>

namespace platform::dos {

// The value of the environment variable name; empty when it is not set.
std::string EnvironmentValue(std::string_view name);

// Sets the variable to value unless it is set already, so that what the
// sysop set keeps the upper hand.
void SetEnvironmentDefault(std::string_view name, std::string_view value);

// Standard output is a terminal (not a file or a pipe).
bool StandardOutputIsTerminal();

// Writes all of text to standard output or standard error (what a sysop who
// runs the program by hand reads); false when it could not all be written.
bool WriteStandardOutput(std::string_view text);
bool WriteStandardError(std::string_view text);

}  // namespace platform::dos
