#pragma once

// Which drop file another board wrote: found from its name in any letter
// case, or from what it holds when the board gave it another name, and read
// with the reader of that format.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/session/drop_file_reading.h"

namespace kit::session {

enum class DropFileKind { door32Sys, doorSys, dorinfoDef, chainTxt };

// "DOOR32.SYS", "DOOR.SYS", "DORINFOn.DEF", "CHAIN.TXT".
std::string_view KindName(DropFileKind kind);

// From the file's name; the directories in front do not count.
std::optional<DropFileKind> KindFromFileName(std::string_view path);

// From the lines, for a file under some other name.
std::optional<DropFileKind> KindFromContent(const DropFileLines& lines);

// The node in a DORINFOn.DEF name; nothing for any other name, or one without digits.
std::optional<std::int32_t> DorinfoNode(std::string_view path);

struct ForeignDropFile {
    std::optional<DropFileKind> kind;  // nothing when it is none of the four
    DropFileReading reading;
};

// The drop file path holding bytes, read by its kind. A DORINFOn.DEF gives
// its name's node when its lines carry none.
ForeignDropFile ReadForeignDropFile(std::string_view path, std::string_view bytes);

}  // namespace kit::session
