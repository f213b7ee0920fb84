#pragma once

// The capture file DESCAP.<node> in the configuration's log directory: a copy
// of everything shown, kept open while the drop record's captureOn is set.

#include <optional>
#include <string>

#include "kit/session/session.h"
#include "platform/dos/dos_file.h"

namespace kit::session {

// logDir\DESCAP.<node>.
std::string CaptureFileName(Session& session);

// Opens the capture file for appending (created when missing). A file that
// cannot be opened ends the program with the open's run-time error. Linux
// denies no sharing, so other programs may read and write it meanwhile.
void OpenCaptureFile(Session& session);

// Writes out what is buffered and closes the file; nothing when it is not open.
void CloseCaptureFile(Session& session);

}  // namespace kit::session
