#pragma once

// A picture line as text: its code page 437 glyphs in UTF-8, plain or with
// the colours as terminal SGR sequences.

#include <string>

#include "tools/wall/wall_picture.h"

namespace wall_tool {

std::string PlainLine(const PictureLine& line);

// Each run of one attribute after its SGR sequence, the colours reset at the end.
std::string ColouredLine(const PictureLine& line);

}  // namespace wall_tool
