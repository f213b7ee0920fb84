#pragma once

// The print routines: every text for the caller goes through here and lands
// in up to three places at once, the local screen (always), the capture file
// (while the drop record's captureOn is set) and the port (unless the session
// runs in local mode). DoorWrite and DoorWriteLn expand colour codes, control
// codes and macros first; RawWrite and RawWriteLn pass the text on unchanged.
//
// The routines keep no state of their own; they read captureOn, localMode
// and screenLines of the drop record and read and write the session state's
// pageMode, linesSincePause and stopListing. They are re-entered from inside
// code expansion (a pause, a cursor placement), so every call keeps its
// pieces to itself.

#include <cstdint>

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// Expands text, shows it on the local terminal, captures the stripped text
// (expanded without actions) and sends the expansion to the port. No line end.
void DoorWrite(Door& door, const Text& text);

// As DoorWrite, then a line end in every place, then the line is counted and
// the page-full prompt shown when the caller's page is full.
void DoorWriteLn(Door& door, const Text& text);

// The text unchanged: to the capture file, the local console (no escape
// interpretation) and the port. No line end.
void RawWrite(Door& door, const Text& text);

// As RawWrite with a line end; counts the line but never pauses.
void RawWriteLn(Door& door, const Text& text);

// DoorWrite of ESC [ n D, ESC [ n C and ESC [ y ; x H, for every caller.
void CursorLeft(Door& door, std::int16_t n);
void CursorRight(Door& door, std::int16_t n);
void CursorTo(Door& door, std::int16_t x, std::int16_t y);

// Moves n columns left, prints n blanks and moves n columns left again.
void EraseLeft(Door& door, std::uint8_t n);

// Every character of text, in order, into the local terminal.
void ShowLocal(Door& door, const Text& text);

}  // namespace kit::output
