#pragma once

// The wall screen: a frame of 79-character lines around a title line, the
// occasional seed row and one row per stored contribution. The frame and
// title serve the colour chooser and the exclusion screen too.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "kit/text/counted_string.h"
#include "wall/wall_entry.h"
#include "wall/wall_settings.h"

namespace wall {

struct WallDialog;

enum class ScreenVariant { wall, plain };

// The border characters rows alternate: "!" and code page 437's inverted "¡".
inline constexpr char kBorderOdd = '!';
inline constexpr char kBorderEven = static_cast<char>(0xAD);

// The pieces of one frame line, in print order (the last ends the line):
// left end, the accent groups and dashes, right end; 79 characters shown.
std::vector<kit::Text> FrameLinePieces(const WallSettings& settings, char left,
                                       std::string_view middle, char right);

// The title line: TitleColour, the shade block, 77 characters of title, the block.
kit::Text TitleLine(const WallSettings& settings);

// The seed row's pieces, in print order; its border is always "!".
std::vector<kit::Text> SeedRowPieces(const WallSettings& settings);

// The pieces of the row for record number row (from 1) of the wall. The
// stored handle and comment are cleaned and the colour fields keep only
// their colour codes, so a row from the file can only ever be coloured.
std::vector<kit::Text> WallRowPieces(const WallSettings& settings, const WallEntry& entry,
                                     std::int16_t row);

// Whether ShowWall draws the seed row: always on a wall that was just made
// or holds no record, else when the draw from 0 to 19 is 5.
bool ShowsSeedRow(WallDialog& wall, bool wallExisted, std::size_t records);

// A line's pieces as a line is handed over, in print order.
using TakeLine = std::function<void(const std::vector<kit::Text>&)>;

// Hands take the pieces of the header's lines in turn: top frame line,
// title line, the frame line under the title.
void ForEachHeaderLine(const WallSettings& settings, ScreenVariant variant, const TakeLine& take);
// The pieces of the bottom frame line.
std::vector<kit::Text> FooterLinePieces(const WallSettings& settings, ScreenVariant variant);

// The row count after one more row: up by one, or down by one at the
// count's limit so that the parity still alternates.
std::int16_t NextRowCount(std::int16_t count);

// Hands take the pieces of every line of the wall screen after its clear
// screen, in order: header, the seed row when asked, one row per record,
// bottom line. Each line is made as it is taken (a full wall's pieces at
// once would hold some 30 kB).
void ForEachWallScreenLine(const WallSettings& settings, std::span<const WallRecordBytes> records,
                           bool seedRow, const TakeLine& take);
// The same lines all at once.
std::vector<std::vector<kit::Text>> WallScreenPieces(const WallSettings& settings,
                                                     std::span<const WallRecordBytes> records,
                                                     bool seedRow);

// Clear screen, top frame line, title line, the frame line under the title.
void DrawScreenHeader(WallDialog& wall, ScreenVariant variant);
// The bottom frame line.
void DrawWallFooter(WallDialog& wall, ScreenVariant variant);

// Clears the screen and draws the whole wall from the wall file (made empty
// when missing); sets the dialog's rowCount.
void ShowWall(WallDialog& wall, std::string_view wallFileName);

}  // namespace wall
