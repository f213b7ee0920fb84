#pragma once

// The board's display files: one screen kept as a colour-code file (.PCB),
// an ANSI file (.ANS) and a plain text file (.ASC), shown by name in the
// variant that suits the caller. A name ending in "ALL" may also have a form
// for the caller's access group (the name without "ALL", then confAccess).
// A name without an extension gets ".PCB" when that file exists, else ".ANS"
// for an ANSI caller and ".ASC" for the others.
//
// Both routines start by dropping a stop left over from an earlier page-full
// prompt, stop after the line at which the caller answers "N", and end with
// the page pause on, whether or not the file was found.

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// Shows the file through DoorWrite and DoorWriteLn, so its codes, macros and
// escape sequences reach every place and the page pause works. A CR ends a
// line, every LF is dropped, the first Ctrl-Z ends the file. False when the
// file does not open. The access-group form is preferred when it exists.
bool ShowDisplayFile(Door& door, const Text& name);

// Shows the file line by line with RawWriteLn: no expansion, no page pause.
// A CR ends a line and one LF right after it is skipped; a line's characters
// beyond 255 are skipped. False when the file does not open. The general
// form is preferred when it exists.
bool ShowTextFile(Door& door, const Text& name);

}  // namespace kit::output
