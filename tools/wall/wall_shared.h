#pragma once

// The wall tool's side of the shared wall: "import" takes the oneliners that
// arrived in the area as the door does before it draws the wall, for the
// board's event after the tosser has run; list and export name the board a
// row came from.

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "wall/wall_entry.h"
#include "wall/wall_settings.h"

namespace wall_tool {

// Runs the import for the wall wallName with the SKRIBLET.NET in directory
// (empty: the current one); says on out how many rows came, on err what
// stops it. The exit code.
int ImportSharedLines(const wall::WallSettings& settings, const std::string& directory,
                      std::ostream& out, std::ostream& err, std::string_view program);

// The board each record came from, empty for this board's own rows.
std::vector<std::string> RowSources(const std::string& wallName,
                                    std::span<const wall::WallRecordBytes> records);

// line ("... \n") with "  [from <source>]" before its end, unless source is empty.
std::string WithSource(std::string line, const std::string& source);

// The page with a paragraph naming the rows from other boards before its end.
std::string WithSourceList(std::string page, const std::vector<std::string>& sources);

}  // namespace wall_tool
