#pragma once

// The wall as the caller's screen shows it, as lines of character cells:
// the door's pieces with their colour codes turned into cell attributes, as
// the caller's terminal turns them into colours.

#include <span>
#include <vector>

#include "kit/text/counted_string.h"
#include "platform/screen/screen_frame.h"
#include "wall/wall_entry.h"
#include "wall/wall_settings.h"

namespace wall_tool {

using PictureLine = std::vector<platform::screen::Cell>;

// Each line's pieces drawn one after the other; the colour a line ends in
// goes on into the next, as on the screen. Starts light grey on black.
std::vector<PictureLine> DrawLines(std::span<const std::vector<kit::Text>> lines);

// The wall's rows alone, first to last, numbered as the door numbers them,
// in the colours of settings.
std::vector<PictureLine> RowLines(const wall::WallSettings& settings,
                                  std::span<const wall::WallRecordBytes> records);

// The whole wall screen: frame, title, both borders and the rows; the seed
// row only on an empty wall, where the door always shows it.
std::vector<PictureLine> ScreenLines(const wall::WallSettings& settings,
                                     std::span<const wall::WallRecordBytes> records);

}  // namespace wall_tool
