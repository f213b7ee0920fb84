#pragma once

// What reading one drop file gives: the call it describes, or the first
// problem found in it.

#include <optional>
#include <string_view>

#include "kit/session/drop_file_caller.h"
#include "kit/session/drop_file_lines.h"

namespace kit::session {

struct DropFileReading {
    DropFileCaller caller;
    std::optional<DropFileProblem> problem;  // when set, caller is not to be used
};

// A comm port line, "COM0" (local) to "COM8", with or without a colon;
// shownRange is how the format writes the range, for the message.
void ReadCommPort(DropFieldReader& fields, int line, std::string_view shownRange,
                  DropFileCaller& caller);

// The reading of a reader that has finished with its fields.
inline DropFileReading Finish(const DropFieldReader& fields, DropFileCaller caller) {
    return DropFileReading{std::move(caller), fields.problem()};
}

}  // namespace kit::session
