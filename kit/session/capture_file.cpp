#include "kit/session/capture_file.h"

#include "kit/session/board_files.h"
#include "kit/session/session_data.h"
#include "platform/dos/run_time_error.h"

std::optional<platform::TextFileWriter> CaptureFile;

std::string CaptureFileName() {
    return boardConfig.logDir.str() + "\\DESCAP." + NodeExtension();
}

void OpenCaptureFile() {
    const std::string name = CaptureFileName();
    platform::DosError error = platform::DosError::none;
    CaptureFile = platform::TextFileWriter::Open(name, platform::OpenMode::append, error);
    if (!CaptureFile) {
        platform::RunTimeError(error, name);
    }
}

void CloseCaptureFile() {
    CaptureFile.reset();
}
