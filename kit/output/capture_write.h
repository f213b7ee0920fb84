#pragma once

// The capture file's side of the print routines.

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// Appends text (with a CR LF for the second) to the open capture file;
// nothing when no capture file is open.
void CaptureWrite(Door& door, const Text& text);
void CaptureWriteLn(Door& door, const Text& text);

}  // namespace kit::output
