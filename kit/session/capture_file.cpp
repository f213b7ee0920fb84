#include "kit/session/capture_file.h"

#include "kit/session/board_files.h"
#include "kit/session/session.h"
#include "platform/dos/run_time_error.h"

namespace kit::session {

std::string CaptureFileName(Session& session) {
    return session.config.logDir.str() + "\\DESCAP." + NodeExtension(session);
}

void OpenCaptureFile(Session& session) {
    const std::string name = CaptureFileName(session);
    platform::dos::DosError error = platform::dos::DosError::none;
    session.captureFile =
        platform::dos::TextFileWriter::Open(name, platform::dos::OpenMode::append, error);
    if (!session.captureFile) {
        platform::dos::RunTimeError(error, name);
    }
}

void CloseCaptureFile(Session& session) {
    session.captureFile.reset();
}

}  // namespace kit::session
