#pragma once

// The part of the screen a terminal with fewer rows than the screen shows:
// the rows around the cursor, moved along as the cursor leaves them, the way
// a terminal multiplexer pans a window larger than its client. A terminal at
// least as large as the screen shows all of it.

#include "platform/screen/screen_frame.h"

namespace platform::screen {

// The first screen row (0-based) of the view after the cursor went to
// cursorRow: the same as before while the cursor stays inside the view, else
// just far enough for the cursor's row to be its first or last.
int FollowCursor(int top, int cursorRow, int screenRows, int terminalRows);

// The rows of frame from top on that fit terminalRows, with the cursor
// counted from top; the frame itself when the terminal holds all its rows.
ScreenFrame ViewOfFrame(const ScreenFrame& frame, int top, int terminalRows);

}  // namespace platform::screen
