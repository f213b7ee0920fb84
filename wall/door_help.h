#pragma once

// What the door answers to a sysop who runs it by hand with --help or
// --version. Only the single argument counts: every other command line is
// the board's and goes to start-up as it is.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wall {

// The help or the version, to be printed, when words is exactly "--help" or
// "--version"; nothing for any other command line.
std::optional<std::string> HelpOrVersion(std::span<const std::string_view> words);

}  // namespace wall
