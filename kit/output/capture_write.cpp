#include "kit/output/capture_write.h"
#include "kit/output/door.h"
#include "kit/session/capture_file.h"

namespace kit::output {

// The print routines decide from captureOn whether to capture; these only
// need the file, and a capture switched on without an open file loses the
// text rather than the program.

void CaptureWrite(Door& door, const Text& text) {
    if (door.session.captureFile) {
        door.session.captureFile->Write(text.view());
    }
}

void CaptureWriteLn(Door& door, const Text& text) {
    if (door.session.captureFile) {
        door.session.captureFile->WriteLine(text.view());
    }
}

}  // namespace kit::output
