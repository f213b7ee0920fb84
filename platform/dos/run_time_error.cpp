#include "platform/dos/run_time_error.h"

#include <cerrno>
#include <new>
#include <string>

#include "platform/process/program_exit.h"

namespace platform::dos {

DosError DosErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return DosError::none;
        case ENOENT:
            return DosError::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosError::pathNotFound;
        case EMFILE:
        case ENFILE:
            return DosError::tooManyOpenFiles;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return DosError::diskWriteError;
        case EIO:
            return DosError::diskReadError;
        default:
            return DosError::accessDenied;  // EACCES, EPERM, EROFS, EISDIR, EBUSY, ...
    }
}

std::string_view DosErrorMeaning(DosError error) {
    switch (error) {
        case DosError::none:
            return "no error";
        case DosError::fileNotFound:
            return "file not found";
        case DosError::pathNotFound:
            return "path not found";
        case DosError::tooManyOpenFiles:
            return "too many open files";
        case DosError::accessDenied:
            return "file access denied";
        case DosError::diskReadError:
            return "read past end of file";
        case DosError::diskWriteError:
            return "disk write error";
        case DosError::heapOverflow:
            return "heap overflow";
    }
    return "input/output error";
}

void RunTimeError(DosError error, std::string_view fileName) {
    const int number = static_cast<int>(error);
    std::string line = "Runtime error " + std::to_string(number) + ": ";
    line += DosErrorMeaning(error);
    if (!fileName.empty()) {
        line += ", ";
        line += fileName;
    }
    process::AddClosingLine(line);
    process::EndProgram(number);
}

void InstallHeapErrorHandler() {
    std::set_new_handler([] { RunTimeError(DosError::heapOverflow, ""); });
}

}  // namespace platform::dos
