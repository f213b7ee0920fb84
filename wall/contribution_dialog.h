#pragma once

// The door's spine: the settings, then the contribution dialog again and
// again. Each pass shows the wall, asks whether to add a line, reads it with
// its colours, and stores it; a caller who declines is thanked and the door
// ends with exit code 0.

#include <string_view>

#include "kit/text/counted_string.h"
#include "wall/wall_store.h"

namespace wall {

struct WallDialog;

// nodeArgument: the door's first command-line word, the drop file's extension.
// Runs after DoorStartup and never returns.
[[noreturn]] void RunWall(WallDialog& wall, std::string_view nodeArgument);

// One pass of the dialog; returns after a contribution is stored.
void ContributionDialog(WallDialog& wall, std::string_view nodeArgument);

// nodeDir + "\DesDoor." + the node argument.
std::string DropFileName(WallDialog& wall, std::string_view nodeArgument);

// Reads the handle from the drop file's first record into callerHandleAsRead,
// and cleaned of "@" and control bytes into callerHandle. A missing or short
// drop file ends the door with the run-time error naming it. A session started
// from another board's drop file takes the handle that file gave.
void ReadCallerHandle(WallDialog& wall, std::string_view nodeArgument);

// The text copy's line for the contribution: copyPrefix and the comment as typed.
TextCopyLine TextCopyOf(WallDialog& wall);

}  // namespace wall
