#pragma once

// What the door answers to a sysop who runs it by hand with --help or
// --version. Only the single argument counts: every other command line is
// the board's and goes to start-up as it is.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace wall {

// Prints the help or the version and gives the exit code when words is
// exactly "--help" or "--version"; nothing for any other command line.
std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> words, std::ostream& out);

}  // namespace wall
