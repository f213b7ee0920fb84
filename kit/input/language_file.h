#pragma once

// The board's display files for the caller's language live in the
// configuration's text directory of that language.

#include <string_view>

#include "kit/text/counted_string.h"

struct Door;

// textDirs[language] + "\" + name. A language beyond the configuration's
// table of directories is taken as language 1.
Text LanguageFile(Door& door, std::string_view name);
