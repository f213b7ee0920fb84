#pragma once

// What the shared wall keeps beside the wall file (SKRIBLET.SRC beside
// SKRIBLET.DAT), written only under the wall's lock: the area's high-water
// mark, the MSGIDs already taken, the last serial of this board's MSGIDs and
// the board each row from elsewhere came from. The wall file's own format
// stays as it is; a row is known here by a hash of its 111 bytes.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "wall/wall_entry.h"

namespace wall {

// MSGIDs remembered: far more than a scan or two can bring.
inline constexpr std::size_t kTakenRemembered = 2000;

struct WallSources {
    std::string area;                   // "jam:/path/base": the mark belongs to this area
    std::optional<std::uint32_t> high;  // messages up to here have been looked at
    std::uint32_t serial = 0;           // the last MSGID serial this board wrote
    std::deque<std::string> taken;      // MSGIDs taken, oldest first
    std::set<std::string, std::less<>> takenSet;
    std::map<std::uint64_t, std::string> rowSources;  // row hash -> its Source:

    [[nodiscard]] bool Took(std::string_view msgid) const { return takenSet.contains(msgid); }
    void Take(const std::string& msgid);
};

// The file beside a wall path: its extension replaced by ".SRC".
std::string SourcesPath(const std::string& wallPath);

// A record's hash, the key of rowSources.
std::uint64_t RowHash(const WallRecordBytes& record);

// The file's text read back; what does not parse is left out.
WallSources ParseWallSources(std::string_view text);
std::string WallSourcesText(const WallSources& sources);

// The sources beside the wall, empty when there are none yet.
WallSources ReadWallSources(const std::string& path);

// True when written (through a temporary file and a rename).
bool WriteWallSources(const std::string& path, const WallSources& sources);

}  // namespace wall
