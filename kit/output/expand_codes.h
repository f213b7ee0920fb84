#pragma once

// Code expansion: one printed text, with its colour codes, "@CLS@", control
// codes, the control character 0x01 and information macros, turned into what
// the caller and the local screen are shown, in up to three pieces.
//
// The acting pass (for the caller and the local screen) also carries out
// the control codes as it meets them: the pauses, the delay, cursor
// placement and hang-up, through code_actions.h. The quiet pass (for the
// capture file) only expands; it leaves "@PAUSE@" and "@HANGUP@" in the
// text so the transcript shows where they stood.
//
// Each call keeps its scanner and pieces to itself, so an action that prints
// (and so expands another text) while a scan is under way disturbs nothing.
// Session values touched: drop.emulation and config.baudRate are
// read; the session state's pageMode and linesSincePause are written.

#include "kit/output/expansion_pieces.h"
#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// The pieces of text, in order; a piece may be empty. The first two hold at
// most 254 characters, the third 255; what goes beyond is dropped.
ExpandedPieces ExpandCodes(Door& door, const Text& text, bool acting);
// The same into out, which starts empty: the print routines read the pieces
// where they were filled.
void ExpandCodes(Door& door, const Text& text, bool acting, ExpansionPieces& out);
void ExpandCodes(Door& door, const Text& text, Text& piece1, Text& piece2, Text& piece3,
                 bool acting);

}  // namespace kit::output
