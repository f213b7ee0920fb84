#pragma once

namespace wall {

struct WallDialog;

// The colour chooser: a palette of the fifteen text colours, random colours
// or one key for the handle and one for the comment, a preview row, and a
// confirmation that starts it over on a no. Sets the two colour fields of
// the dialog's newEntry.

void ChooseColours(WallDialog& wall);

// The new row as it will look: the handle (or "Anonymous") in its colour
// filled to 15, the ":" and the comment as typed.
void PreviewEntry(WallDialog& wall);

}  // namespace wall
