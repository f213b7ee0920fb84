#pragma once

// Wall files for the wall tool's tests.

#include <string>

#include "wall/wall_entry.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace wall_tool_test {

// An entry as the door stores it: the comment filled with blanks to 61.
inline WallEntry Entry(const std::string& handle, const std::string& comment = "hello",
                       const std::string& handleColour = "@X0F@X0C",
                       const std::string& commentColour = "@X0F@X03") {
    WallEntry entry;
    entry.HandleColour = handleColour;
    entry.Handle = handle;
    entry.CommentColour = commentColour;
    entry.Comment = comment + std::string(comment.size() < 61 ? 61 - comment.size() : 0, ' ');
    return entry;
}

inline std::string RecordOf(const WallEntry& entry) {
    const WallRecordBytes record = EncodeWallEntry(entry);
    return {record.begin(), record.end()};
}

// rows records with the handles prefix1, prefix2, ...
inline std::string WallBytes(int rows, const std::string& prefix = "row") {
    std::string bytes;
    for (int k = 1; k <= rows; ++k) {
        bytes += RecordOf(Entry(prefix + std::to_string(k), "comment " + std::to_string(k)));
    }
    return bytes;
}

}  // namespace wall_tool_test
