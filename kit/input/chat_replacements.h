#pragma once

// The line chat's replacement list, WORDWRAP.CFG in the board's system
// directory: each line one entry, cut to 45 characters, its first word the
// text to replace (any letter case) and its second word what takes its
// place ("_" stands for a blank in both; no second word: nothing). The list
// ends at the end of the file, at the first empty line or after 25 entries.

#include <cstddef>
#include <string>
#include <vector>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

inline constexpr std::size_t kMaxChatReplacements = 25;
inline constexpr std::size_t kReplacementLineLength = 45;

struct ChatReplacement {
    Text from;  // upper case, blanks for "_"
    Text to;    // blanks for "_"
};

// The entry of one line of the file.
ChatReplacement ReplacementFromLine(const Text& line);

// systemDir\WORDWRAP.CFG.
std::string ChatReplacementFileName(output::Door& door);

// The list from the file; a file that does not open gives an empty list.
std::vector<ChatReplacement> ReadChatReplacements(output::Door& door);

}  // namespace kit::input
