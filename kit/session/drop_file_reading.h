#pragma once

// What reading one drop file gives: the call it describes, or the first
// problem found in it.

#include <optional>

#include "kit/session/drop_file_caller.h"
#include "kit/session/drop_file_lines.h"

struct DropFileReading {
    DropFileCaller caller;
    std::optional<DropFileProblem> problem;  // when set, caller is not to be used
};

// The reading of a reader that has finished with its fields.
inline DropFileReading Finish(const DropFieldReader& fields, DropFileCaller caller) {
    return DropFileReading{std::move(caller), fields.problem()};
}
