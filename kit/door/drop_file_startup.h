#pragma once

// Start-up from another board's drop file: the command line read, the drop
// file read and checked, the session built from it over the door's defaults,
// all before anything reaches the caller. A bad command line shows the usage,
// a missing or malformed drop file or template one line naming the file, the
// line and the problem; either ends the program with exit code 1.

#include <span>
#include <string_view>

#include "kit/session/board_records.h"
#include "platform/screen/text_screen.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::door {

// The configuration a drop-file start builds on: CONFIG.TXT in the door's
// directory over the built-in values when it is there, else those alone. A
// template that cannot be read or has a bad line ends the program as a bad
// drop file does, its lines written on screen.
session::BoardConfig DoorDefaults(platform::screen::TextScreen& screen);

void DoorStartupFromDropFile(output::Door& door, std::span<const std::string_view> words);

}  // namespace kit::door
