#pragma once

namespace kit::output {

struct Door;

// The two pauses of the print routines, each asking the caller through the
// string table.

// The press-a-key pause: string table entry 71, one key, the prompt wiped.
void PauseForKey(Door& door);

// The page-full prompt: string table entry 72, an answer of up to two
// characters; "NS" turns the page pause off, "N" sets stopListing.
void MorePrompt(Door& door);

}  // namespace kit::output
