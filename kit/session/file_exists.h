#pragma once

// Whether the board's files are there, asked with the kit's own text type.

#include "kit/text/counted_string.h"

namespace kit::session {

// True when a file of that name exists (directories do not count). The name
// may use "\" or "/" and any letter case.
bool FileExists(const Text& name);

}  // namespace kit::session
