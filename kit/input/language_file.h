#pragma once

// The board's display files for the caller's language live in the
// configuration's text directory of that language.

#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::output {
struct Door;
}  // namespace kit::output

namespace kit::input {

// textDirs[language] + "\" + name. A language beyond the configuration's
// table of directories is taken as language 1.
Text LanguageFile(output::Door& door, std::string_view name);

}  // namespace kit::input
