#pragma once

// The kit's lines on the local console as the program ends: written on the
// local screen, as the door shows it, and kept to be shown again on the
// sysop's own terminal once it is given back (or on stderr without one).

#include <string>
#include <string_view>

#include "platform/screen/text_screen.h"

namespace kit::session {

// The credit line that heads every closing message: the kit's name and version.
inline constexpr std::string_view kCreditLine = "Skriblet Door Kit v1.1 for dESiRE BBS";

// 76 horizontal-line characters (code page 437 byte C4h).
std::string RuleLine();

// "■ " (byte FEh and a blank) followed by text.
std::string BulletLine(std::string_view text);

// Writes line (code page 437) on the local screen at the cursor, with CR LF,
// and keeps it as a closing line.
void WriteClosingLine(platform::screen::TextScreen& screen, std::string_view line);

}  // namespace kit::session
