#pragma once

// The sysop's two status rows at the top of the local screen: who is online,
// the time left and the switches, and a second row whose content the sysop
// picks (SessionState.statusPage). They are drawn straight into the screen
// cells, never through the local terminal, the port or the capture file.

#include <cstdint>

#include "kit/session/session.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// The second row's page that tells the sysop a call is coming in.
inline constexpr std::uint8_t kIncomingCallPage = 16;

// Redraws both rows from the records when DropRecord.statusLineOn is set,
// leaving the text window at rows 3 to localRows with the cursor and the text
// colour as they were.
void DrawStatusLine(Session& session);

// Blanks both rows black on black. The window is left at rows 3 to localRows
// while statusLineOn is set, else at the whole screen; the text colour stays.
void ClearStatusLines(Session& session);

// Writes text at the cursor, each character in attribute, moving one column
// right after each; at the window's right edge the cursor stays, so further
// characters overwrite that column.
void WriteAttrText(platform::screen::TextScreen& screen, std::uint8_t attribute, const Text& text);

void ShowCursor(platform::screen::TextScreen& screen);
void HideCursor(platform::screen::TextScreen& screen);

// false: attribute bit 7 makes characters blink; true: it gives a bright background.
void SetBlinkMode(platform::screen::TextScreen& screen, bool brightBackground);

}  // namespace kit::session
