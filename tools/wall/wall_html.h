#pragma once

// The wall as a self-contained web page: every cell of the picture in a
// monospace grid of 10 by 20 pixel cells (the first at 10, 10), coloured
// by CSS classes of the PC's sixteen colours, code page 437 shown as its
// Unicode glyphs. Every character is escaped: nothing of a row can become
// markup.

#include <span>
#include <string>

#include "tools/wall/wall_picture.h"

namespace wall_tool {

std::string WallPage(std::span<const PictureLine> lines);

}  // namespace wall_tool
