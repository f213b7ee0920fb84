#include "kit/output/capture_write.h"
#include "kit/session/capture_file.h"

// The print routines decide from captureOn whether to capture; these only
// need the file, and a capture switched on without an open file loses the
// text rather than the program.

void CaptureWrite(const Text& text) {
    if (CaptureFile) {
        CaptureFile->Write(text.view());
    }
}

void CaptureWriteLn(const Text& text) {
    if (CaptureFile) {
        CaptureFile->WriteLine(text.view());
    }
}
