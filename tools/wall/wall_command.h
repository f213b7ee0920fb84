#pragma once

// The wall tool's command: its arguments, its outputs and its exit code, with
// the streams passed in so that tests can run it whole.
//
//   skriblet-wall [--wall FILE] list
//   skriblet-wall [--wall FILE] remove N... [--dry-run]
//   skriblet-wall [--wall FILE] export text|html
//   skriblet-wall [--wall FILE] import
//   skriblet-wall --help | --version

#include <chrono>
#include <iosfwd>
#include <span>
#include <string_view>

namespace wall_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // no wall, a damaged wall, no such row, the wall locked
inline constexpr int kExitUsage = 2;

// How long remove waits for a door that holds the wall's lock.
inline constexpr std::chrono::seconds kLockPatience{5};

struct WallOutput {
    std::ostream& out;
    std::ostream& err;
    bool colours = false;  // out is a colour terminal
};

// args without the program name; program is the name it was started under.
int RunWallCommand(std::span<const std::string_view> args, const WallOutput& output,
                   std::string_view program = "skriblet-wall");

}  // namespace wall_tool
