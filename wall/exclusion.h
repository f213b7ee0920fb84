#pragma once

// The sysop's exclusion file, SKRIBLET.XLD in the door's current directory:
// line 1 the message shown to an excluded caller, each further line a handle
// of up to 30 characters. Every handle listed is excluded.

#include <string_view>

#include "kit/text/counted_string.h"

namespace wall {

struct WallDialog;

inline constexpr std::string_view kExclusionFile = "SKRIBLET.XLD";

struct Exclusion {
    kit::Text message;
    bool excluded = false;
};

// Reads the file (nothing excluded when it cannot be opened or lists no
// handle) and compares each handle with the given ones, ignoring a to z case.
Exclusion ReadExclusion(std::string_view exclusionFile, const kit::Text& handleAsRead,
                        const kit::Text& cleanHandle);

// Returns when the caller is not excluded; otherwise shows the title screen
// and the sysop's message and ends the door with exit code 0. Read afresh at
// every call, so the sysop may change the file while callers are on line.
void CheckExcluded(WallDialog& wall, std::string_view exclusionFile = kExclusionFile);

}  // namespace wall
