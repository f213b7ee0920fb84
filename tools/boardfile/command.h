#pragma once

// The boardfile command: its arguments, its outputs and its exit code, with
// the streams passed in so that tests can run it whole.
//
//   boardfile write <config|drop|node|strings> <text-form-file> <output-file>
//   boardfile show  [<config|drop|node|strings>] <record-file>
//   boardfile --help | --version

#include <iosfwd>
#include <span>
#include <string_view>

namespace boardfile {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // bad text form, unreadable or short file, failed write
inline constexpr int kExitUsage = 2;

// args without the program name; in is read for a text form named "-".
// program is the name the tool was started under, for its messages.
int RunCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err, std::string_view program = "boardfile");

}  // namespace boardfile
