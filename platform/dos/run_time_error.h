#pragma once

// Fatal input/output and heap errors: the program stops at once with one
// line on the local console naming the DOS run-time error number and the
// file, and that number as its exit code.

#include <string_view>

namespace platform::dos {

enum class DosError : int {
    none = 0,
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    diskReadError = 100,  // also: read past the end of a file
    diskWriteError = 101,
    heapOverflow = 203,
};

// The DOS error an errno value stands for.
DosError DosErrorFromErrno(int error);

// "file not found", "read past end of file", ...
std::string_view DosErrorMeaning(DosError error);

[[noreturn]] void RunTimeError(DosError error, std::string_view fileName);

// A heap allocation that fails ends the program with run-time error 203.
void InstallHeapErrorHandler();

}  // namespace platform::dos
