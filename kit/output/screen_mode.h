#pragma once

namespace kit::output {

struct Door;

// The local screen's text mode, chosen by the configuration's line-mode flags.

// Switches the local screen to the mode the flags ask for (80 columns, in
// colour or, with BoardConfig.monochrome, black and white), which clears it.
void SetScreenMode(Door& door);

// The sysop's switch between 25 and 50 lines: the screen keeps what it shows
// as far as the new mode holds it, and the cursor its place.
void ToggleScreenLines(Door& door);

}  // namespace kit::output
