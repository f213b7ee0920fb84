#pragma once

// The sysop's plain-text copy of the contributions, as typed: one line each,
// oldest first, at most 15 lines. Updated with the same kind of lock and
// replacement as the wall, so nodes adding at once lose no line.

#include <string_view>
#include <vector>

#include "kit/text/counted_string.h"

namespace wall {

// The text's lines as the kit reads a text file: CR LF, LF or CR ends a line,
// a Ctrl-Z ends the text, each line is cut to 255 characters.
std::vector<kit::Text> TextLines(std::string_view bytes);

// Appends line to the named file, keeping only its last 14 lines when it
// already holds 15 or more. A missing file is made; a write-protected one, or
// one in a directory that is not there, stops the door naming fileName.
void AppendTextCopy(std::string_view fileName, const kit::Text& line);

// The same, for a caller who already holds the lock that serialises every
// update of the copy (the wall's, when the copy goes with a wall store).
void AppendTextCopyHoldingLock(std::string_view fileName, const kit::Text& line);

}  // namespace wall
