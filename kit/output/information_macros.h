#pragma once

// The values of the information macros: the caller's and the board's data
// from the drop record, the configuration, the conference files and the
// clock, as code expansion places them for "@USERNAME@", "@TIMELEFT@" and
// the rest. Each is computed the same way in both passes and has no action.

#include <cstdint>
#include <optional>

#include "kit/output/macro_names.h"
#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// The value of the information macro named code, as stored or written with
// no blanks added. Control codes and "MCI" have no value here (empty).
Text InformationMacroValue(Door& door, CodeName code);

// The bytes the caller may still download, from the ratio, the bytes moved
// and the allowance; never more than 2147483647.
Text BytesAvailable(Door& door);

// Entry digit ("1" to "9") of the session's list of extra texts; nothing
// when the list has no such entry or digit is no entry number.
std::optional<Text> MciEntry(Door& door, char digit);

// The position of the conference among the numbered conference lines of the
// caller's access-group file (accessDir\<confAccess>.NFO); 0 for conference
// 0, -1 when it is not listed. A file that does not open ends the program
// with a run-time error.
std::int16_t ConferencePosition(Door& door, std::uint8_t conference);

}  // namespace kit::output
